// The program reads every formula nested up to the parser's bound, and under
// an address-space limit that leaves no room for its parse thread it parses on
// the main thread, where a formula too deep for that stack does not parse
// instead of overrunning the stack.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Util/StackThreads.hpp"
#include "app/RunProgram.hpp"

namespace {

using tarn::app::testing::ChildSetup;
using tarn::app::testing::dataDir;
using tarn::app::testing::kSanitized;
using tarn::app::testing::Outcome;
using tarn::app::testing::Streams;

// Runs tarngen with args; addressSpace > 0 limits the address space (and sets
// the main thread's stack limit to 8 MiB) from before the program starts.
Outcome runTarngen(const std::vector<std::string>& args, rlim_t addressSpace) {
  ChildSetup setup;
  if (addressSpace > 0) {
    setup.addressSpace = addressSpace;
    setup.stackBytes = rlim_t{8} << 20;
  }
  return tarn::app::testing::runTarngen(args, std::chrono::seconds(120), Streams::Separate, dataDir(), setup);
}

std::string parens(int n, const std::string& inner) { return std::string(n, '(') + inner + std::string(n, ')'); }

const std::string kCr = "Σ+[1](∀(∀((¬ 0 (<- o ->*) 1 ∨ 0 (->* o *<-) 1))))";
const std::string kFound = "\n\nSuccessfully found TRSs:\n    \n\nUsed Signature: (a, 0)\n";
const std::string kNotParsed = "Error: formula could not be parsed\n";
const std::string kTooDeep = "):\nformula nested too deeply\n";
// Too small for a parse stack that holds the deepest nesting, large enough
// for the rest of a run.
constexpr rlim_t kSmallAddressSpace = rlim_t{200} << 20;

TEST(ProgramParseStack, NestingUpToTheBoundParses) {
  if (!tarn::testing::kDeepParsesAffordable) GTEST_SKIP() << "parses thousands of levels deep";
  const std::string deepest = parens(9999, "CR");
  const Outcome ok = runTarngen({"-S", "a 0", "-D", "0", deepest}, 0);
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.err, "");
  EXPECT_EQ(ok.out, "Property:\n    " + deepest + "\n\nInternal representation: " + kCr + kFound);
  const Outcome beyond = runTarngen({"-S", "a 0", "-D", "0", parens(10000, "CR")}, 0);
  EXPECT_EQ(beyond.status, 1);
  EXPECT_EQ(beyond.out, "");
  EXPECT_EQ(beyond.err, kNotParsed + "\"<formula>\" (line 1, column 10001" + kTooDeep);
}

TEST(ProgramParseStack, WithoutRoomForTheParseThreadTheMainThreadParses) {
  if (kSanitized) GTEST_SKIP() << "a sanitised program does not start under a small address-space limit";
  const Outcome shallow = runTarngen({"-S", "a 0", "-D", "0", parens(100, "CR")}, kSmallAddressSpace);
  EXPECT_EQ(shallow.status, 0);
  EXPECT_EQ(shallow.err, "");
  EXPECT_EQ(shallow.out, "Property:\n    " + parens(100, "CR") + "\n\nInternal representation: " + kCr + kFound);
  for (const int depth : {9999, 10000}) {
    const Outcome deep = runTarngen({"-S", "a 0", "-D", "0", parens(depth, "CR")}, kSmallAddressSpace);
    EXPECT_EQ(deep.status, 1) << depth;
    EXPECT_EQ(deep.out, "") << depth;
    // Where the stack runs short depends on the build; the reason does not.
    const std::string where = kNotParsed + "\"<formula>\" (line 1, column ";
    EXPECT_EQ(deep.err.substr(0, where.size()), where) << depth;
    EXPECT_TRUE(deep.err.ends_with(kTooDeep)) << deep.err;
  }
}

}  // namespace
