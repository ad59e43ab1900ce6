/*
 * Checks the subset construction in two layers: one step, which maps a symbol and a list of macro
 * states to the macro state of the targets, and the determinised automaton built over such macro
 * states. Tables and small automata fix exact results. Random automata are held against the
 * definition, which the tests work out with plain loops, or against the states and terms of the
 * input automaton. Macro states are compared as lists, so their ascending order without repeats is
 * part of what is checked. Random draws have fixed seeds, so a failing round comes back on the
 * next run.
 */
#include "TA/Det-inl.hpp"

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ConstructionFixtures.hpp"

namespace tarn::ta {
namespace {

using namespace fixtures;
using MS = MacroState;

// One row of the step table. args holds one macro state for each argument position, so its length
// is also the arity looked up. expected is compared as a list and must be written in ascending
// order, closed under epsilon and without repeats.
struct StepCase {
  std::string name;
  IntTA automaton;
  std::string symbol;
  std::vector<MS> args;
  MS expected;
};

class SubsetStepVectors : public ::testing::TestWithParam<StepCase> {};

TEST_P(SubsetStepVectors, GivesTheClosedTargets) {
  const auto& c = GetParam();
  const auto step = subsetStates(c.automaton);
  EXPECT_EQ(step(c.symbol, c.args), c.expected);
}

// f occurs with one and with two arguments, so a lookup by name alone would mix the targets 3 and
// 4. There are no final states, as the step is asked for targets alone.
const IntTA twoArities{{}, {tr("f", {1}, 3), tr("f", {1, 2}, 4), tr("a", {}, 1), tr("a", {}, 2)}, {}};

// In BinaryGroupOnly f(1, 2) fires because 1 lies in {1} and 2 in {1, 2}, giving {4};
// MissingArgument fails because the second set {1} lacks 2. ArgumentsNotClosed fixes a
// precondition: with epsilon 1 to 2 and f(2) to 3, the argument {1} gives nothing. The step closes
// its targets but not its arguments, so a caller has to pass closed macro states.
INSTANTIATE_TEST_SUITE_P(
    SubsetStates, SubsetStepVectors,
    ::testing::Values(
        StepCase{"NoTransitions", {}, "a", {}, {}}, StepCase{"NoTransitionsUnary", {}, "f", {{1}}, {}},
        StepCase{"UnaryGroupOnly", twoArities, "f", {{1, 2}}, {3}},
        StepCase{"BinaryGroupOnly", twoArities, "f", {{1}, {1, 2}}, {4}},
        StepCase{"ArityWithoutTransitions", twoArities, "f", {{1}, {2}, {3}}, {}},
        StepCase{"MissingArgument", twoArities, "f", {{1}, {1}}, {}},
        StepCase{"EmptyMacroArgument", twoArities, "f", {{}, {1, 2}}, {}},
        StepCase{"NullaryTargetsSorted", {{}, {tr("a", {}, 2), tr("a", {}, 1), tr("a", {}, 2)}, {}}, "a", {}, {1, 2}},
        StepCase{"EpsilonChain", {{}, {tr("a", {}, 1)}, {ep(1, 2), ep(2, 3)}}, "a", {}, {1, 2, 3}},
        StepCase{"EpsilonOnlyForwards", {{}, {tr("a", {}, 1)}, {ep(0, 1)}}, "a", {}, {1}},
        StepCase{"EpsilonCycle", {{}, {tr("a", {}, 1)}, {ep(1, 2), ep(2, 1)}}, "a", {}, {1, 2}},
        StepCase{"TwoTransitionsOneTarget", {{}, {tr("f", {1}, 3), tr("f", {2}, 3)}, {}}, "f", {{1, 2}}, {3}},
        StepCase{"ArgumentsNotClosed", {{}, {tr("f", {2}, 3)}, {ep(1, 2)}}, "f", {{1}}, {}},
        StepCase{"UnknownSymbol", twoArities, "z", {}, {}}),
    [](const auto& info) { return info.param.name; });

// The step indexes the transitions by (symbol, arity) whatever order they
// come in.
TEST(SubsetStates, TransitionsInAnyOrderFindTheSameGroups) {
  // Reversed, the list has a to 2 before a to 1 and the binary f before the unary one. The result
  // for a must still be {1, 2} in ascending order.
  IntTA reversed = twoArities;
  std::reverse(reversed.trans.begin(), reversed.trans.end());
  const auto step = subsetStates(reversed);
  EXPECT_EQ(step("f", {{1, 2}}), (MS{3}));
  EXPECT_EQ(step("a", {}), (MS{1, 2}));
  EXPECT_EQ(step("g", {}), MS{});
}

// The step against its definition on random automata whose macro states
// differ in size from position to position, so that every argument position
// serves as the one the step starts from; with small non-negative states and
// with others.
TEST(SubsetStates, RandomStepsMatchTheDefinition) {
  std::mt19937 rng(5);
  const testing::Alphabet sig{{"a", 0}, {"f", 1}, {"g", 2}, {"h", 3}};
  std::bernoulli_distribution coin(0.5);
  for (int round = 0; round < 40; ++round) {
    // Between 3 and 11 states, so the macro states stay small while their number range is moved by
    // the shift below.
    const int nStates = 3 + round % 9;
    // Every third automaton has negative states, every fifth one a large one.
    const StateId shift = round % 3 == 0 ? -5 : round % 5 == 0 ? (StateId{1} << 20) : 0;
    // The shift is applied to the finished automaton, so the macro states built below must add the
    // same shift. Rounds divisible by both 3 and 5 get -5, since that test comes first.
    const IntTA a = mapTA([](const std::string& f) { return f; }, [&](StateId q) { return q + shift; },
                          testing::randomTA(rng, sig, nStates, 6 + 2 * round, round % 4));
    const auto step = subsetStates(a);
    for (int probe = 0; probe < 30; ++probe) {
      for (const auto& [f, n] : sig) {
        std::vector<MS> args(static_cast<std::size_t>(n));
        // States are pushed in ascending order, so a macro state comes out sorted without a
        // sorting step. It may also be empty, and then no transition with arguments can fire.
        for (auto& m : args)
          for (int q = 0; q < nStates; ++q)
            if (coin(rng)) m.push_back(q + shift);
        // The definition spelled out: a transition contributes its target when each of its
        // argument states lies in the macro state at the same position. A nullary transition has
        // no position to fail, so it fires at once.
        std::set<StateId> want;
        for (const auto& t : a.trans) {
          if (t.symbol != f || t.args.size() != args.size()) continue;
          bool all = true;
          for (std::size_t i = 0; i < args.size(); ++i) all = all && macroContains(args[i], t.args[i]);
          if (all) want.insert(t.target);
        }
        // Closes the targets under epsilon by whole passes until one adds nothing. insert reports
        // true just for a new state, so a cycle such as 1 to 2 to 1 ends.
        for (bool grew = true; grew;) {
          grew = false;
          for (const auto& e : a.eps)
            if (want.count(e.source) && want.insert(e.target).second) grew = true;
        }
        ASSERT_EQ(step(f, args), MS(want.begin(), want.end())) << round << " " << f;
      }
    }
  }
}

// A step built for some shapes alone gives what the whole step gives for
// them and knows no other shape; over transition lists in shape order and out
// of it, with symbols of two arities.
TEST(SubsetStates, StepOfSomeShapesAgreesWithTheWholeStep) {
  std::mt19937 rng(17);
  const testing::Alphabet sig{{"a", 0}, {"b", 0}, {"f", 1}, {"f", 2}, {"g", 2}, {"h", 1}};
  std::bernoulli_distribution coin(0.5);
  // The symbol z and pairs such as a with two arguments have no transitions, so the wanted shapes
  // may include some that the automaton lacks.
  const std::vector<std::string> names{"a", "b", "f", "g", "h", "z"};
  for (int round = 0; round < 60; ++round) {
    const int nStates = 3 + round % 7;
    IntTA a = testing::randomTA(rng, sig, nStates, 8 + 3 * round, round % 3);
    if (round % 2 == 0) util::sortUnique(a.trans);
    std::vector<std::pair<std::string, std::size_t>> wanted;
    for (const auto& f : names)
      for (std::size_t n = 0; n < 3; ++n)
        if (coin(rng)) wanted.emplace_back(f, n);
    std::vector<std::pair<const std::string*, std::size_t>> shapes;
    // The shapes point at the strings inside wanted. It must be complete before this loop and stay
    // unchanged while they are in use, as growing it could move the strings.
    for (const auto& [f, n] : wanted) shapes.emplace_back(&f, n);
    const SubsetStep<std::string> whole(a), some(a, shapes);
    for (const auto& f : names)
      for (std::size_t n = 0; n < 3; ++n) {
        const bool listed = std::find(wanted.begin(), wanted.end(), std::make_pair(f, n)) != wanted.end();
        // A listed shape without transitions has no group in either step, so being listed is not
        // enough for a group to exist.
        ASSERT_EQ(some.group(f, n) != nullptr, listed && whole.group(f, n) != nullptr) << round << " " << f << n;
        if (!listed) continue;
        for (int probe = 0; probe < 10; ++probe) {
          std::vector<MS> args(n);
          for (auto& m : args)
            for (int q = 0; q < nStates; ++q)
              if (coin(rng)) m.push_back(q);
          ASSERT_EQ(some(f, args), whole(f, args)) << round << " " << f << n;
        }
      }
  }
}

// One shared state makes a macro state final: {0, 7} meets the finals {4, 7} in 7. The empty macro
// state shares none and is not final.
TEST(SubsetStates, IsFinalMacroState) {
  const IntTA a{{4, 7}, {}, {}};
  EXPECT_TRUE(isFinalMacroState(a, {0, 7}));
  EXPECT_FALSE(isFinalMacroState(a, {0, 5}));
  EXPECT_FALSE(isFinalMacroState(a, {}));
  EXPECT_FALSE(isFinalMacroState(IntTA{}, {1}));
}

// Macro states are built up from the constants, so without one neither f nor the epsilon
// transition has a state to start from, and the final state 1 is not carried over.
TEST(Determinize, WithoutNullaryTransitionsIsEmpty) {
  const auto d = determinize(IntTA{{1}, {tr("f", {0}, 1)}, {ep(0, 1)}});
  EXPECT_TRUE(d.finals.empty());
  EXPECT_TRUE(d.trans.empty());
  EXPECT_TRUE(d.eps.empty());
}

// a gives {1, 2} and b gives {2}; f then takes the first to {3, 4} and the second to {4}. Of these
// just {3, 4} holds the final state 3. Steps with an empty result leave no transition.
TEST(Determinize, ReachableMacroStates) {
  const IntTA a{{3}, {tr("a", {}, 1), tr("a", {}, 2), tr("b", {}, 2), tr("f", {1}, 3), tr("f", {2}, 4)}, {}};
  const auto d = determinize(a);
  using T = Transition<std::string, MS>;
  EXPECT_EQ(d.trans, (std::vector<T>{{"a", {}, {1, 2}}, {"b", {}, {2}}, {"f", {{1, 2}}, {3, 4}}, {"f", {{2}}, {4}}}));
  EXPECT_EQ(d.finals, (std::vector<MS>{{3, 4}}));
  EXPECT_TRUE(d.eps.empty());
}

// The state {1} has to fill both positions of g, yet the combination may be listed once only.
TEST(Determinize, ExpandedStateAtSeveralPositions) {
  const auto d = determinize(IntTA{{}, {tr("a", {}, 1), tr("g", {1, 1}, 2)}, {}});
  using T = Transition<std::string, MS>;
  EXPECT_EQ(d.trans, (std::vector<T>{{"a", {}, {1}}, {"g", {{1}, {1}}, {2}}}));
}

// The epsilon transition is absorbed into {1, 5}, which is final through 5 although a itself leads
// to 1.
TEST(Determinize, EpsilonsCloseTargetsAndFinals) {
  const auto d = determinize(IntTA{{5}, {tr("a", {}, 1)}, {ep(1, 5)}});
  using T = Transition<std::string, MS>;
  EXPECT_EQ(d.trans, (std::vector<T>{{"a", {}, {1, 5}}}));
  EXPECT_EQ(d.finals, (std::vector<MS>{{1, 5}}));
}

TEST(Determinize, SameSymbolAndArgumentsGiveOneTransition) {
  const auto d = determinize(IntTA{{}, {tr("a", {}, 1), tr("f", {1}, 2), tr("f", {1}, 3)}, {}});
  using T = Transition<std::string, MS>;
  EXPECT_EQ(d.trans, (std::vector<T>{{"a", {}, {1}}, {"f", {{1}}, {2, 3}}}));
}

// Determinisation keeps the language, and every term reaches exactly the
// macro state of all the states in which the input accepts it.
TEST(Determinize, RandomAutomataKeepTheirLanguage) {
  std::mt19937 rng(11);
  const testing::Alphabet sig{{"a", 0}, {"b", 0}, {"f", 1}, {"g", 2}};
  const auto terms = testing::termsUpTo(sig, 2);
  for (int round = 0; round < 60; ++round) {
    const IntTA a = testing::randomTA(rng, sig, 4, 8, 2);
    const auto d = determinize(a);
    std::set<std::pair<std::string, std::vector<MS>>> lhs;
    // A failed insert means that a second transition has the same symbol and arguments.
    for (const auto& t : d.trans) EXPECT_TRUE(lhs.insert({t.symbol, t.args}).second) << "not deterministic";
    for (const auto& t : terms) {
      const auto qs = testing::reachedStates(a, t);
      const auto ds = testing::reachedStates(d, t);
      // A term that reaches no state of the input reaches none here either: the result is not
      // completed with an empty macro state.
      if (qs.empty()) {
        EXPECT_TRUE(ds.empty());
      } else {
        EXPECT_EQ(ds, (std::set<MS>{MS(qs.begin(), qs.end())}));
      }
      ASSERT_EQ(testing::accepts(d, t), testing::accepts(a, t)) << round;
    }
  }
}

}  // namespace
}  // namespace tarn::ta
