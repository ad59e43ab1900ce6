// The direct reading of problem files: the grammar of Parse.hpp read straight
// off the UTF-8 bytes into packed records, with no error values, no decoded
// copy of the text and no util::STerm. It decides only texts that parse: for
// every other text (and where the grammar would stop the run: an undecodable
// byte sequence, terms nested or argument lists longer than the grammar
// reads, an arity above kMaxArity, a failed read) it gives no answer, and the
// grammar reads the text again for the outcome users see, its error text or
// its stop.
//
// For a text it decides, the records are those the grammar gives (Parse.hpp),
// with their rules packed: the layouts are tried in the grammar's order, each
// optional block and each repetition accepted or refused as the grammar does,
// and the text must end where the grammar's parse ends.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Problem/Packed.hpp"

namespace tarn::problem {

// The bytes of a text as far as they have been read: a whole text given at
// once, or an open file read one piece at a time as far as the reader looks,
// so that a pipe delivers what its writer has sent so far. What was read
// stays, for a second reading.
class TextBytes {
 public:
  // A failed read; it stays the answer to every later read.
  struct ReadError {
    int error;  // errno
  };

  // A whole text held by the caller, who keeps it alive.
  explicit TextBytes(std::string_view whole) : data_(whole.data()), size_(whole.size()), ended_(true) {}
  // The open file fd, closed by the destructor; sizeHint is its size in bytes
  // when known (0 otherwise).
  TextBytes(int fd, std::size_t sizeHint);
  TextBytes(const TextBytes&) = delete;
  TextBytes& operator=(const TextBytes&) = delete;
  ~TextBytes();

  // Byte i exists: reads until it does or the text ends (ReadError when a
  // read fails).
  bool has(std::size_t i) { return i < size_ || extend(i); }
  unsigned char operator[](std::size_t i) const { return static_cast<unsigned char>(data_[i]); }
  std::string_view slice(std::size_t begin, std::size_t end) const { return {data_ + begin, end - begin}; }
  // The bytes read so far.
  std::size_t size() const { return size_; }
  // Reads one more piece; false at the end of the text.
  bool more();

 private:
  bool extend(std::size_t i);

  const char* data_ = nullptr;
  std::size_t size_ = 0;
  bool ended_ = false;
  int fd_ = -1;
  int error_ = 0;
  std::string buffer_;             // the bytes of a file
  std::unique_ptr<char[]> piece_;  // what one read brings in
};

// The records of the text, in file order; nothing when the grammar has to
// read it (see above).
std::optional<std::vector<PackedProblem>> readDirect(TextBytes& text);

}  // namespace tarn::problem
