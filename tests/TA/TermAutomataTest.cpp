/*
 * Checks the automata built from terms over a sorted signature, along with the sort annotation of
 * terms and the small helper automata. Terms are written with the short builders below, and the
 * expected transitions are compared list for list, so order and repetition count. termTA marks its
 * root with the empty state, while subtermTA uses the annotated term itself; many expectations
 * differ only in that. The last test swaps fixed lists for random terms and compares acceptance
 * with matching.
 */
#include "TA/Term-inl.hpp"

#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConstructionFixtures.hpp"
#include "TA/Renumber-inl.hpp"
#include "Util/Error.hpp"
#include "Util/StackThreads.hpp"

namespace tarn::ta {
namespace {

using namespace fixtures;
using Sig = util::SortedSignature<std::string, std::string>;
using A = AnnotatedTerm<std::string, std::string>;
using St = TermState<std::string, std::string>;
using T = util::STerm;

T v(const std::string& x) { return T::Var(x); }
T f(const std::string& g, std::vector<T> args = {}) { return T::Fun(g, std::move(args)); }
A av(const std::string& s) { return A::Var(s); }
A af(const std::string& g, std::vector<A> args = {}) { return A::Fun(g, std::move(args)); }
St pr(A t) { return St(std::move(t)); }
// The root state of termTA. Being empty, it differs from the state of every annotated subterm.
const St absent = std::nullopt;
using TrA = Transition<std::string, A>;
using TrS = Transition<std::string, St>;

// a, b : s; c : t; f : s x s -> s; g : s -> s.
const Sig sig{{"a", {}, "s"}, {"b", {}, "s"}, {"c", {}, "t"}, {"f", {"s", "s"}, "s"}, {"g", {"s"}, "s"}};
// One transition per declaration in signature order, with each sort turned into a variable state:
// f : s x s -> s gives f[s,s] -> s. A sort's state therefore accepts the ground terms of that
// sort.
const std::vector<TrA> sortTrans{{"a", {}, av("s")},
                                 {"b", {}, av("s")},
                                 {"c", {}, av("t")},
                                 {"f", {av("s"), av("s")}, av("s")},
                                 {"g", {av("s")}, av("s")}};

// Lifts transitions over annotated terms to the optional states of termTA, keeping order and
// repeats, so that sortTrans can serve both constructions.
std::vector<TrS> present(const std::vector<TrA>& ts) {
  std::vector<TrS> out;
  for (const auto& t : ts) out.push_back({t.symbol, std::vector<St>(t.args.begin(), t.args.end()), pr(t.target)});
  return out;
}

TEST(TermAutomata, SortTransitionsFollowTheSignature) { EXPECT_EQ(sortTransitions(sig), sortTrans); }

TEST(TermAutomata, Constant) {
  const auto a = termTA(sig, std::string("s"), f("k"));  // a constant needs no declaration
  EXPECT_EQ(a.trans, (std::vector<TrS>{{"k", {}, absent}}));
  EXPECT_EQ(a.finals, std::vector<St>{absent});
  EXPECT_TRUE(a.eps.empty());
  const auto b = subtermTA(sig, f("k"));
  EXPECT_EQ(b.trans, (std::vector<TrA>{{"k", {}, af("k")}}));
  EXPECT_EQ(b.finals, std::vector<A>{af("k")});
}

TEST(TermAutomata, GroundTermHasOneTransitionPerOccurrence) {
  const auto a = termTA(sig, std::string("s"), f("f", {f("g", {f("a")}), f("g", {f("a")})}));
  const A ga = af("g", {af("a")});
  // Preorder: the root, then each g followed by its a. Both copies of g(a) share one state, yet
  // their transitions are listed again, giving five entries instead of three.
  EXPECT_EQ(a.trans, (std::vector<TrS>{{"f", {pr(ga), pr(ga)}, absent},
                                       {"g", {pr(af("a"))}, pr(ga)},
                                       {"a", {}, pr(af("a"))},
                                       {"g", {pr(af("a"))}, pr(ga)},
                                       {"a", {}, pr(af("a"))}}));
  EXPECT_EQ(a.finals, std::vector<St>{absent});
}

TEST(TermAutomata, RepeatedVariableIsOneStateWithSortTransitionsPerOccurrence) {
  const auto a = termTA(sig, std::string("s"), f("f", {v("x"), v("x")}));
  std::vector<TrS> expected{{"f", {pr(av("s")), pr(av("s"))}, absent}};
  // The five sort transitions are appended once for each x, so the list holds 1 + 2 * 5 = 11
  // entries although both occurrences share the state s.
  for (int i = 0; i < 2; ++i)
    for (const auto& t : present(sortTrans)) expected.push_back(t);
  EXPECT_EQ(a.trans, expected);
  // The two x take different terms here, a and g(b): only the sort is enforced, not equality. In
  // the next check c has sort t and never reaches the state s.
  EXPECT_TRUE(testing::accepts(a, app("f", {c("a"), app("g", {c("b")})})));
  EXPECT_FALSE(testing::accepts(a, app("f", {c("a"), c("c")})));
}

TEST(TermAutomata, VariableRoot) {
  const auto s = termTA(sig, std::string("s"), v("x"));
  EXPECT_EQ(s.trans, present(sortTrans));
  EXPECT_EQ(s.finals, std::vector<St>{absent});
  // A variable root has no symbol to build a transition from, so an epsilon transition leads from
  // its sort's state to the root state.
  EXPECT_EQ(s.eps, (std::vector<EpsilonTransition<St>>{{pr(av("s")), absent}}));
  EXPECT_TRUE(testing::accepts(s, app("g", {c("a")})));
  EXPECT_FALSE(testing::accepts(s, c("c")));
  // No declaration has result sort u; the empty signature accepts nothing.
  const auto u = termTA(sig, std::string("u"), v("x"));
  for (const auto& t : testing::termsUpTo({{"a", 0}, {"c", 0}, {"g", 1}}, 1)) EXPECT_FALSE(testing::accepts(u, t));
  EXPECT_FALSE(testing::accepts(termTA(Sig{}, std::string("s"), v("x")), c("a")));

  const auto any = termTAAnySort(Sig{{"h", {"u", "s"}, "t"}, {"a", {}, "s"}}, v("x"));
  // One epsilon transition per sort, including u, which occurs only as an argument. Reading the
  // signature meets u, s, t, s; the result is sorted and free of repeats.
  EXPECT_EQ(any.eps,
            (std::vector<EpsilonTransition<St>>{{pr(av("s")), absent}, {pr(av("t")), absent}, {pr(av("u")), absent}}));
  const auto sub = subtermTA(sig, v("x"));
  // Without an empty root state no epsilon transitions are needed: the sort states themselves are
  // final.
  EXPECT_EQ(sub.finals, (std::vector<A>{av("s"), av("t")}));
  EXPECT_EQ(sub.trans, sortTrans);
}

TEST(TermAutomata, LastDeclarationAnnotatesWhileSortTransitionsListBoth) {
  const Sig twice{{"a", {}, "s"}, {"c", {}, "t"}, {"g", {"s"}, "s"}, {"g", {"t"}, "s"}};
  // The two declarations of g disagree on the argument sort; x gets t from the later one, not s
  // from the earlier.
  EXPECT_EQ(annotateSorts(twice, f("g", {v("x")})), af("g", {av("t")}));
  EXPECT_EQ(sortTransitions(twice).size(), 4u);
}

TEST(TermAutomata, SurplusArgumentsAreDropped) {
  const auto a = termTA(sig, std::string("s"), f("f", {f("a"), f("b"), f("a")}));
  // f is declared with two arguments, so the third subterm leaves no state and no transition. The
  // automaton hence accepts f(a,b) and rejects the three-argument term it was built from.
  EXPECT_EQ(a.trans.front(), (TrS{"f", {pr(af("a")), pr(af("b"))}, absent}));
  EXPECT_TRUE(testing::accepts(a, app("f", {c("a"), c("b")})));
  EXPECT_FALSE(testing::accepts(a, app("f", {c("a"), c("b"), c("a")})));
}

TEST(TermAutomata, SubtermTAUsesTheAnnotatedTermAsRoot) {
  const auto a = subtermTA(sig, f("g", {v("x")}));
  const A root = af("g", {av("s")});
  // The root transition comes first and the sort transitions for x follow. The final state is
  // g(s), the annotated term.
  std::vector<TrA> expected{{"g", {av("s")}, root}};
  expected.insert(expected.end(), sortTrans.begin(), sortTrans.end());
  EXPECT_EQ(a.trans, expected);
  EXPECT_EQ(a.finals, std::vector<A>{root});
}

// A term a hundred thousand levels deep is annotated on a 256 KiB stack.
TEST(TermAutomata, DeepTermsAreAnnotatedWithoutRecursion) {
  // 256 KiB spread over 100000 levels leaves under three bytes per level, so one stack frame per
  // level could not fit. Comparing and destroying both terms happens on this stack too.
  tarn::testing::onStackOf(256 * 1024, [] {
    T t = f("f", {v("x"), f("b")});
    A want = af("f", {av("s"), af("b")});
    for (int i = 0; i < 100000; ++i) {
      // The term is moved into a vector because a braced list would copy its element at every
      // level.
      std::vector<T> ts;
      ts.push_back(std::move(t));
      t = f("g", std::move(ts));
      std::vector<A> as;
      as.push_back(std::move(want));
      want = af("g", std::move(as));
    }
    EXPECT_EQ(annotateSorts(sig, t), want);
  });
}

TEST(TermAutomata, Failures) {
  try {
    // A variable takes its sort from the declaration of the symbol above it, and at the root there
    // is none. termTA can take a variable root because its caller passes the sort.
    annotateSorts(sig, v("x"));
    ADD_FAILURE() << "no stop";
  } catch (const util::FatalError& e) {
    // The whole text is compared, call stack lines included, so any change to the wording or line
    // breaks fails here.
    EXPECT_EQ(std::string(e.what()),
              "Cannot determine sort of a variable at a root position.\n"
              "CallStack (from HasCallStack):\n"
              "  error, called at src/TA/Term:21 in tarnlib-1.1-inplace:TA.Term");
  }
  // Unlike the constant k above, an undeclared symbol with arguments stops the construction, at
  // the root as well as below a declared symbol.
  EXPECT_THROW(termTA(sig, std::string("s"), f("h", {f("a")})), util::FatalError);
  EXPECT_THROW(termTA(sig, std::string("s"), f("g", {f("h", {f("a")})})), util::FatalError);
}

TEST(TermAutomata, UnitTermsAndPlainTA) {
  // The sorts s and t do not lead to separate final states: there is one final state and one
  // transition per declaration, with the declared arity kept.
  const auto u = unitTermsTA(Sig{{"a", {}, "s"}, {"f", {"s", "t"}, "s"}});
  EXPECT_EQ(u.finals.size(), 1u);
  ASSERT_EQ(u.trans.size(), 2u);
  EXPECT_EQ(u.trans[0].symbol, "a");
  EXPECT_EQ(u.trans[0].args.size(), 0u);
  EXPECT_EQ(u.trans[1].symbol, "f");
  EXPECT_EQ(u.trans[1].args.size(), 2u);
  const auto p = plainTA(std::vector<Transition<std::string, int>>{{"a", {}, 1}}, std::vector<int>{1});
  EXPECT_EQ(p.finals, std::vector<int>{1});
  EXPECT_EQ(p.trans.size(), 1u);
  EXPECT_TRUE(p.eps.empty());
}

// At depth 0 the draw is limited to 0..2, the variables and constants, which ends the recursion.
// Starting from depth 3, at most three applications are nested.
T randomTerm(std::mt19937& rng, int depth) {
  std::uniform_int_distribution<int> pick(0, depth > 0 ? 4 : 2);
  const int k = pick(rng);
  if (k == 0) return v(rng() % 2 ? "x" : "y");
  if (k == 1) return f("a");
  if (k == 2) return f("b");
  if (k == 3) return f("g", {randomTerm(rng, depth - 1)});
  // Elements of a braced list are evaluated left to right, so the draws from rng happen in a fixed
  // order.
  return f("f", {randomTerm(rng, depth - 1), randomTerm(rng, depth - 1)});
}

// termTA accepts exactly the ground instances, repeated variables unlinked.
TEST(TermAutomata, RandomTermsAgainstBruteForce) {
  std::mt19937 rng(23);
  const Sig one{{"a", {}, "s"}, {"b", {}, "s"}, {"f", {"s", "s"}, "s"}, {"g", {"s"}, "s"}};
  const auto terms = testing::termsUpTo({{"a", 0}, {"b", 0}, {"f", 2}, {"g", 1}}, 2);
  for (int round = 0; round < 60; ++round) {
    const T t = randomTerm(rng, 3);
    // Acceptance is tested after renumbering, so this also checks that renumbering keeps the
    // language.
    const auto a = renumberStates(termTA(one, std::string("s"), t));
    const auto b = subtermTA(one, t);
    for (const auto& g : terms) {
      // In a one-sort signature every variable occurrence stands for any term.
      ASSERT_EQ(testing::accepts(a, g), support::matches(t, g)) << round;
      ASSERT_EQ(testing::accepts(b, g), support::matches(t, g)) << round;
    }
  }
}

}  // namespace
}  // namespace tarn::ta
