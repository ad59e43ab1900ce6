// The program's deciders: what they answer, and that they stand on their own.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "FormulaLanguage/Parse.hpp"
#include "Satisfiability.hpp"
#include "Support/FatalText.hpp"

using namespace tarn::app;

namespace {

Term F(const std::string& f, std::vector<Term> as = {}) { return Term::Fun(f, std::move(as)); }

tarn::formula::Formula parsed(const std::string& text) {
  auto p = tarn::formula::parseFormula(tarn::util::freshConstantCount, {0, 1}, text);
  EXPECT_TRUE(std::holds_alternative<tarn::formula::Formula>(p)) << text;
  return std::get<tarn::formula::Formula>(p);
}

// Runs body(t) for t = 0, ..., n - 1 on n threads that start at once (each
// waits until all are running), and joins them.
template <class Body>
void startTogether(int n, const Body& body) {
  std::atomic<int> waiting{n};
  std::vector<std::thread> threads;
  for (int t = 0; t < n; ++t)
    threads.emplace_back([&, t] {
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      body(t);
    });
  for (auto& th : threads) th.join();
}

}  // namespace

// A helper can still be deciding a candidate that the walk has abandoned when
// the run unwinds past the factory (a stop, or the first system found): its
// decider keeps the formula and the fixed systems. The sanitizer build sees
// any read of the factory's memory.
TEST(CandidateDeciders, OutliveTheirFactory) {
  const tarn::util::RankedSignature sig = {{"a", 0}, {"b", 0}, {"c", 0}};
  const System fixed = {{F("a"), F("c")}};
  const CandidateRef toB = {std::make_shared<const System>(System{{F("a"), F("b")}})};
  const CandidateRef none = {std::make_shared<const System>()};
  struct Row {
    std::string formula;
    CandidateRef candidate;
    bool holds;
  };
  for (const Row& row : {Row{"[0] CR", toB, true}, Row{"[0,1] CR", toB, false}, Row{"[0,1] CR", none, true},
                         Row{"COM([0],[1])", toB, false}, Row{"COM([0],[1])", none, true}}) {
    auto factory = makeDeciderFactory(parsed(row.formula), {fixed});
    const auto decider = factory->forSignature(sig);
    factory.reset();
    EXPECT_EQ(decider->decide(row.candidate), row.holds) << row.formula;
  }
  // The stop for a system beyond the last, made before the decision is.
  auto factory = makeDeciderFactory(parsed("[1] CR"), {});
  const auto decider = factory->forSignature(sig);
  factory.reset();
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(tarn::support::fatalText([&] { decider->decide(toB); }),
              "TRS index 1 out of bounds (0..<1)\nCallStack (from HasCallStack):\n  error, called at "
              "src/Formula/Automata:74:39 in tarnlib-1.1-inplace:Formula.Automata");
}

// The decision of a working signature is made at its first candidate, by
// one of the threads that decide at once; a stop leaves it unmade. Threads
// that meet it together each get the stop, round after round, and none of
// them waits for ever for a decision that another one failed to make.
TEST(CandidateDeciders, EveryThreadThatMeetsAStopGetsIt) {
  const tarn::util::RankedSignature sig = {{"c0", 0}};
  const std::string stop =
      "TRS index 5 out of bounds (0..<2)\nCallStack (from HasCallStack):\n  error, called at "
      "src/Formula/Automata:74:39 in tarnlib-1.1-inplace:Formula.Automata";
  const CandidateRef pair = {std::make_shared<const System>(), std::make_shared<const System>()};
  const auto factory = makeDeciderFactory(parsed("[5] CR"), {});
  constexpr int kThreads = 8;
  for (int round = 0; round < 20; ++round) {
    const auto decider = factory->forSignature(sig);
    std::vector<std::string> got(kThreads);
    startTogether(kThreads, [&](int t) {
      // Twice: the second call finds the decision still unmade.
      got[t] = tarn::support::fatalText([&] { decider->decide(pair); });
      if (tarn::support::fatalText([&] { decider->decide(pair); }) != got[t]) got[t] = "another stop";
    });
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(got[t], stop) << "round " << round << ", thread " << t;
  }
}

// Threads that make the first decisions at once get the answers that one
// thread gets, with the fixed systems unpacked once for all signatures.
TEST(CandidateDeciders, ConcurrentFirstDecisionsGiveTheSequentialAnswers) {
  const tarn::util::RankedSignature sig = {{"a", 0}, {"b", 0}, {"c", 0}};
  const System fixed = {{F("a"), F("c")}};
  const std::vector<CandidateRef> candidates = {
      {std::make_shared<const System>(System{{F("a"), F("b")}})},
      {std::make_shared<const System>(System{{F("c"), F("b")}})},
      {std::make_shared<const System>()},
      {std::make_shared<const System>(System{{F("b"), F("a")}, {F("c"), F("a")}})},
  };
  std::vector<char> want;
  {
    const auto factory = makeDeciderFactory(parsed("[0,1] CR"), {fixed});
    const auto decider = factory->forSignature(sig);
    for (const auto& c : candidates) want.push_back(decider->decide(c));
  }
  EXPECT_EQ(want, (std::vector<char>{false, true, true, true}));
  constexpr int kThreads = 8;
  for (int round = 0; round < 10; ++round) {
    const auto factory = makeDeciderFactory(parsed("[0,1] CR"), {fixed});
    // Two signatures' deciders share the fixed systems, unpacked at the first decision of either.
    const auto first = factory->forSignature(sig);
    const auto second = factory->forSignature(sig);
    std::vector<std::vector<char>> got(kThreads, std::vector<char>(candidates.size()));
    startTogether(kThreads, [&](int t) {
      const auto& decider = t % 2 ? first : second;
      for (std::size_t i = 0; i < candidates.size(); ++i) {
        const std::size_t k = (i + static_cast<std::size_t>(t)) % candidates.size();
        got[t][k] = decider->decide(candidates[k]);
      }
    });
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(got[t], want) << "round " << round << ", thread " << t;
  }
}
