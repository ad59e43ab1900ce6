#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "Stop.hpp"
#include "Util/Check.hpp"
#include "Util/Error.hpp"

using tarn::app::failureDescription;

TEST(FailureDescription, FatalStopsMemoryAndEverythingElse) {
  const std::vector<std::pair<std::exception_ptr, std::string>> cases = {
      {std::make_exception_ptr(tarn::util::FatalError("divide by zero")), "divide by zero"},
      {std::make_exception_ptr(std::bad_alloc()), "out of memory"},
      {std::make_exception_ptr(std::bad_array_new_length()), "out of memory"},
      {std::make_exception_ptr(std::length_error("vector::_M_default_append")), "out of memory"},
      {std::make_exception_ptr(std::out_of_range("vector::_M_range_check")),
       "internal error: vector::_M_range_check"},
      {std::make_exception_ptr(std::runtime_error("boom")), "internal error: boom"},
      {std::make_exception_ptr(tarn::util::InternalError("check failed: q >= 0 (src/TA/Det.cpp:7)")),
       "internal error: check failed: q >= 0 (src/TA/Det.cpp:7)"},
      {std::make_exception_ptr(42), "internal error: unknown exception"},
  };
  for (const auto& [failure, text] : cases) EXPECT_EQ(failureDescription(failure), text);
}
