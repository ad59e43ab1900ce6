// Checked assertions. A failed check is an internal fault, a flaw of the
// program rather than of its input, and raises InternalError, which is not a
// FatalError: the program reports it as "internal error: " and its text.
//
//   TARN_CHECK(cond)   raises InternalError naming cond and its place when
//                      cond is false; a no-op that does not evaluate cond
//                      unless the build defines TARN_CHECKS (Debug builds and
//                      the checked test builds), so that checks in hot
//                      accessors cost nothing in the shipped program
//   kChecks            whether TARN_CHECK is active in this build
#pragma once

#include "Util/Cxx20.hpp"

#include <stdexcept>
#include <string>

namespace tarn::util {

class InternalError : public std::logic_error {
 public:
  explicit InternalError(const std::string& description) : std::logic_error(description) {}
};

// Raises InternalError for the check of condition at file:line. Out of line
// and cold, so that a check costs its callers only the test.
[[noreturn, gnu::cold]] void checkFailed(const char* condition, const char* file, int line);

#ifdef TARN_CHECKS
inline constexpr bool kChecks = true;
#else
inline constexpr bool kChecks = false;
#endif

}  // namespace tarn::util

#ifdef TARN_CHECKS
#define TARN_CHECK(cond) \
  (static_cast<bool>(cond) ? static_cast<void>(0) : ::tarn::util::checkFailed(#cond, __FILE__, __LINE__))
#else
// sizeof keeps the operands named (no unused-variable warnings) without
// evaluating them.
#define TARN_CHECK(cond) static_cast<void>(sizeof(static_cast<bool>(cond)))
#endif
