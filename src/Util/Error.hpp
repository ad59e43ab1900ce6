// Fatal stops: one exception type carrying the description that main prints
// after the program name. Every rejected input that stops a run (outside the
// driver's own "Error: " exits) raises it, on any thread, and so do the
// invariant stops whose texts are fixed; the search carries it back to the
// main thread. A failed check is an internal fault and raises InternalError
// instead (Util/Check.hpp), which is reported as an internal error.
#pragma once

#include "Util/Cxx20.hpp"

#include <stdexcept>
#include <string>

namespace tarn::util {

class FatalError : public std::runtime_error {
 public:
  explicit FatalError(const std::string& description) : std::runtime_error(description), description_(description) {}

  // The whole description; what() ends at its first NUL character, which a
  // name read from a file may hold.
  const std::string& description() const { return description_; }

 private:
  std::string description_;
};

// Raises a fatal stop with the given description.
[[noreturn]] inline void fatal(const std::string& description) { throw FatalError(description); }

}  // namespace tarn::util
