#include "Problem/Reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>

#include "Problem/Check.hpp"
#include "Problem/Direct.hpp"
#include "Problem/Parse.hpp"
#include "Util/Check.hpp"
#include "Util/Error.hpp"

namespace tarn::problem {

namespace {

// What the grammar gives when a text did not parse directly. In checked
// builds a small text that did is read by the grammar too, and both readings
// must agree.
constexpr std::size_t kCheckedTextSize = std::size_t{1} << 20;

void checkAgainstGrammar(std::string_view bytes, const std::string& sourceName,
                         const std::vector<PackedProblem>& direct) {
  if (!util::kChecks || bytes.size() > kCheckedTextSize) return;
  util::Input input(decodeProblemText(bytes), sourceName);
  auto outcome = parseProblemInput(input);
  const auto* grammar = std::get_if<std::vector<SProblem>>(&outcome);
  TARN_CHECK(grammar != nullptr);
  TARN_CHECK(grammar == nullptr || *grammar == unpack(direct));
}

}  // namespace

std::variant<std::vector<PackedProblem>, ParseError> parsePackedProblemBytes(std::string_view bytes,
                                                                             const std::string& sourceName) {
  TextBytes text(bytes);
  if (auto direct = readDirect(text)) {
    checkAgainstGrammar(bytes, sourceName, *direct);
    return std::move(*direct);
  }
  util::Input input(decodeProblemText(bytes), sourceName);
  auto outcome = parseProblemInput(input);
  if (auto* e = std::get_if<ParseError>(&outcome)) return std::move(*e);
  return pack(std::get<std::vector<SProblem>>(std::move(outcome)));
}

std::variant<std::vector<SProblem>, ParseError> parseProblemBytes(std::string_view bytes,
                                                                  const std::string& sourceName) {
  auto outcome = parsePackedProblemBytes(bytes, sourceName);
  if (auto* e = std::get_if<ParseError>(&outcome)) return std::move(*e);
  return unpack(std::get<std::vector<PackedProblem>>(outcome));
}

void stopOnParseError(const ParseError& e) {
  // What the run wrote to standard output goes out before the message.
  std::cout.flush();
  std::fflush(stdout);
  util::fatal(util::showParseError(e) +
              "\nCallStack (from HasCallStack):\n"
              "  error, called at src/Problem/Parse:38:17 in tarnlib-1.1-inplace:Problem.Parse");
}

namespace {

// The kind of an I/O failure, as the messages name it.
std::string ioKind(int err) {
  switch (err) {
    case ENOENT:
    case ENXIO: return "does not exist";
    case EACCES:
    case EPERM:
    case EROFS: return "permission denied";
    case EISDIR:
    case ENOTDIR: return "inappropriate type";
    case EBUSY:
    case ETXTBSY: return "resource busy";
    case EMFILE:
    case ENFILE:
    case ENOMEM:
    case EAGAIN: return "resource exhausted";
    case EINVAL:
    case ELOOP:
    case ENAMETOOLONG: return "invalid argument";
    case EIO: return "hardware fault";
    case EINTR: return "interrupted";
    default: return "failed";
  }
}

[[noreturn]] void stopOnIo(const std::string& path, const char* operation, int err) {
  util::fatal(path + ": " + operation + ": " + ioKind(err) + " (" + std::generic_category().message(err) + ")");
}

// The characters of a file for the grammar: those the direct reading read,
// then the rest of the file, decoded as the parser asks for them.
class FileFeed : public util::CharFeed {
 public:
  FileFeed(std::unique_ptr<TextBytes> bytes, std::string path, std::size_t sizeHint)
      : bytes_(std::move(bytes)), path_(std::move(path)), sizeHint_(sizeHint) {}

  bool more(std::u32string& out) override {
    // A text of known size is held in one piece of its size (a file has at
    // most as many characters as bytes), not in pieces that double as they
    // fill; when that much cannot be had, it grows as it is read.
    if (sizeHint_ > 0) {
      try {
        out.reserve(sizeHint_);
      } catch (const std::bad_alloc&) {
      } catch (const std::length_error&) {
      }
      sizeHint_ = 0;
    }
    constexpr std::size_t kPiece = std::size_t{1} << 16;
    const std::size_t before = out.size();
    while (out.size() == before && !ended_ && !decoder_.failed()) {
      bool fresh = next_ < bytes_->size();
      try {
        fresh = fresh || bytes_->more();
      } catch (const TextBytes::ReadError& e) {
        stopOnIo(path_, "hGetContents", e.error);
      }
      if (!fresh) {
        ended_ = true;
        decoder_.decode({}, out, true);
        break;
      }
      const std::size_t end = std::min(bytes_->size(), next_ + kPiece);
      decoder_.decode(bytes_->slice(next_, end), out, false);
      next_ = end;
    }
    return out.size() > before;
  }

 private:
  std::unique_ptr<TextBytes> bytes_;
  std::string path_;
  std::size_t sizeHint_;
  std::size_t next_ = 0;  // the first byte not yet decoded
  StrictUtf8Decoder decoder_;
  bool ended_ = false;
};

struct OpenFile {
  std::unique_ptr<TextBytes> bytes;
  std::size_t size;  // in bytes, when known (0 otherwise)
};

OpenFile openProblemFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) stopOnIo(path, "openFile", errno);
  struct stat st {};
  const bool known = ::fstat(fd, &st) == 0;
  if (known && S_ISDIR(st.st_mode)) {
    ::close(fd);
    util::fatal(path + ": openFile: inappropriate type (is a directory)");
  }
  const std::size_t size = known && S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  return OpenFile{std::make_unique<TextBytes>(fd, size), size};
}

}  // namespace

std::vector<PackedProblem> readPackedProblemFile(const std::string& path) {
  OpenFile file = openProblemFile(path);
  std::vector<PackedProblem> problems;
  if (auto direct = readDirect(*file.bytes)) {
    checkAgainstGrammar(file.bytes->slice(0, file.bytes->size()), path, *direct);
    // The bytes go before the check of the records.
    file.bytes.reset();
    problems = std::move(*direct);
  } else {
    util::Input input(std::make_unique<FileFeed>(std::move(file.bytes), path, file.size), path);
    auto outcome = parseProblemInput(input);
    if (auto* e = std::get_if<ParseError>(&outcome)) stopOnParseError(*e);
    problems = pack(std::get<std::vector<SProblem>>(std::move(outcome)));
  }
  checkProblemClass(path, problems);
  return problems;
}

std::vector<SProblem> readProblemFile(const std::string& path) { return unpack(readPackedProblemFile(path)); }

}  // namespace tarn::problem
