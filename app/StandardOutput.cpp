/*
 * Text collects in a fixed buffer; drain picks how much of it leaves, and writeAll loops until
 * those bytes are written. Ordinary drains cut after a line feed while sync sends everything, so
 * midLine_ records whether the output stands inside a line. A failed write sets failed_ and raises
 * an error that the stream passes on; later drains then empty the buffer without writing.
 */
#include "StandardOutput.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "Interrupts.hpp"

namespace tarn::app {

std::string writeErrorText(int err) { return std::string("error writing standard output: ") + std::strerror(err); }

DescriptorBuffer::DescriptorBuffer(int fd, std::size_t capacity, bool interruptible)
    : fd_(fd), buffer_(capacity > 0 ? capacity : 1), interruptible_(interruptible) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

void DescriptorBuffer::writeAll(const char* p, std::size_t n) {
  if (n == 0) return;
  const bool endsLine = p[n - 1] == '\n';
  const auto fail = [this](int err) {
    failed_ = true;
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    // Closes the section that beginOutputWrite opened, since the raised error skips the call at
    // the end of writeAll.
    if (interruptible_) endOutputWrite(true);
    util::fatal(writeErrorText(err));
  };
  if (interruptible_) beginOutputWrite();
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
  midLine_ = !endsLine;
  if (interruptible_) endOutputWrite(endsLine);
}

void DescriptorBuffer::drain(bool all) {
  char* const begin = pbase();
  const std::size_t n = static_cast<std::size_t>(pptr() - begin);
  std::size_t out = n;
  if (!all)
    if (const std::size_t lf = std::string_view(begin, n).rfind('\n'); lf != std::string_view::npos) out = lf + 1;
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  if (failed_) return;
  writeAll(begin, out);
  // The rest of the last line moves to the front.
  if (out < n) {
    // The rest can be longer than the part written, so the ranges may overlap and memcpy would not
    // do.
    std::memmove(buffer_.data(), begin + out, n - out);
    pbump(static_cast<int>(n - out));
  }
}

void DescriptorBuffer::endLineForInterrupt() {
  // The search for a line feed matters: without one, drain(false) would send the whole unfinished
  // line.
  if (midLine_ && interruptWaiting() &&
      std::string_view(pbase(), static_cast<std::size_t>(pptr() - pbase())).find('\n') != std::string_view::npos)
    drain(false);
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
  drain(false);
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    if (interruptible_) endLineForInterrupt();
  }
  return traits_type::not_eof(c);
}

std::streamsize DescriptorBuffer::xsputn(const char* s, std::streamsize n) {
  // Through the buffer, which goes out whenever it is full.
  std::size_t left = static_cast<std::size_t>(n);
  while (left > 0) {
    // A drain of a full buffer frees at least one byte, as either everything or a part ending in a
    // line feed goes, so the loop advances.
    if (pptr() == epptr()) drain(false);
    const std::size_t room = static_cast<std::size_t>(epptr() - pptr());
    const std::size_t piece = left < room ? left : room;
    std::memcpy(pptr(), s, piece);
    pbump(static_cast<int>(piece));
    s += piece;
    left -= piece;
  }
  if (interruptible_) endLineForInterrupt();
  return n;
}

int DescriptorBuffer::sync() {
  drain(true);
  return 0;
}

DescriptorStream::DescriptorStream(int fd, bool interruptible)
    : std::ostream(nullptr), buffer_(fd, std::size_t{1} << 16, interruptible) {
  // The base is built before buffer_ and so starts with a null buffer, which sets badbit. rdbuf
  // clears that state; setting the exception mask first would throw here.
  rdbuf(&buffer_);
  // The buffer's failure reaches the writer instead of only marking the stream.
  exceptions(std::ios::badbit);
}

std::ostream& standardOutput() {
  static DescriptorStream* out = new DescriptorStream(STDOUT_FILENO, true);  // never destroyed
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
  // From here on an error raised in the buffer only sets badbit.
  out.exceptions(std::ios::goodbit);
  return failure;
}

}  // namespace tarn::app
