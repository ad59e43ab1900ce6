// Runs under address-space limits that the tests set themselves: starting the
// worker threads never faults, at any number of jobs and any limit at which
// the program starts, and a run that can see ahead that it cannot fit stops at
// once. A sanitised program reserves far more than any such limit leaves it,
// so these tests do not run there.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <regex>
#include <string>
#include <vector>

#include "app/RunProgram.hpp"

namespace {

using tarn::app::testing::ChildSetup;
using tarn::app::testing::dataDir;
using tarn::app::testing::kSanitized;
using tarn::app::testing::Outcome;
using tarn::app::testing::runTarngen;
using tarn::app::testing::Streams;

constexpr rlim_t kMiB = rlim_t{1} << 20;

Outcome underLimit(const std::vector<std::string>& args, rlim_t limit) {
  return runTarngen(args, std::chrono::seconds(60), Streams::Separate, dataDir(),
                    ChildSetup{ChildSetup::Stdout::Pipe, limit});
}

// What a run under a limit may end with: the whole answer, or "out of
// memory" after the property block; before either, at most one notice that
// fewer jobs than asked for run.
void expectAnswerOrMessage(const Outcome& r, const Outcome& whole, const std::string& jobs) {
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.signal, 0);
  std::string err = r.err;
  const std::regex notice("tarngen: running ([0-9]+) jobs?, not " + jobs + ": no room for more threads\n");
  std::smatch m;
  if (std::regex_search(err, m, notice) && m.position(0) == 0) {
    EXPECT_LT(std::stoll(m[1].str()), std::stoll(jobs));
    EXPECT_GE(std::stoll(m[1].str()), 1);
    err = m.suffix().str();
  }
  if (r.status == 0) {
    EXPECT_EQ(err, "");
    EXPECT_EQ(r.out, whole.out);
  } else {
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(err, "tarngen: out of memory\n");
    EXPECT_TRUE(whole.out.starts_with(r.out));
  }
}

// Every job count against limits from where the program starts to where
// all threads fit; at each limit the threads' stacks, or what the allocator
// sets up for each thread, once took the last of the address space, and the
// first allocation of a worker faulted.
TEST(ProgramThreadsUnderLimits, EveryJobCountEndsWithTheAnswerOrTheMessage) {
  if (kSanitized) GTEST_SKIP() << "limits the address space";
  const std::vector<std::string> search = {"-S", "a 0 b 0 c 0", "-R", "3", "-D", "0", "CR & ~WCR"};
  const Outcome whole = runTarngen(search);
  ASSERT_EQ(whole.status, 0);
  std::vector<rlim_t> limits;
  for (rlim_t mib = 14; mib < 48; mib += 2) limits.push_back(mib * kMiB);
  for (const rlim_t mib : {60, 100, 200, 340, 600, 960}) limits.push_back(mib * kMiB);
  bool fewer = false;
  for (const char* jobs : {"2", "8", "64", "128", "1000"})
    for (const rlim_t limit : limits) {
      std::vector<std::string> args = {"-j", jobs};
      args.insert(args.end(), search.begin(), search.end());
      SCOPED_TRACE(std::string("-j ") + jobs + " under " + std::to_string(limit / kMiB) + " MiB");
      const Outcome r = underLimit(args, limit);
      expectAnswerOrMessage(r, whole, jobs);
      fewer = fewer || r.err.starts_with("tarngen: running");
    }
  // The smaller limits hold fewer threads than asked for.
  EXPECT_TRUE(fewer);
}

// Where the formula's parse thread, whose stack takes 256 MiB, just fits:
// the thread once started there, and its first allocation faulted.
TEST(ProgramThreadsUnderLimits, AroundTheRoomForTheParseThread) {
  if (kSanitized) GTEST_SKIP() << "limits the address space";
  const std::vector<std::string> args = {"-S", "a 0", "-D", "0", "CR"};
  const Outcome whole = runTarngen(args);
  ASSERT_EQ(whole.status, 0);
  for (rlim_t mib = 264; mib < 304; ++mib) {
    SCOPED_TRACE(std::to_string(mib) + " MiB");
    const Outcome r = underLimit(args, mib * kMiB);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, whole.out);
  }
}

// A symbol of large arity: the transition tables of the parallel steps
// alone exceed any limit. The run stops at once, with little memory taken,
// instead of after filling the whole limit.
TEST(ProgramEarlyOutOfMemory, TablesLargerThanTheLimitStopTheRunAtOnce) {
  if (kSanitized) GTEST_SKIP() << "limits the address space";
  const std::vector<std::vector<std::string>> cases = {
      {"-S", "f 65535", "-D", "0", "-R", "1", "CR"},
      {"-S", "a 0 f 1000", "-D", "0", "-R", "1", "CR & ~WCR"},
      // The critical pairs would settle ~WCR without an automaton.
      {"-S", "a 0 f 1000", "-D", "0", "-R", "1", "~WCR & CR"},
      {"-j", "4", "-S", "a 0 f 40", "-D", "0", "-R", "1", "CR & ~WCR"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[args.size() - 6] + " " + args.back());
    const Outcome r = underLimit(args, rlim_t{4} << 30);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tarngen: out of memory\n");
    EXPECT_TRUE(r.out.starts_with("Property: "));
    EXPECT_LT(r.peakKiB, 256 * 1024);
  }
}

}  // namespace
