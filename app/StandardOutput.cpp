#include "StandardOutput.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarn::app {

std::string writeErrorText(int err) { return std::string("error writing standard output: ") + std::strerror(err); }

DescriptorBuffer::DescriptorBuffer(int fd, std::size_t capacity) : fd_(fd), buffer_(capacity > 0 ? capacity : 1) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

void DescriptorBuffer::writeAll(const char* p, std::size_t n) {
  const auto fail = [this](int err) {
    failed_ = true;
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    util::fatal(writeErrorText(err));
  };
  while (n > 0) {
    const ssize_t written = ::write(fd_, p, n);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A non-blocking descriptor whose reader is behind: wait until it
      // takes more. Readiness for an error is met by the next write.
      pollfd ready{fd_, POLLOUT, 0};
      while (::poll(&ready, 1, -1) < 0)
        if (errno != EINTR) fail(errno);
      continue;
    }
    // A write that makes no progress is a failure too.
    if (written <= 0) fail(written < 0 ? errno : EIO);
    p += written;
    n -= static_cast<std::size_t>(written);
  }
}

void DescriptorBuffer::drain() {
  const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  if (!failed_) writeAll(buffer_.data(), n);
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
  drain();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize DescriptorBuffer::xsputn(const char* s, std::streamsize n) {
  const auto room = epptr() - pptr();
  if (n <= room) {
    std::memcpy(pptr(), s, static_cast<std::size_t>(n));
    pbump(static_cast<int>(n));
    return n;
  }
  // Too long for what is left: the buffer goes out first, then the text.
  drain();
  if (n < epptr() - pptr()) {
    std::memcpy(pptr(), s, static_cast<std::size_t>(n));
    pbump(static_cast<int>(n));
  } else if (!failed_) {
    writeAll(s, static_cast<std::size_t>(n));
  }
  return n;
}

int DescriptorBuffer::sync() {
  drain();
  return 0;
}

DescriptorStream::DescriptorStream(int fd) : std::ostream(nullptr), buffer_(fd) {
  rdbuf(&buffer_);
  // The buffer's failure reaches the writer instead of only marking the stream.
  exceptions(std::ios::badbit);
}

std::ostream& standardOutput() {
  static DescriptorStream* out = new DescriptorStream(STDOUT_FILENO);  // never destroyed
  return *out;
}

std::optional<std::string> flushBeforeStop() {
  std::ostream& out = standardOutput();
  std::optional<std::string> failure;
  if (out.good()) {
    try {
      out.flush();
    } catch (const util::FatalError& e) {
      failure = e.description();
    }
  }
  out.exceptions(std::ios::goodbit);
  return failure;
}

}  // namespace tarn::app
