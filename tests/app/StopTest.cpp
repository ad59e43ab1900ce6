/*
 * Checks how a caught failure is turned into the text shown to the user. Fatal errors keep their
 * own message, with control characters escaped; lack of memory gets one fixed text, and anything
 * else is marked as internal.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "Stop.hpp"
#include "Util/Check.hpp"
#include "Util/Error.hpp"

using tarn::app::failureDescription;

// std::length_error counts as lack of memory, while its sibling std::out_of_range is an internal
// error, so the exact type matters and not their common base. The thrown int shows that a failure
// outside std::exception is described too.
TEST(FailureDescription, FatalStopsMemoryAndEverythingElse) {
  const std::vector<std::pair<std::exception_ptr, std::string>> cases = {
      {std::make_exception_ptr(tarn::util::FatalError("divide by zero")), "divide by zero"},
      {std::make_exception_ptr(std::bad_alloc()), "out of memory"},
      {std::make_exception_ptr(std::bad_array_new_length()), "out of memory"},
      {std::make_exception_ptr(std::length_error("vector::_M_default_append")), "out of memory"},
      {std::make_exception_ptr(std::out_of_range("vector::_M_range_check")), "internal error: vector::_M_range_check"},
      {std::make_exception_ptr(std::runtime_error("boom")), "internal error: boom"},
      {std::make_exception_ptr(tarn::util::InternalError("check failed: q >= 0 (src/TA/Det.cpp:7)")),
       "internal error: check failed: q >= 0 (src/TA/Det.cpp:7)"},
      {std::make_exception_ptr(42), "internal error: unknown exception"},
  };
  for (const auto& [failure, text] : cases) EXPECT_EQ(failureDescription(failure), text);
}

TEST(FailureDescription, ControlCharactersAreShownEscaped) {
  using namespace std::string_literals;
  // The s suffix keeps the text after \0, which a plain literal would lose when converted to a
  // string.
  const std::vector<std::pair<std::string, std::string>> cases = {
      // The whole text, also past a NUL.
      {"f.trs: rule f(x) -> g\0h(x) is not variable-separated"s,
       "f.trs: rule f(x) -> g\\x00h(x) is not variable-separated"},
      {"\x01\x1f\x7f \t\r\x1b[31m"s, "\\x01\\x1f\\x7f \\x09\\x0d\\x1b[31m"},
      // Line feeds separate the lines of a message.
      {"\"f.trs\" (line 1, column 2):\nunexpected \"\\NUL\"\nexpecting term",
       "\"f.trs\" (line 1, column 2):\nunexpected \"\\NUL\"\nexpecting term"},
      // U+0085 and U+009F are controls; U+00A0, U+00E9 and U+2028 are not.
      {"a\u0085b\u009fc\u00a0d\u00e9e\u2028", "a\\u0085b\\u009fc\u00a0d\u00e9e\u2028"},
      {"", ""},
  };
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(tarn::app::shownDescription(text), shown);
    // The same text must survive the trip through an exception, including the part after the NUL,
    // where reading what() as a C string would stop.
    EXPECT_EQ(failureDescription(std::make_exception_ptr(tarn::util::FatalError(text))), shown);
  }
  // Other failures carry fixed texts and are not rewritten.
  EXPECT_EQ(failureDescription(std::make_exception_ptr(std::runtime_error("a\tb"))), "internal error: a\tb");
}
