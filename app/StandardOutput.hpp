// The program's standard output: a buffered stream over file descriptor 1
// whose first failed write stops the run, so that no output is lost
// silently. Writes happen when the buffer fills and when the stream is
// flushed. Used by the main thread only.
#pragma once

#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "Util/Error.hpp"

namespace tarn::app {

// "error writing standard output: " and the system's reason.
std::string writeErrorText(int err);

// Writes to a file descriptor; a failed write raises util::FatalError with
// writeErrorText of the error, after which the buffer drops what it holds
// and takes no more. A non-blocking descriptor that takes nothing for now
// is waited for, not a failure.
//
// A full buffer goes out up to its last line feed, keeping the rest, so that
// every write but a flush's ends a line unless one line fills the whole
// buffer. With interruptible, the writes are the ones an interrupt waits for
// (Interrupts.hpp), and while the output stands mid-line with an interrupt
// waiting, each line end goes out as soon as it is written.
class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd, std::size_t capacity = 1 << 16, bool interruptible = false);

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  // Writes everything in [p, p + n) or raises the failure.
  void writeAll(const char* p, std::size_t n);
  // Writes the buffer: all of it, or up to and with its last line feed,
  // keeping the rest (all of it too when it holds no line feed).
  void drain(bool all);
  // The buffer through its last line feed, when an interrupt waits for one.
  void endLineForInterrupt();

  int fd_;
  std::vector<char> buffer_;
  bool interruptible_;
  bool failed_ = false;
  bool midLine_ = false;  // what went out so far ends inside a line
};

// A stream over a DescriptorBuffer that passes the buffer's failure on to
// the writer.
class DescriptorStream : public std::ostream {
 public:
  explicit DescriptorStream(int fd, bool interruptible = false);

 private:
  DescriptorBuffer buffer_;
};

// The stream over file descriptor 1, interruptible.
std::ostream& standardOutput();

// Flushes standard output before the run stops. Gives the text of a write
// error that this flush meets (an earlier one has been raised already); from
// here on writes are dropped without failing.
std::optional<std::string> flushBeforeStop();

}  // namespace tarn::app
