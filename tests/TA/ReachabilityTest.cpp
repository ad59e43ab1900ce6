/*
 * Runs small hand-written automata through the state searches and the operations built on them:
 * reachability from the finals down, productivity from the constants up, emptiness, restriction,
 * trimming, epsilon removal and the states on or above a loop. An automaton is written as finals,
 * transitions, epsilon transitions, so {"f", {0, 1}, 2} reads f[0,1] -> 2 and the epsilon pair {0,
 * 1} reads 0 -> 1. Most tests loop over a table of named cases, and the name appears in the
 * failure message. Results are compared as lists, so their order counts as well as their content.
 */
#include "TA/Reachability-inl.hpp"

#include <gtest/gtest.h>

#include <string>

#include "TA/Print.hpp"

using namespace tarn::ta;

namespace {

using A = TA<std::string, StateId>;
using Tr = Transition<std::string, StateId>;
using Ep = EpsilonTransition<StateId>;
using States = std::vector<StateId>;

// Copies the elements in the set's own iteration order, so the expected lists, written ascending,
// also check that order.
template <class Set>
States list(const Set& s) {
  return States(s.begin(), s.end());
}

// A reached target leads to its arguments, and the target of an epsilon transition leads to its
// source. With final 0, the pair {1, 0} therefore adds 1 while {0, 1} adds nothing. A final state
// counts as reached even if no transition mentions it.
TEST(ReachableStates, RunTopDownAndAgainstEpsilonTransitions) {
  struct Case {
    const char* name;
    A a;
    States reachable;
  };
  const Case cases[] = {
      {"no finals", A{{}, {{"a", {}, 0}}, {}}, {}},
      {"eps away from the final", A{{0}, {}, {{0, 1}}}, {0}},
      {"eps into the final", A{{0}, {}, {{1, 0}}}, {0, 1}},
      {"eps then transition", A{{1}, {{"a", {}, 0}}, {{0, 1}}}, {0, 1}},
      {"arguments", A{{2}, {{"f", {0, 1}, 2}, {"g", {3}, 4}}, {}}, {0, 1, 2}},
  };
  for (const auto& c : cases) EXPECT_EQ(list(reachableStates(c.a)), c.reachable) << c.name;
}

// The search starts from the given list and not from the finals: from 4, g[3] -> 4 adds 3, and the
// final state 2 plays no part.
TEST(ReachableStates, StartListForm) {
  const A a{{2}, {{"f", {0, 1}, 2}, {"g", {3}, 4}}, {}};
  EXPECT_EQ(list(reachableStates(States{4}, a.trans, a.eps)), (States{3, 4}));
  EXPECT_EQ(list(reachableStates(States{}, a.trans, a.eps)), States{});
}

// A target becomes productive once all its arguments are, and epsilon transitions carry this from
// source to target. In "deep chain" the rules stand in an unhelpful order: one pass down the list
// finds only 0 and 1, so the search must go on until nothing new turns up.
TEST(ProductiveStates, AcceptAtLeastOneTerm) {
  struct Case {
    const char* name;
    A a;
    States productive;
  };
  const Case cases[] = {
      {"constant", A{{0}, {{"a", {}, 0}}, {}}, {0}},
      {"loop only", A{{0}, {{"f", {0}, 0}}, {}}, {}},
      {"along eps", A{{1}, {{"a", {}, 0}}, {{0, 1}}}, {0, 1}},
      {"against eps", A{{1}, {{"a", {}, 0}}, {{1, 0}}}, {0}},
      // 1 is found after 0 and after 0's visit: the argument test must see both.
      {"two arguments", A{{}, {{"f", {0, 1}, 2}, {"a", {}, 0}, {"b", {}, 1}}, {}}, {0, 1, 2}},
      {"arguments found the other way round", A{{}, {{"f", {0, 1}, 2}, {"b", {}, 1}, {"a", {}, 0}}, {}}, {0, 1, 2}},
      {"one argument missing", A{{}, {{"f", {0, 1}, 2}, {"a", {}, 0}}, {}}, {0}},
      {"repeated argument", A{{}, {{"f", {0, 0}, 1}, {"a", {}, 0}}, {}}, {0, 1}},
      {"deep chain", A{{}, {{"a", {}, 0}, {"f", {2}, 3}, {"f", {1}, 2}, {"f", {0}, 1}}, {}}, {0, 1, 2, 3}},
  };
  for (const auto& c : cases) EXPECT_EQ(list(productiveStates(c.a)), c.productive) << c.name;
}

// One productive final state is enough: in the last case nothing leads to 5, but f(a) reaches 2.
TEST(IsEmptyTA, AnswersFromProductiveFinals) {
  struct Case {
    const char* name;
    A a;
    bool empty;
  };
  const Case cases[] = {
      {"no finals", A{{}, {{"a", {}, 0}}, {}}, true},
      {"constant", A{{0}, {{"a", {}, 0}}, {}}, false},
      {"loop only", A{{0}, {{"f", {0}, 0}}, {}}, true},
      {"final reached by eps", A{{1}, {{"a", {}, 0}}, {{0, 1}}}, false},
      {"eps the wrong way", A{{1}, {{"a", {}, 0}}, {{1, 0}}}, true},
      {"second final productive", A{{5, 2}, {{"a", {}, 0}, {"f", {0}, 2}}, {}}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(isEmptyTA(c.a), c.empty) << c.name;
}

TEST(RestrictStates, FiltersEachListInOrder) {
  const A a{{2, 2, 0}, {{"f", {0, 1}, 2}, {"a", {}, 0}, {"g", {1}, 2}}, {{0, 2}, {1, 0}}};
  expectLists(restrictStates(a, stateSet(a)), a);
  expectLists(restrictStates(a, tarn::util::OrderedSet<StateId>{}), A{});
  // A transition stays only if its target and all its arguments are in the set, and an epsilon
  // transition only if both ends are. Here 1 is left out, which removes the f and g transitions
  // and 1 -> 0, while the repeated final 2 stays repeated.
  expectLists(restrictStates(a, tarn::util::OrderedSet<StateId>{0, 2}), A{{2, 2, 0}, {{"a", {}, 0}}, {{0, 2}}});
}

// The order of the two steps shows in the fourth case. Taking reachable states first would keep 0,
// 1 and 2, and dropping the unproductive 1 and 2 afterwards would leave a -> 0 behind, although no
// final state remains.
TEST(TrimTA, KeepsProductiveThenReachable) {
  struct Case {
    const char* name;
    A a, trimmed;
  };
  const Case cases[] = {
      {"no finals", A{{}, {{"a", {}, 0}}, {{0, 1}}}, A{}},
      {"loop only", A{{0}, {{"f", {0}, 0}}, {}}, A{}},
      {"unproductive and unreachable parts", A{{2}, {{"a", {}, 0}, {"f", {0}, 2}, {"g", {1}, 2}, {"b", {}, 3}}, {}},
       A{{2}, {{"a", {}, 0}, {"f", {0}, 2}}, {}}},
      // 0 is productive but reachable only through the unproductive 2.
      {"reachable only through an unproductive state", A{{2}, {{"f", {0, 1}, 2}, {"a", {}, 0}, {"g", {1}, 1}}, {}},
       A{}},
      {"epsilon kept", A{{1, 1}, {{"a", {}, 0}, {"b", {}, 2}}, {{0, 1}, {2, 3}}}, A{{1, 1}, {{"a", {}, 0}}, {{0, 1}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectLists(trimTA(c.a), c.trimmed);
  }
  // State 3 is productive through b, so its absence from the trimmed result is due to reachability
  // alone. The index 2 picks the third case; inserting a case before it shifts the index.
  EXPECT_EQ(list(productiveStates(cases[2].a)), (States{0, 2, 3}));
}

// Epsilon steps are followed transitively: in "chain", f[3] -> 0 with 0 -> 1 -> 2 yields targets
// 0, 1 and 2. Only targets are multiplied; arguments and finals stay as they are. The resulting
// transitions are sorted and free of duplicates, even when there was no epsilon transition to
// remove.
TEST(RemoveEpsilons, CopiesTransitionsToEpsilonSuccessorsOfTheirTargets) {
  struct Case {
    const char* name;
    A a, result;
  };
  const Case cases[] = {
      {"no eps: sorted and deduplicated", A{{1, 1, 0}, {{"f", {0}, 1}, {"a", {}, 0}, {"f", {0}, 1}}, {}},
       A{{1, 1, 0}, {{"a", {}, 0}, {"f", {0}, 1}}, {}}},
      {"constant", A{{1}, {{"a", {}, 0}}, {{0, 1}}}, A{{1}, {{"a", {}, 0}, {"a", {}, 1}}, {}}},
      {"chain", A{{}, {{"f", {3}, 0}}, {{0, 1}, {1, 2}}}, A{{}, {{"f", {3}, 0}, {"f", {3}, 1}, {"f", {3}, 2}}, {}}},
      {"eps into the target only", A{{}, {{"a", {}, 0}}, {{1, 0}}}, A{{}, {{"a", {}, 0}}, {}}},
      {"cycle", A{{}, {{"a", {}, 0}}, {{0, 1}, {1, 0}}}, A{{}, {{"a", {}, 0}, {"a", {}, 1}}, {}}},
      {"arguments untouched", A{{}, {{"f", {0}, 2}}, {{0, 1}}}, A{{}, {{"f", {0}, 2}}, {}}},
      {"eps without transitions", A{{3}, {}, {{0, 1}, {1, 2}}}, A{{3}, {}, {}}},
      {"copies merge", A{{}, {{"a", {}, 1}, {"a", {}, 0}}, {{0, 1}}}, A{{}, {{"a", {}, 0}, {"a", {}, 1}}, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectLists(removeEpsilons(c.a), c.result);
  }
}

// A loop needs at least one transition with an argument, so a cycle of epsilon transitions alone
// gives nothing, though epsilon steps may close a loop or lead upwards from it. Neither finals nor
// productivity matter: f[1,2] -> 1 puts 1 in the result even though no term reaches 2. States that
// only feed a loop, like 5 in the two-step case, stay out.
TEST(TranclStateSet, StatesOnOrAboveALoop) {
  struct Case {
    const char* name;
    A a;
    States result;
  };
  const Case cases[] = {
      {"no transitions", A{{}, {}, {{0, 1}, {1, 0}}}, {}},
      {"nullary only", A{{}, {{"a", {}, 0}, {"b", {}, 1}}, {{0, 1}, {1, 0}}}, {}},
      {"self loop", A{{}, {{"f", {1}, 1}, {"a", {}, 0}}, {}}, {1}},
      {"self loop and above", A{{}, {{"f", {1}, 1}, {"g", {1}, 2}}, {}}, {1, 2}},
      {"loop closed by eps", A{{}, {{"f", {0}, 1}}, {{1, 0}}}, {0, 1}},
      {"two-step loop, state below", A{{}, {{"f", {0, 5}, 1}, {"g", {1}, 0}}, {}}, {0, 1}},
      {"unproductive side argument", A{{}, {{"f", {1, 2}, 1}}, {}}, {1}},
      {"finals ignored", A{{0, 1, 2}, {{"f", {1, 2}, 1}}, {}}, {1}},
      {"above through eps", A{{}, {{"f", {1}, 1}, {"g", {1}, 2}}, {{2, 3}}}, {1, 2, 3}},
  };
  for (const auto& c : cases) EXPECT_EQ(list(tranclStateSet(c.a)), c.result) << c.name;
}

}  // namespace
