// The library's decision that runs out of memory throws std::bad_alloc to
// its caller, as the program's limit tests see it end the run "out of
// memory": each case runs in a child process under an address-space limit.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "FormulaCompiler/Decision.hpp"
#include "FormulaLanguage/Parse.hpp"
#include "Util/Error.hpp"
#include "Util/Sanitizers.hpp"

namespace tarn::formula {
namespace {

// How a decision made under the limit ended, as the child's exit status.
enum Ended { kHolds = 10, kFails, kBadAlloc, kLengthError, kFatalError, kOther };

// Runs fn in a child process whose address space is limited to bytes; its
// exit status, or -1 when it did not exit within a minute.
template <class Fn>
int underLimit(rlim_t bytes, Fn&& fn) {
  const pid_t child = fork();
  if (child == 0) {
    const rlimit limit = {bytes, bytes};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    int raised = kOther;
    try {
      raised = fn() ? kHolds : kFails;
    } catch (const std::bad_alloc&) {
      raised = kBadAlloc;
    } catch (const std::length_error&) {
      raised = kLengthError;
    } catch (const util::FatalError&) {
      raised = kFatalError;
    } catch (...) {
      raised = kOther;
    }
    _exit(raised);
  }
  if (child < 0) return -1;
  int status = 0;
  for (int tick = 0; tick < 600; ++tick) {
    if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return -1;
}

Formula parsed(const std::string& text) {
  auto p = parseFormula(util::freshConstantCount, {0}, text);
  EXPECT_TRUE(std::holds_alternative<Formula>(p)) << text;
  return std::get<Formula>(p);
}

TEST(LibraryMemory, ADecisionThatRunsOutOfMemoryThrowsBadAlloc) {
  if (util::kSanitized) GTEST_SKIP() << "limits the address space";
  using T = util::STerm;
  const DecisionSystem toB = {{T::Fun("a"), T::Fun("b")}};
  struct Case {
    const char* what;
    std::string formula;
    DecisionSignature signature;
  };
  const std::vector<Case> cases = {
      // The automata grow until an allocation fails.
      {"allocations", "{+65534} CR", {{"a", 0}, {"b", 0}}},
      // Tables larger than the limit, seen before they are built.
      {"tables", "CR", {{"a", 0}, {"b", 0}, {"f", 65535}}},
  };
  for (const Case& c : cases) {
    const Formula f = parsed(c.formula);
    EXPECT_EQ(underLimit(rlim_t{1} << 30, [&] { return Decision(f, c.signature).decide({toB}); }), kBadAlloc) << c.what;
    // Made before the limit, decided under it.
    const Decision d(f, c.signature);
    EXPECT_EQ(underLimit(rlim_t{1} << 30, [&] { return d.decide({toB}); }), kBadAlloc) << c.what;
  }
  // Within the limit, the answers.
  const Formula cr = parsed("CR");
  EXPECT_EQ(underLimit(rlim_t{1} << 30, [&] { return Decision(cr, {{"a", 0}, {"b", 0}}).decide({toB}); }), kHolds);
  const DecisionSystem peak = {{T::Fun("a"), T::Fun("b")}, {T::Fun("a"), T::Fun("c")}};
  EXPECT_EQ(underLimit(rlim_t{1} << 30,
                       [&] {
                         return Decision(cr, {{"a", 0}, {"b", 0}, {"c", 0}}).decide({peak});
                       }),
            kFails);
}

}  // namespace
}  // namespace tarn::formula
