/*
 * Checks how symbols are generated, how the search walks through depths and signatures, and what
 * text it reports. Fake factories hand the search deciders that answer from a predicate, so a test
 * picks which candidates hold or fail without any real decision procedure. The search writes to a
 * stream in memory, and comparing that text in full pins the enumeration order and the history
 * lines as well as the result. Some tests go through runSearch, others step a Search depth by
 * depth or call the reporter directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Output.hpp"
#include "Search.hpp"

using namespace tarn::app;
using tarn::util::RankedSignature;

namespace {

// Without arguments this makes a constant: F("a") is a, and F("f", {F("a")}) is f(a).
Term F(const std::string& f, std::vector<Term> as = {}) { return Term::Fun(f, std::move(as)); }

}  // namespace

// The expected arities fit k divided by sigStep, rounded down, modulo maxArity + 1. The defaults
// act as 2 and 3 here: k = 7 gives 3 mod 4 = 3, and k = 8 gives 4 mod 4 = 0, so the arities start
// again.
TEST(GeneratedSymbols, AritiesAndDivideByZero) {
  Options o;
  std::vector<std::int64_t> arities;
  for (int k = 1; k <= 9; ++k) arities.push_back(arityOfSymbol(o, k));
  EXPECT_EQ(arities, (std::vector<std::int64_t>{0, 1, 1, 2, 2, 3, 3, 0, 0}));
  // With a step of 1 the arity wraps sooner: 4 mod 4 = 0.
  o.sigStep = 1;
  EXPECT_EQ(arityOfSymbol(o, 4), 0);
  // Index 0 drops the signature passed in and starts from the constant s0. A later index k keeps
  // it and appends sk, here s10 with arity 10 mod 4 = 2.
  EXPECT_EQ(defaultSignature(o, {{"f", 2}}, 0), (RankedSignature{{"s0", 0}}));
  EXPECT_EQ(defaultSignature(o, {{"f", 2}}, 10), (RankedSignature{{"f", 2}, {"s10", 2}}));
  o.sigStep = 0;
  // A zero step has to end in a FatalError with this text, not in a hardware trap. FAIL covers the
  // case that nothing is thrown.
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
    // Each decider gets its own copy of the predicate, so it can go on deciding without touching
    // the factory's.
    return std::make_unique<FakeDecider>(p_);
  }

 private:
  std::function<bool(const CandidateRef&)> p_;
};

// Runs one whole search on a fresh stream and returns all it wrote. An exception from the search
// passes through to the caller.
std::string search(const Options& o, std::int64_t jobs, const RankedSignature& sig, const DeciderFactory& f) {
  std::ostringstream out;
  runSearch(o, jobs, sig, f, out);
  return out.str();
}

// Adds up the rules over all systems of the candidate, so an empty system counts 0.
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
  // History puts the candidate lists into the compared text too, so they must also be the same for
  // each thread count.
  o.history = true;
  // Several candidates hold; the earlier ones in enumeration order take the
  // longest, so a run that did not keep order would report a later one.
  const Rule marker{F("f", {F("a")}), F("a")};
  // By value: a helper may still be deciding an abandoned candidate after
  // the test has returned.
  auto holds = [marker](const CandidateRef& c) {
    const System& s = *c[0];
    const bool yes = s.size() == 3 && std::find(s.begin(), s.end(), marker) != s.end();
    if (yes) std::this_thread::sleep_for(std::chrono::microseconds(s.front() == marker ? 3000 : 100));
    return yes;
  };
  FakeFactory f(holds);
  const std::string one = search(o, 1, o.signature, f);
  // Makes sure something was found; otherwise the comparisons below could agree on a search
  // without a result.
  EXPECT_NE(one.find("Successfully found TRSs:"), std::string::npos);
  for (int jobs : {2, 8, 200}) EXPECT_EQ(search(o, jobs, o.signature, f), one) << jobs;
}

// With a single constant, depth 0 has two systems, the empty one and a -> a, and depth 1 has none.
// The empty depth still gets its history line before the closing message.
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
  // With no systems per candidate there is nothing to decide, and without history only the closing
  // message is left.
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
  // Rejects the empty system, so the second of the five candidates is the first to hold. The
  // history line must still list those after it, though the search has its answer by then.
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
    // One-rule systems are enumerated before two-rule ones, so the result comes first. With four
    // jobs a helper may already have run into the failure, which must then be dropped.
    FakeFactory f([](const CandidateRef& c) {
      if (ruleCount(c) == 2) tarn::util::fatal("boom");
      return ruleCount(c) == 1;
    });
    EXPECT_NO_THROW(search(o, jobs, o.signature, f));
    // Here the failing one-rule systems come before any that holds, so the error must reach the
    // caller for either job count.
    FakeFactory g([](const CandidateRef& c) {
      if (ruleCount(c) == 1) tarn::util::fatal("boom");
      return ruleCount(c) == 2;
    });
    EXPECT_THROW(search(o, jobs, o.signature, g), tarn::util::FatalError);
  }
}

TEST(SearchLoop, SignatureGrowsWithoutASignatureOption) {
  // o.signature stays empty, which lets the search add a symbol after a sweep without a result
  // instead of giving up.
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
  // One call of arityOfSymbol: the two options, the symbol index and the expected arity.
  struct Case {
    std::int64_t sigStep, maxArity, k, arity;
  };
  // The modulus maxArity + 1 is itself 2^63 when maxArity is kMax, one more than 64 signed bits
  // hold. The remainder takes the sign of the modulus: maxArity -3 gives modulus -2, and 5 =
  // (-3)(-2) - 1, hence -1. With kMin the modulus is kMin + 1, and 5 + kMin + 1 = kMin + 6.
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

namespace {

// Counts the deciders made and keeps the signature of each.
class SignatureRecordingFactory : public DeciderFactory {
 public:
  explicit SignatureRecordingFactory(std::function<bool(const CandidateRef&)> p) : p_(std::move(p)) {}
  std::unique_ptr<Decider> forSignature(const RankedSignature& s) const override {
    signatures.push_back(s);
    return std::make_unique<FakeDecider>(p_);
  }
  // Mutable because forSignature is const. It is filled without a lock, so forSignature must not
  // be called from two threads at once.
  mutable std::vector<RankedSignature> signatures;

 private:
  std::function<bool(const CandidateRef&)> p_;
};

// Looking at the root of each side is enough, since a term with a nested application already has
// arguments at its root.
bool hasUnarySymbol(const CandidateRef& c) {
  for (const auto& s : c)
    for (const auto& r : *s)
      if (!r.lhs.args().empty() || !r.rhs.args().empty()) return true;
  return false;
}

}  // namespace

// Steps the search by hand to see the outcome of each depth beside the text. The closing message
// is missing from the expected output because the loop calls only runDepth.
TEST(SearchLoop, EachDepthSaysWhetherItFoundExhaustedOrLeftTheSweepEmpty) {
  const std::string a = "Used Signature: [(\"a\",0)]\n";
  const std::string af = "Used Signature: [(\"a\",0),(\"f\",1)]\n";
  // The five systems of one rule at depth 1, one per line as they do not fit on one.
  const std::string depthOne =
      "[ [[f(a) -> f(a)]]\n, [[f(a) -> a]]\n, [[f(x0) -> f(a)]]\n, [[f(x0) -> a]]\n, [[a -> f(a)]] ]";
  struct Case {
    std::string name;
    RankedSignature signature;
    std::int64_t maxDepth, minNumRules, num;
    std::function<bool(const CandidateRef&)> holds;
    std::vector<std::pair<std::int64_t, DepthOutcome>> depths;  // the depth decided, what it ended with
    std::string output;
  };
  const auto never = [](const CandidateRef&) { return false; };
  const std::vector<Case> cases = {
      // Without a function symbol depth 1 makes no term and no system, and
      // the depth after it is written without being formed.
      {"constants only",
       {{"a", 0}},
       2,
       0,
       1,
       never,
       {{0, DepthOutcome::Exhausted}, {1, DepthOutcome::Empty}},
       "trss: [[[]], [[a -> a]]]\n\n" + a + "trss: []\n\n" + a + "trss: []\n\n" + a},
      {"the last depth ends the sweep",
       {{"a", 0}, {"f", 1}},
       1,
       0,
       1,
       never,
       {{0, DepthOutcome::Exhausted}, {1, DepthOutcome::Exhausted}},
       "trss: [[[]], [[a -> a]]]\n\n" + af + "trss: " + depthOne + "\n\n" + af},
      {"found",
       {{"a", 0}, {"f", 1}},
       1,
       0,
       1,
       hasUnarySymbol,
       {{0, DepthOutcome::Exhausted}, {1, DepthOutcome::Found}},
       "trss: [[[]], [[a -> a]]]\n\n" + af + "trs: " + depthOne +
           "\n\nSuccessfully found TRSs:\n    f(a) -> f(a)\n\nUsed Signature: (a, 0) (f, 1)\n"},
      // No candidate at any depth: every depth of the sweep is written at once.
      {"more rules asked than allowed",
       {{"a", 0}, {"f", 1}},
       1,
       2,
       1,
       never,
       {{0, DepthOutcome::Empty}},
       "trss: []\n\n" + af + "trss: []\n\n" + af},
      {"no system per candidate",
       {{"a", 0}},
       2,
       0,
       0,
       never,
       {{0, DepthOutcome::Empty}},
       "trss: []\n\n" + a + "trss: []\n\n" + a + "trss: []\n\n" + a},
  };
  for (const auto& c : cases) {
    Options o;
    o.signature = c.signature;
    o.maxDepth = c.maxDepth;
    o.minNumRules = c.minNumRules;
    o.maxNumRules = 1;
    o.num = c.num;
    o.history = true;
    FakeFactory f(c.holds);
    std::ostringstream out;
    Search search(o, 1, o.signature, f, out);
    std::vector<std::pair<std::int64_t, DepthOutcome>> depths;
    while (!search.sweepOver()) {
      // The depth is read before runDepth, which moves the search on to the next one. Found is a
      // placeholder until the outcome is known.
      depths.emplace_back(search.depth(), DepthOutcome::Found);
      depths.back().second = search.runDepth();
      if (depths.back().second == DepthOutcome::Found) break;
    }
    EXPECT_EQ(depths, c.depths) << c.name;
    EXPECT_EQ(out.str(), c.output) << c.name;
  }
}

namespace {

// Output that a search which never ends would write without end: past a
// bound, writing fails instead.
class BoundedBuffer : public std::stringbuf {
 protected:
  // Single characters arrive here and blocks in xsputn, so both need the bound. The size is
  // checked before writing, so the text can pass 4096 by one write.
  int_type overflow(int_type c) override {
    if (str().size() > 4096) throw std::length_error("the search does not end");
    return std::stringbuf::overflow(c);
  }
  std::streamsize xsputn(const char* p, std::streamsize n) override {
    if (str().size() > 4096) throw std::length_error("the search does not end");
    return std::stringbuf::xsputn(p, n);
  }
};

}  // namespace

TEST(SearchLoop, NoCandidateForAnySignatureEndsTheRunInsteadOfGrowing) {
  Options o;
  o.maxDepth = 1;
  o.history = true;
  FakeFactory never([](const CandidateRef&) { return false; });
  const std::string depth = "trss: []\n\nUsed Signature: [(\"s0\",0)]\n";
  // Each pair rules out all candidates: no systems at all, or more rules asked for than the
  // maximum of 1. A larger signature would not change that, so the run must end although no
  // signature option is set.
  for (auto [minNumRules, num] : {std::pair{0, 0}, {2, 1}, {4, 3}}) {
    o.minNumRules = minNumRules;
    o.maxNumRules = 1;
    o.num = num;
    BoundedBuffer buffer;
    std::ostream out(&buffer);
    // A stream normally swallows an exception from its buffer and only sets badbit. With this mask
    // it is rethrown, so an endless search stops and fails the test.
    out.exceptions(std::ios::badbit);
    EXPECT_NO_THROW(runSearch(o, 1, {{"s0", 0}}, never, out));
    EXPECT_EQ(buffer.str(), depth + depth + "\nNo TRS found within maximum depth.\n\n") << minNumRules << " " << num;
  }
}

TEST(SearchLoop, EachSweepDecidesUnderItsOwnSignature) {
  Options o;
  o.maxDepth = 1;
  // Holds once a unary symbol exists: s0, s1 (0), s2 (1). A decider made for
  // a sweep is not the next sweep's.
  SignatureRecordingFactory f(hasUnarySymbol);
  std::ostringstream out;
  runSearch(o, 4, {{"s0", 0}}, f, out);
  // Three entries for three sweeps: a sweep may cover depths 0 and 1, yet asks for its decider
  // just once.
  EXPECT_EQ(f.signatures,
            (std::vector<RankedSignature>{{{"s0", 0}}, {{"s0", 0}, {"s1", 0}}, {{"s0", 0}, {"s1", 0}, {"s2", 1}}}));
  // A search that starts beyond its depth bound grows the signature first.
  f.signatures.clear();
  Search beyond(o, 1, {{"s0", 0}}, f, o.num, 2, 1, GenState{}, {}, out);
  EXPECT_TRUE(beyond.sweepOver());
  beyond.run();
  // No decider was made for s0 alone, as that sweep was over before it began.
  EXPECT_EQ(f.signatures.front(), (RankedSignature{{"s0", 0}, {"s1", 0}}));
}

// Calls each report with and without history. The bounds of emptyDepths are inclusive: 2 to 4
// writes three blocks and 3 to 2 none, while kMax to kMax must write one and stop without counting
// past the largest value.
TEST(SearchReport, HistoryLinesOnlyWhenAsked) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const RankedSignature sig = {{"a", 0}};
  const System aa = {{F("a"), F("a")}};
  const Candidate result = {aa};
  const std::string used = "Used Signature: [(\"a\",0)]\n";
  const std::string empty = "trss: []\n\n" + used;
  const std::string found = "\nSuccessfully found TRSs:\n    a -> a\n\nUsed Signature: (a, 0)\n";
  struct Case {
    std::string name;
    std::function<void(SearchReporter&, const SearchReporter::Replay&)> report;
    std::string plain, history;
    int replays;  // with the history; none without
  };
  const std::vector<Case> cases = {
      {"found", [&](SearchReporter& r, const auto& replay) { r.found(replay, result, sig); }, found,
       "trs: [[[a -> a]], [[a -> a]]]\n" + found, 1},
      {"not found", [&](SearchReporter& r, const auto& replay) { r.notFound(replay, sig); }, "",
       "trss: [[[a -> a]], [[a -> a]]]\n\n" + used, 1},
      {"empty depths", [&](SearchReporter& r, const auto&) { r.emptyDepths(2, 4, sig); }, "", empty + empty + empty, 0},
      {"no empty depth", [&](SearchReporter& r, const auto&) { r.emptyDepths(3, 2, sig); }, "", "", 0},
      {"the largest depth", [&](SearchReporter& r, const auto&) { r.emptyDepths(kMax, kMax, sig); }, "", empty, 0},
      {"no result", [&](SearchReporter& r, const auto&) { r.noResult(); }, "\nNo TRS found within maximum depth.\n\n",
       "\nNo TRS found within maximum depth.\n\n", 0},
  };
  for (const auto& c : cases)
    for (bool history : {false, true}) {
      std::ostringstream out;
      SearchReporter reporter(out, history);
      int replays = 0;
      // Forming a depth's candidates again is for the history alone.
      c.report(reporter, [&](HistoryListWriter& w) {
        ++replays;
        const System* one[] = {&aa};
        w.add(one);
        w.add(one);
      });
      EXPECT_EQ(out.str(), history ? c.history : c.plain) << c.name << " " << history;
      EXPECT_EQ(replays, history ? c.replays : 0) << c.name << " " << history;
    }
}
