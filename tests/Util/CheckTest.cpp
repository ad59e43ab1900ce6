#include "Util/Check.hpp"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "Util/Error.hpp"

using tarn::util::FatalError;
using tarn::util::InternalError;

// An internal fault is not a user error: code that stops on FatalError with
// its text as written must not take a failed check for one.
static_assert(!std::is_base_of_v<FatalError, InternalError>);
static_assert(!std::is_base_of_v<InternalError, FatalError>);

TEST(Check, AFailedCheckNamesItsConditionAndPlace) {
  if (!tarn::util::kChecks) GTEST_SKIP() << "checks are off in this build";
  const int line = __LINE__ + 2;
  try {
    TARN_CHECK(1 + 1 == 3);
    FAIL() << "no InternalError";
  } catch (const InternalError& e) {
    EXPECT_EQ(std::string(e.what()),
              "check failed: 1 + 1 == 3 (tests/Util/CheckTest.cpp:" + std::to_string(line) + ")");
  }
}

TEST(Check, EvaluatesItsConditionOnceWhenOnAndNeverWhenOff) {
  int evaluated = 0;
  TARN_CHECK(++evaluated > 0);
  EXPECT_EQ(evaluated, tarn::util::kChecks ? 1 : 0);
}
