#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Search.hpp"

using namespace tarn::app;
using tarn::util::RankedSignature;

namespace {

Term F(const std::string& f, std::vector<Term> as = {}) { return Term::Fun(f, std::move(as)); }

}  // namespace

TEST(GeneratedSymbols, AritiesAndDivideByZero) {
  Options o;
  std::vector<std::int64_t> arities;
  for (int k = 1; k <= 9; ++k) arities.push_back(arityOfSymbol(o, k));
  EXPECT_EQ(arities, (std::vector<std::int64_t>{0, 1, 1, 2, 2, 3, 3, 0, 0}));
  o.sigStep = 1;
  EXPECT_EQ(arityOfSymbol(o, 4), 0);
  EXPECT_EQ(defaultSignature(o, {{"f", 2}}, 0), (RankedSignature{{"s0", 0}}));
  EXPECT_EQ(defaultSignature(o, {{"f", 2}}, 10), (RankedSignature{{"f", 2}, {"s10", 2}}));
  o.sigStep = 0;
  try {
    arityOfSymbol(o, 1);
    FAIL();
  } catch (const tarn::util::FatalError& e) {
    EXPECT_STREQ(e.what(), "divide by zero");
  }
}

namespace {

// Decides by a predicate on the candidate, counting calls.
class FakeDecider : public Decider {
 public:
  explicit FakeDecider(std::function<bool(const CandidateRef&)> p) : p_(std::move(p)) {}
  bool decide(const CandidateRef& c) const override {
    ++calls;
    return p_(c);
  }
  mutable std::atomic<int> calls{0};

 private:
  std::function<bool(const CandidateRef&)> p_;
};

class FakeFactory : public DeciderFactory {
 public:
  explicit FakeFactory(std::function<bool(const CandidateRef&)> p) : p_(std::move(p)) {}
  std::unique_ptr<Decider> forSignature(const RankedSignature&) const override {
    return std::make_unique<FakeDecider>(p_);
  }

 private:
  std::function<bool(const CandidateRef&)> p_;
};

std::string search(const Options& o, std::int64_t jobs, const RankedSignature& sig, const DeciderFactory& f) {
  std::ostringstream out;
  runSearch(o, jobs, sig, f, o.num, 0, 1, GenState{}, {}, out);
  return out.str();
}

std::size_t ruleCount(const CandidateRef& c) {
  std::size_t n = 0;
  for (const auto& s : c) n += s->size();
  return n;
}

}  // namespace

TEST(SearchLoop, ReportsTheFirstCandidateWhateverTheThreadCount) {
  Options o;
  o.signature = {{"a", 0}, {"f", 1}};
  o.maxDepth = 2;
  o.history = true;
  // Several candidates hold; the earlier ones in enumeration order take the
  // longest, so a run that did not keep order would report a later one.
  const Rule marker{F("f", {F("a")}), F("a")};
  auto holds = [&](const CandidateRef& c) {
    const System& s = *c[0];
    const bool yes = s.size() == 3 && std::find(s.begin(), s.end(), marker) != s.end();
    if (yes) std::this_thread::sleep_for(std::chrono::microseconds(s.front() == marker ? 3000 : 100));
    return yes;
  };
  FakeFactory f(holds);
  const std::string one = search(o, 1, o.signature, f);
  EXPECT_NE(one.find("Successfully found TRSs:"), std::string::npos);
  for (int jobs : {2, 8, 200}) EXPECT_EQ(search(o, jobs, o.signature, f), one) << jobs;
}

TEST(SearchLoop, NoResultAndHistoryLines) {
  Options o;
  o.signature = {{"a", 0}};
  o.maxDepth = 1;
  o.history = true;
  FakeFactory never([](const CandidateRef&) { return false; });
  EXPECT_EQ(search(o, 1, o.signature, never),
            "trss: [[[]], [[a -> a]]]\n\nUsed Signature: [(\"a\",0)]\n"
            "trss: []\n\nUsed Signature: [(\"a\",0)]\n"
            "\nNo TRS found within maximum depth.\n\n");
  o.num = 0;
  o.history = false;
  EXPECT_EQ(search(o, 1, o.signature, never), "\nNo TRS found within maximum depth.\n\n");
}

TEST(SearchLoop, FoundBlockWithHistoryListsTheWholeDepth) {
  Options o;
  o.signature = {{"a", 0}, {"b", 0}};
  o.maxDepth = 0;
  o.maxNumRules = 1;
  o.history = true;
  FakeFactory nonEmpty([](const CandidateRef& c) { return ruleCount(c) > 0; });
  EXPECT_EQ(search(o, 4, o.signature, nonEmpty),
            "trs: [[[]], [[a -> a]], [[a -> b]], [[b -> a]], [[b -> b]]]\n"
            "\nSuccessfully found TRSs:\n    a -> a\n\nUsed Signature: (a, 0) (b, 0)\n");
}

TEST(SearchLoop, FailureIsRaisedOnlyWhenItsCandidateIsReached) {
  Options o;
  o.signature = {{"a", 0}, {"b", 0}};
  o.maxDepth = 0;
  o.maxNumRules = 2;
  for (int jobs : {1, 4}) {
    // Candidate 1 holds; candidate 3 fails: never seen.
    int index = 0;
    (void)index;
    FakeFactory f([](const CandidateRef& c) {
      if (ruleCount(c) == 2) tarn::util::fatal("boom");
      return ruleCount(c) == 1;
    });
    EXPECT_NO_THROW(search(o, jobs, o.signature, f));
    FakeFactory g([](const CandidateRef& c) {
      if (ruleCount(c) == 1) tarn::util::fatal("boom");
      return ruleCount(c) == 2;
    });
    EXPECT_THROW(search(o, jobs, o.signature, g), tarn::util::FatalError);
  }
}

TEST(SearchLoop, SignatureGrowsWithoutASignatureOption) {
  Options o;
  o.maxDepth = 1;
  // Holds once a unary symbol exists: s0, s1 (0), s2 (1).
  FakeFactory f([](const CandidateRef& c) {
    for (const auto& r : *c[0])
      if (!r.lhs.args().empty() || !r.rhs.args().empty()) return true;
    return false;
  });
  EXPECT_EQ(search(o, 1, {{"s0", 0}}, f),
            "\nSuccessfully found TRSs:\n    s2(s0) -> s2(s0)\n\nUsed Signature: (s0, 0) (s1, 0) (s2, 1)\n");
}

TEST(GeneratedSymbols, ExtremeBoundsDoNotOverflow) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    std::int64_t sigStep, maxArity, k, arity;
  };
  const std::vector<Case> cases = {
      {1, kMax, 1, 1},
      {1, kMax, 4, 4},
      {1, kMax, kMax, kMax},
      {kMax, kMax, kMax, 1},
      {2, kMax, kMax, kMax / 2},
      // Floored: the quotient 2^63 exceeds 64 bits, its remainder does not.
      {-1, 3, kMin, 0},
      {-1, kMax, kMin, 0},
      {1, -2, 5, 0},
      {1, -3, 5, -1},
      {1, kMin, 5, kMin + 6},
  };
  for (const auto& c : cases) {
    Options o;
    o.sigStep = c.sigStep;
    o.maxArity = c.maxArity;
    EXPECT_EQ(arityOfSymbol(o, c.k), c.arity) << c.sigStep << " " << c.maxArity << " " << c.k;
  }
}

