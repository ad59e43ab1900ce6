#include "TA/Subset-inl.hpp"

#include <compare>
#include <functional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConstructionFixtures.hpp"
#include "TA/Reachability-inl.hpp"
#include "TA/Renumber-inl.hpp"

namespace tarn::ta {
namespace {

using namespace fixtures;
using MS = MacroState;
using SP = SubsetPair<StateId>;
using PairTA = TA<std::string, SP>;

SP sp(StateId q, MS m) { return {q, std::move(m)}; }

TEST(CartesianProduct, Vectors) {
  using L = std::vector<std::vector<int>>;
  EXPECT_EQ(cartesianProduct(L{}), (L{{}}));
  EXPECT_EQ(cartesianProduct(L{{1, 2}, {3}, {4, 5}}), (L{{1, 3, 4}, {1, 3, 5}, {2, 3, 4}, {2, 3, 5}}));
  EXPECT_EQ(cartesianProduct(L{{1, 2}, {}}), L{});
}

// Every choice of one index per position in lexicographic order, the first
// position slowest, kept when unfiltered or when some position hits its match.
std::vector<std::vector<std::size_t>> choicesByBruteForce(const std::vector<std::size_t>& sizes,
                                                          const std::vector<std::size_t>& match, bool filter) {
  std::vector<std::vector<std::size_t>> all{{}};
  for (std::size_t size : sizes) {
    std::vector<std::vector<std::size_t>> next;
    for (const auto& prefix : all)
      for (std::size_t j = 0; j < size; ++j) {
        next.push_back(prefix);
        next.back().push_back(j);
      }
    all = std::move(next);
  }
  std::vector<std::vector<std::size_t>> out;
  for (const auto& c : all) {
    bool hit = !filter;
    for (std::size_t i = 0; i < c.size() && !hit; ++i) hit = c[i] == match[i];
    if (hit) out.push_back(c);
  }
  return out;
}

TEST(IndexChoices, VisitsTheFilteredChoicesInOrder) {
  constexpr std::size_t no = subset_detail::noMatch;
  struct Case {
    std::vector<std::size_t> sizes, match;
    bool filter;
  };
  const std::vector<Case> cases = {
      {{}, {}, false},
      {{}, {}, true},
      {{3}, {}, false},
      {{3}, {1}, true},
      {{3}, {no}, true},
      {{2, 0, 2}, {}, false},
      {{2, 3, 2}, {}, false},
      {{2, 3, 2}, {no, no, no}, true},
      {{2, 3, 2}, {no, 2, no}, true},
      {{2, 3, 2}, {1, no, 0}, true},
      {{2, 3, 2}, {0, 1, 1}, true},
      {{1, 1, 1, 1}, {0, no, 0, no}, true},
      {{3, 1, 4, 2}, {2, 0, no, 1}, true},
  };
  for (const auto& c : cases) {
    std::vector<std::vector<std::size_t>> got;
    subset_detail::forEachIndexChoice(c.sizes, c.match, c.filter, [&](const auto& idx) { got.push_back(idx); });
    EXPECT_EQ(got, choicesByBruteForce(c.sizes, c.match, c.filter))
        << ::testing::PrintToString(c.sizes) << " " << ::testing::PrintToString(c.match) << " " << c.filter;
  }
}

// A accepts a and f(a); B accepts a only, through an epsilon transition.
// Names ordered backwards: the constructions follow the order of the type.
struct Backwards {
  std::string v;
  Backwards() = default;
  Backwards(const char* s) : v(s) {}
  Backwards(std::string s) : v(std::move(s)) {}
  friend std::weak_ordering operator<=>(const Backwards& a, const Backwards& b) {
    return std::weak_ordering(b.v <=> a.v);
  }
  friend bool operator==(const Backwards&, const Backwards&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Backwards& x) { return os << x.v; }
};

TA<Backwards, StateId> backwardsSymbols(const IntTA& a) {
  return mapTA([](const std::string& f) { return Backwards(f); }, [](StateId q) { return q; }, a);
}

const IntTA exampleA{{2, 0}, {tr("a", {}, 0), tr("f", {0}, 1)}, {ep(1, 2)}};
const IntTA exampleB{{1}, {tr("a", {}, 0)}, {ep(0, 1)}};

TEST(DifferenceTA, Example) {
  const PairTA d = differenceTA(exampleA, exampleB);
  EXPECT_EQ(d.finals, (std::vector<SP>{sp(2, {})}));
  EXPECT_EQ(d.trans,
            (std::vector<Transition<std::string, SP>>{{"a", {}, sp(0, {0, 1})}, {"f", {sp(0, {0, 1})}, sp(1, {})}}));
  EXPECT_EQ(d.eps, (std::vector<EpsilonTransition<SP>>{{sp(1, {}), sp(2, {})}}));
}

TEST(SubsetExploration, DeliversTheExampleInVisitingOrder) {
  const auto ex = subsetExploration(exampleA, exampleB);
  EXPECT_EQ(ex.start(), (std::vector<SP>{sp(0, {0, 1})}));
  auto seq = util::saturateList(ex.start(), [&](const SP& x, const auto& v) { return ex.successors(x, v); });
  std::vector<SP> order;
  for (const SP& x : seq) order.push_back(x);
  EXPECT_EQ(order, (std::vector<SP>{sp(0, {0, 1}), sp(1, {}), sp(2, {})}));

  // B first: the step of A gives {0} for a, and B's epsilon transition moves
  // the pair from 0 to 1.
  const auto rev = subsetExploration(exampleB, exampleA);
  auto revSeq = util::saturateList(rev.start(), [&](const SP& x, const auto& v) { return rev.successors(x, v); });
  order.clear();
  for (const SP& x : revSeq) order.push_back(x);
  EXPECT_EQ(order, (std::vector<SP>{sp(0, {0}), sp(1, {0})}));
}

// The successor list of a visited pair (p, M) holds, per transition with p
// among its arguments, the choices of visited pairs that hold M at any
// position, in product order; then the epsilon successors, which keep M.
TEST(SubsetExploration, SuccessorsKeepTheChoicesHoldingTheVisitedMacroState) {
  const IntTA a{{}, {tr("g", {0, 1}, 2), tr("h", {1}, 3), tr("g", {0, 1}, 4)}, {ep(0, 5), ep(1, 6), ep(0, 7)}};
  const IntTA b{{}, {tr("g", {5, 5}, 7), tr("g", {6, 5}, 8)}, {}};
  const auto ex = subsetExploration(a, b);
  const std::set<SP> visited{sp(0, {5}), sp(0, {6}), sp(1, {5})};
  EXPECT_EQ(ex.successors(sp(0, {6}), visited), (std::vector<SP>{sp(2, {8}), sp(4, {8}), sp(5, {6}), sp(7, {6})}));
  EXPECT_EQ(ex.successors(sp(1, {5}), visited),
            (std::vector<SP>{sp(2, {7}), sp(2, {8}), sp(3, {}), sp(4, {7}), sp(4, {8}), sp(6, {5})}));
  // A state in no visited pair at some argument position blocks the transition.
  const std::set<SP> only0{sp(0, {5})};
  EXPECT_EQ(ex.successors(sp(0, {5}), only0), (std::vector<SP>{sp(5, {5}), sp(7, {5})}));
}

struct DifferenceCase {
  std::string name;
  IntTA a;
  IntTA b;
  PairTA expected;
};

class DifferenceVectors : public ::testing::TestWithParam<DifferenceCase> {};

TEST_P(DifferenceVectors, BuildsTheReachedPairs) {
  const auto& c = GetParam();
  const PairTA d = differenceTA(c.a, c.b);
  EXPECT_EQ(d.finals, c.expected.finals);
  EXPECT_EQ(d.trans, c.expected.trans);
  EXPECT_EQ(d.eps, c.expected.eps);
}

INSTANTIATE_TEST_SUITE_P(
    DifferenceTA, DifferenceVectors,
    ::testing::Values(
        DifferenceCase{"NoNullaryTransitionInA", {{0}, {tr("f", {0}, 0)}, {ep(0, 1)}}, {{}, {tr("a", {}, 0)}, {}}, {}},
        DifferenceCase{"BWithoutTransitions",
                       {{1}, {tr("a", {}, 0), tr("f", {0}, 1)}, {}},
                       {{0}, {}, {}},
                       {{sp(1, {})}, {{"a", {}, sp(0, {})}, {"f", {sp(0, {})}, sp(1, {})}}, {}}},
        DifferenceCase{"SameAutomaton",
                       {{1}, {tr("a", {}, 0), tr("f", {0}, 1)}, {}},
                       {{1}, {tr("a", {}, 0), tr("f", {0}, 1)}, {}},
                       {{}, {{"a", {}, sp(0, {0})}, {"f", {sp(0, {0})}, sp(1, {1})}}, {}}},
        DifferenceCase{"OtherArityInB",
                       {{1}, {tr("a", {}, 0), tr("f", {0}, 1)}, {}},
                       {{}, {tr("a", {}, 0), tr("f", {0, 0}, 1)}, {}},
                       {{sp(1, {})}, {{"a", {}, sp(0, {0})}, {"f", {sp(0, {0})}, sp(1, {})}}, {}}},
        DifferenceCase{"UnreachedArgumentGivesNoTransition",
                       {{1}, {tr("a", {}, 0), tr("g", {0, 3}, 1)}, {}},
                       {{}, {}, {}},
                       {{}, {{"a", {}, sp(0, {})}}, {}}},
        // A repeated epsilon transition is lifted twice; a repeated transition once.
        DifferenceCase{
            "RepeatsInA",
            {{}, {tr("b", {}, 0), tr("a", {}, 0), tr("a", {}, 0)}, {ep(0, 1), ep(0, 1)}},
            {{}, {tr("a", {}, 5)}, {}},
            {{},
             {{"a", {}, sp(0, {5})}, {"b", {}, sp(0, {})}},
             {{sp(0, {}), sp(1, {})}, {sp(0, {5}), sp(1, {5})}, {sp(0, {}), sp(1, {})}, {sp(0, {5}), sp(1, {5})}}}}),
    [](const auto& info) { return info.param.name; });

TEST(IsSubsetTA, Examples) {
  EXPECT_FALSE(isSubsetTA(exampleA, exampleB));  // f(a)
  EXPECT_TRUE(isSubsetTA(exampleB, exampleA));
  EXPECT_TRUE(isSubsetTA(exampleA, exampleA));
}

TEST(IsSubsetTA, EdgeCases) {
  const IntTA some{{1}, {tr("a", {}, 0), tr("f", {0}, 1)}, {}};
  EXPECT_TRUE(isSubsetTA(IntTA{{}, some.trans, {}}, IntTA{}));          // no finals
  EXPECT_TRUE(isSubsetTA(IntTA{{0}, {tr("f", {0}, 0)}, {}}, IntTA{}));  // nothing delivered
  EXPECT_FALSE(isSubsetTA(some, IntTA{{0}, {}, {}}));                   // B without transitions
  EXPECT_TRUE(isSubsetTA(IntTA{{1}, {tr("a", {}, 0)}, {ep(0, 1)}}, IntTA{{1}, {tr("a", {}, 0)}, {ep(0, 1)}}));
  // B accepts a only through its epsilon transition into a final state.
  EXPECT_TRUE(isSubsetTA(IntTA{{0}, {tr("a", {}, 0)}, {}}, IntTA{{1}, {tr("a", {}, 0)}, {ep(0, 1)}}));
}

// The first automaton may have any state type, ordered as it is: here names
// ordered backwards.
TEST(DifferenceTA, FirstAutomatonOfAnotherStateType) {
  const TA<std::string, Backwards> a{{"y"}, {{"a", {}, "x"}, {"f", {"x"}, "y"}, {"f", {"y"}, "y"}}, {}};
  const IntTA b{{1}, {tr("a", {}, 0), tr("f", {0}, 1)}, {}};
  const auto d = differenceTA(a, b);
  using P = SubsetPair<Backwards>;
  EXPECT_EQ(d.finals, (std::vector<P>{{"y", {}}}));
  EXPECT_EQ(d.trans, (std::vector<Transition<std::string, P>>{{"a", {}, {"x", {0}}},
                                                              {"f", {{"y", {}}}, {"y", {}}},
                                                              {"f", {{"y", {1}}}, {"y", {}}},
                                                              {"f", {{"x", {0}}}, {"y", {1}}}}));
  EXPECT_FALSE(isSubsetTA(a, b));
}

// Against brute force: the difference accepts exactly L(A) minus L(B) on all
// small terms; inclusion agrees with the emptiness of the difference and with
// every counterexample found among the small terms.
// The numbered difference is the difference renumbered by its pair order,
// list for list, under either order of the symbols and with epsilon transitions on
// either side.
TEST(DifferenceTANumbered, IsTheRenumberedDifference) {
  std::mt19937 rng(29);
  const testing::Alphabet sig{{"a", 0}, {"b", 0}, {"f", 1}, {"g", 2}};
  for (int round = 0; round < 150; ++round) {
    IntTA a = testing::randomTA(rng, sig, 3 + round % 4, 4 + round % 9, round % 3);
    if (round % 5 == 0) a.trans.push_back(a.trans.front());
    const IntTA b = testing::randomTA(rng, sig, 4, 3 + round % 8, round % 2);
    SCOPED_TRACE(round);
    const auto want = renumberStates(differenceTA(a, b));
    const auto got = differenceTANumbered(a, b);
    EXPECT_EQ(got.finals, want.finals);
    EXPECT_EQ(got.trans, want.trans);
    EXPECT_EQ(got.eps, want.eps);
    const auto ra = backwardsSymbols(a), rb = backwardsSymbols(b);
    const auto wantRev = renumberStates(differenceTA(ra, rb));
    const auto gotRev = differenceTANumbered(ra, rb);
    EXPECT_EQ(gotRev.finals, wantRev.finals);
    EXPECT_EQ(gotRev.trans, wantRev.trans);
    EXPECT_EQ(gotRev.eps, wantRev.eps);
  }
}

TEST(DifferenceTA, RandomAutomataAgainstBruteForce) {
  std::mt19937 rng(3);
  const testing::Alphabet sig{{"a", 0}, {"b", 0}, {"f", 1}, {"g", 2}};
  const auto terms = testing::termsUpTo(sig, 2);
  int nonEmpty = 0, included = 0;
  for (int round = 0; round < 150; ++round) {
    IntTA a = testing::randomTA(rng, sig, 4, 7, round % 3);
    if (round % 5 == 0) a.trans.push_back(a.trans.front());  // a repeated transition
    const IntTA b = testing::randomTA(rng, sig, 4, 8, round % 2);
    const PairTA d = differenceTA(a, b);
    // The transitions are canonical: strictly ascending, so free of duplicates.
    for (std::size_t i = 1; i < d.trans.size(); ++i) ASSERT_TRUE(d.trans[i - 1] < d.trans[i]) << round;
    bool counterexample = false;
    for (const auto& t : terms) {
      const bool expected = testing::accepts(a, t) && !testing::accepts(b, t);
      ASSERT_EQ(testing::accepts(d, t), expected) << "round " << round;
      counterexample = counterexample || expected;
    }
    const bool sub = isSubsetTA(a, b);
    EXPECT_EQ(sub, isEmptyTA(d)) << "round " << round;
    if (counterexample) {
      EXPECT_FALSE(sub) << "round " << round;
    }
    nonEmpty += counterexample;
    included += sub;
    // The renumbered difference is what the compilers keep.
    const auto r = renumberStates(d);
    for (const auto& t : terms) ASSERT_EQ(testing::accepts(r, t), testing::accepts(d, t));
  }
  EXPECT_GT(nonEmpty, 20);
  EXPECT_GT(included, 20);
}

// A second automaton with many transitions per symbol: the steps of its large
// groups are kept and reused (SubsetExploration::stepAt), and every target
// is still the step of its arguments' macro states.
TEST(DifferenceTA, LargeGroupsStepAsDefined) {
  std::mt19937 rng(36);
  const testing::Alphabet sig{{"a", 0}, {"b", 0}, {"f", 1}, {"g", 2}};
  const auto terms = testing::termsUpTo(sig, 2);
  int nonEmpty = 0, included = 0;
  for (int round = 0; round < 60; ++round) {
    const IntTA a = testing::randomTA(rng, sig, 5, 6 + round % 10, round % 3);
    // Few transitions lead to the one final state, so that some terms miss it.
    IntTA b = testing::randomTA(rng, sig, 12, 130 + 5 * round, round % 2);
    b.finals = {0};
    for (auto& t : b.trans)
      if (t.target == 0 && rng() % 6 != 0) t.target = 1 + static_cast<StateId>(rng() % 11);
    SCOPED_TRACE(round);
    const PairTA d = differenceTA(a, b);
    const auto step = subsetStates(b);
    for (const auto& t : d.trans) {
      std::vector<MS> args;
      for (const auto& x : t.args) args.push_back(x.second);
      ASSERT_EQ(t.target.second, step(t.symbol, args));
    }
    bool counterexample = false;
    for (const auto& t : terms) counterexample = counterexample || (testing::accepts(a, t) && !testing::accepts(b, t));
    const bool sub = isSubsetTA(a, b);
    EXPECT_EQ(sub, isEmptyTA(d));
    if (counterexample) {
      EXPECT_FALSE(sub);
    }
    const auto numbered = differenceTANumbered(a, b);
    EXPECT_EQ(numbered.trans, renumberStates(d).trans);
    nonEmpty += !isEmptyTA(d);
    included += sub;
  }
  EXPECT_GT(nonEmpty, 10);
  EXPECT_GT(included, 10);
}

}  // namespace
}  // namespace tarn::ta
