/*
 * Checks the automaton whose states are sorted patterns and which, for linear left sides, accepts
 * exactly the ground terms that no rule can rewrite. It is built from a signature and rules:
 * subpatterns of left sides and their meets become states, and a transition is left out when its
 * left side is a redex. Tables fix states and transitions, and further tests call the pattern
 * operations directly, also on very deep patterns. A random test compares acceptance with a
 * recursive search for redexes.
 */
#include "TA/NormalForm-inl.hpp"

#include <map>
#include <random>
#include <set>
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
using P = SortedTerm<std::string, std::string>;
using Rules = std::vector<util::SRule>;
using NfTA = TA<std::string, P>;
using T = util::STerm;

// v and f build rule terms, whose variables carry names; pv and pf build patterns, whose variables
// carry a sort instead. The pattern of the term f(x, a) is thus f(s, a) when x has sort s.
T v(const std::string& x) { return T::Var(x); }
T f(const std::string& g, std::vector<T> args = {}) { return T::Fun(g, std::move(args)); }
P pv(const std::string& s) { return P::Var(s); }
P pf(const std::string& g, std::vector<P> args = {}) { return P::Fun(g, std::move(args)); }
Transition<std::string, P> pt(const std::string& g, std::vector<P> args, P q) { return {g, std::move(args), q}; }

// An entry gives the symbol, the sorts of its arguments and the sort of its result.
const Sig unarySig{{"a", {}, "s"}, {"f", {"s"}, "s"}};

// states is compared with the final states of the automaton, so each state listed here is expected
// to be final.
struct NfCase {
  std::string name;
  Sig sig;
  Rules rules;
  std::vector<P> states;
  std::vector<Transition<std::string, P>> trans;
};

class NormalFormVectors : public ::testing::TestWithParam<NfCase> {};

TEST_P(NormalFormVectors, StatesAndTransitions) {
  const auto& c = GetParam();
  const NfTA a = normalFormTA(c.sig, c.rules);
  EXPECT_EQ(a.finals, c.states);
  EXPECT_EQ(a.trans, c.trans);
  EXPECT_TRUE(a.eps.empty());
}

// A left side f(x) covers each f-term, so RootRedexDropped keeps a alone. A repeated variable is
// treated as two different ones: f(x, x) becomes f(s, s), and even f(a, b) loses its transition
// although the rule does not match it. A variable left side takes its sort from the right side: x
// to c removes the terms of sort t and leaves a of sort s. With variables on both sides no sort is
// fixed and nothing remains. A symbol declared twice gives its transition twice.
INSTANTIATE_TEST_SUITE_P(
    NormalFormTA, NormalFormVectors,
    ::testing::Values(
        NfCase{"NoRules", unarySig, {}, {pv("s")}, {pt("a", {}, pv("s")), pt("f", {pv("s")}, pv("s"))}},
        NfCase{"RootRedexDropped", unarySig, {{f("f", {v("x")}), v("x")}}, {pv("s")}, {pt("a", {}, pv("s"))}},
        NfCase{"ConstantRule", {{"a", {}, "s"}, {"b", {}, "s"}}, {{f("a"), f("b")}}, {pv("s")}, {pt("b", {}, pv("s"))}},
        NfCase{"NonLinearLeftSideIsLinearised",
               {{"a", {}, "s"}, {"b", {}, "s"}, {"f", {"s", "s"}, "s"}},
               {{f("f", {v("x"), v("x")}), f("a")}},
               {pv("s")},
               {pt("a", {}, pv("s")), pt("b", {}, pv("s"))}},
        NfCase{"VariableLeftSideOfOneSort", unarySig, {{v("x"), f("a")}}, {pv("s")}, {}},
        NfCase{"VariablesOnBothSides", {{"a", {}, "s"}, {"c", {}, "t"}}, {{v("x"), v("y")}}, {pv("s"), pv("t")}, {}},
        NfCase{"VariableLeftSideOfTheRightSidesSort",
               {{"a", {}, "s"}, {"c", {}, "t"}},
               {{v("x"), f("c")}},
               {pv("s"), pv("t")},
               {pt("a", {}, pv("s"))}},
        NfCase{"DeclaredTwice",
               {{"a", {}, "s"}, {"f", {"s"}, "s"}, {"f", {"s"}, "s"}},
               {},
               {pv("s")},
               {pt("a", {}, pv("s")), pt("f", {pv("s")}, pv("s")), pt("f", {pv("s")}, pv("s"))}},
        NfCase{"SortCheck",
               {{"a", {}, "s"}, {"f", {"s"}, "t"}},
               {},
               {pv("s"), pv("t")},
               {pt("a", {}, pv("s")), pt("f", {pv("s")}, pv("t"))}},
        NfCase{"Empty", {}, {}, {}, {}}),
    [](const auto& info) { return info.param.name; });

// a, b, c : s; f : s x s -> s; g : s -> s; g(f(a, x)) -> a, g(f(x, b)) -> a.
const Sig meetSig{{"a", {}, "s"}, {"b", {}, "s"}, {"c", {}, "s"}, {"f", {"s", "s"}, "s"}, {"g", {"s"}, "s"}};
// The inner patterns f(a, s) and f(s, b) overlap in f(a, b). Without that meet as a state of its
// own, the term f(a, b) would have no single most specific state to go to.
const Rules meetRules{{f("g", {f("f", {f("a"), v("x")})}), f("a")}, {f("g", {f("f", {v("x"), f("b")})}), f("a")}};

TEST(NormalFormTA, MeetsOfSubtermsBecomeStates) {
  const NfTA a = normalFormTA(meetSig, meetRules);
  const P s = pv("s");
  EXPECT_EQ(a.finals, (std::vector<P>{s, pf("a"), pf("b"), pf("f", {s, pf("b")}), pf("f", {pf("a"), s}),
                                      pf("f", {pf("a"), pf("b")})}));
  // Grouping the targets by left side lets one comparison show a missing transition as well as a
  // second one.
  std::map<std::pair<std::string, std::vector<P>>, std::vector<P>> targets;
  for (const auto& t : a.trans) targets[{t.symbol, t.args}].push_back(t.target);
  // Asking the map for an unknown left side inserts an empty list, which reads as no transition.
  // The count below is taken from the automaton and is not affected.
  const auto target = [&](const std::string& g, std::vector<P> args) { return targets[{g, std::move(args)}]; };
  // Three constants, f over 6 times 6 pairs of states, and g over the three states that are not
  // instances of an inner pattern: s, a and b.
  EXPECT_EQ(a.trans.size(), 3u + 36u + 3u);
  EXPECT_EQ(target("c", {}), std::vector<P>{s});
  EXPECT_EQ(target("a", {}), std::vector<P>{pf("a")});
  EXPECT_EQ(target("f", {pf("a"), pf("b")}), std::vector<P>{pf("f", {pf("a"), pf("b")})});
  EXPECT_EQ(target("f", {pf("a"), s}), std::vector<P>{pf("f", {pf("a"), s})});
  EXPECT_EQ(target("f", {s, s}), std::vector<P>{s});
  EXPECT_EQ(target("g", {s}), std::vector<P>{s});
  EXPECT_EQ(target("g", {pf("f", {pf("a"), s})}).size(), 0u);
  EXPECT_EQ(target("g", {pf("f", {s, pf("b")})}).size(), 0u);
  EXPECT_EQ(target("g", {pf("f", {pf("a"), pf("b")})}).size(), 0u);
  // c goes to s, f(s, s) to s and g(s) to s, so the term is accepted. With a in the first place f
  // reaches the state f(a, s), and g has no transition from there.
  EXPECT_TRUE(testing::accepts(a, app("g", {app("f", {c("c"), c("c")})})));
  EXPECT_FALSE(testing::accepts(a, app("g", {app("f", {c("a"), c("c")})})));
}

TEST(NormalFormTA, UndeclaredSymbolsStop) {
  const auto message = [](const Sig& sig, const Rules& rules) {
    try {
      normalFormTA(sig, rules);
    } catch (const util::FatalError& e) {
      return std::string(e.what());
    }
    return std::string("no stop");
  };
  const Sig sig{{"a", {}, "s"}, {"g", {"s"}, "s"}};
  // g is declared with one argument, so its use with two counts as undeclared. The next check
  // finds the unknown symbol on the right side of a rule whose left side is a variable.
  EXPECT_EQ(message(sig, {{f("g", {f("a"), f("a")}), f("a")}}), "normalFormTA: symbol not declared in the signature");
  EXPECT_EQ(message(sig, {{v("x"), f("h")}}), "normalFormTA: symbol not declared in the signature");
  EXPECT_EQ(message(sig, {{f("g", {f("a")}), f("a")}}), "no stop");
}

TEST(NormalFormTA, PatternSortOfAnUndeclaredSymbolStops) {
  const NormalFormPatterns<std::string, std::string> nf(unarySig, Rules{});
  EXPECT_THROW(nf.patternSort(pf("h")), util::FatalError);
  try {
    // A declared symbol with the wrong number of arguments stops too. The try block is used
    // because the whole text is compared, not just the type of the exception.
    nf.patternSort(pf("f", {pv("s"), pv("s")}));
    ADD_FAILURE() << "no stop";
  } catch (const util::FatalError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Function symbol not in signature\n"
              "CallStack (from HasCallStack):\n"
              "  error, called at src/TA/NormalForm:113:24 in tarnlib-1.1-inplace:TA.NormalForm");
  }
  EXPECT_EQ(nf.patternSort(pf("f", {pv("s")})), "s");
}

TEST(NormalFormTA, PatternMeet) {
  const NormalFormPatterns<std::string, std::string> nf(meetSig, Rules{});
  const P s = pv("s");
  // Meets are taken position by position: a with s gives a, and s with b gives b. A sort gives way
  // to a pattern of that sort, while two different symbols or two different sorts have no meet.
  // One argument without a meet leaves the whole pattern without one.
  EXPECT_EQ(nf.patternMeet(pf("f", {pf("a"), s}), pf("f", {s, pf("b")})), pf("f", {pf("a"), pf("b")}));
  EXPECT_EQ(nf.patternMeet(pf("a"), s), pf("a"));
  EXPECT_EQ(nf.patternMeet(s, pf("g", {s})), pf("g", {s}));
  EXPECT_EQ(nf.patternMeet(pf("a"), pf("b")), std::nullopt);
  EXPECT_EQ(nf.patternMeet(pf("f", {pf("a"), s}), pf("f", {pf("b"), s})), std::nullopt);
  EXPECT_EQ(nf.patternMeet(pv("t"), s), std::nullopt);
}

// g(g(...g(leaf)...)), n levels, for terms and for patterns; the lists are
// moved in, so that building stays linear.
template <class Term>
Term gChain(std::size_t n, Term leaf) {
  // Works from the leaf outwards, so no call nests; with n zero the leaf comes back unchanged.
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<Term> args;
    args.push_back(std::move(leaf));
    leaf = Term::Fun("g", std::move(args));
  }
  return leaf;
}

// Patterns a hundred thousand levels deep, on a 256 KiB stack: the pattern
// of a rule's side, instances and meets walk them with stacks of their own.
TEST(NormalFormTA, DeepPatternsTakeNoCallStack) {
  // 256 KiB over 100000 levels is less than three bytes a level, so even one nested call per level
  // would overflow. The terms are also built, compared and destroyed on this stack, which puts
  // those operations under the same limit.
  tarn::testing::onStackOf(256 * 1024, [] {
    constexpr std::size_t n = 100000;
    const P s = pv("s");
    const NormalFormPatterns<std::string, std::string> nf(meetSig,
                                                          Rules{{gChain(n, f("f", {v("x"), f("a")})), f("b")}});
    ASSERT_EQ(nf.lhsPatterns().size(), 1u);
    EXPECT_EQ(nf.lhsPatterns()[0], gChain(n, pf("f", {s, pf("a")})));
    // The patterns differ at the leaf alone, so the answer depends on reaching the last level. a
    // is an instance of its sort s, but s is not an instance of a.
    EXPECT_TRUE(nf.isInstance(gChain(n, pf("a")), gChain(n, s)));
    EXPECT_FALSE(nf.isInstance(gChain(n, s), gChain(n, pf("a"))));
    // The left side ends in f(s, a): f(b, a) fits it, while f(b, b) fails in the second argument.
    EXPECT_TRUE(nf.isRedexPattern(gChain(n, pf("f", {pf("b"), pf("a")}))));
    EXPECT_FALSE(nf.isRedexPattern(gChain(n, pf("f", {pf("b"), pf("b")}))));
    EXPECT_EQ(nf.patternMeet(gChain(n, pf("f", {s, pf("a")})), gChain(n, pf("f", {pf("b"), s}))),
              gChain(n, pf("f", {pf("b"), pf("a")})));
    // The shorter chain ends in the sort s where the other still has g(a), so the meet takes over
    // that remaining part.
    EXPECT_EQ(nf.patternMeet(gChain(n - 1, s), gChain(n, pf("a"))), gChain(n, pf("a")));
    EXPECT_EQ(nf.patternMeet(gChain(n, pf("a")), gChain(n, pf("b"))), std::nullopt);
  });
}

// The reference for the random test: a term is normal when no left side matches it at the root and
// its arguments are normal. It calls itself once per level and is meant for shallow terms.
bool isNormalForm(const GroundTerm& t, const Rules& rules) {
  for (const auto& r : rules)
    if (support::matches(r.lhs, t)) return false;
  for (const auto& a : t.args())
    if (!isNormalForm(a, rules)) return false;
  return true;
}

// Draws one side of a rule. fresh numbers the variables, so no name occurs twice and the sides are
// linear, as the comparison with plain matching requires.
T randomSide(std::mt19937& rng, int depth, int& fresh) {
  const testing::Alphabet sig{{"a", 0}, {"b", 0}, {"f", 1}, {"g", 2}};
  // At depth zero the draw ends at 2, which leaves a variable, a or b and so stops the recursion.
  // Above that 3 gives f, and 4 and 5 give g.
  std::uniform_int_distribution<int> pick(0, depth > 0 ? 5 : 2);
  const int k = pick(rng);
  if (k == 0) return v("x" + std::to_string(fresh++));
  if (k <= 2) return f(k == 1 ? "a" : "b");
  const auto& [g, n] = sig[k >= 4 ? 3 : 2];
  std::vector<T> args;
  for (int i = 0; i < n; ++i) args.push_back(randomSide(rng, depth - 1, fresh));
  return f(g, std::move(args));
}

// On random small linear systems the automaton accepts exactly the ground
// normal forms, is deterministic, and survives renumbering.
TEST(NormalFormTA, RandomLinearSystemsAgainstBruteForce) {
  std::mt19937 rng(17);
  const Sig sig{{"a", {}, "s"}, {"b", {}, "s"}, {"f", {"s"}, "s"}, {"g", {"s", "s"}, "s"}};
  const auto terms = testing::termsUpTo({{"a", 0}, {"b", 0}, {"f", 1}, {"g", 2}}, 2);
  int accepted = 0, rejected = 0;
  for (int round = 0; round < 120; ++round) {
    Rules rules;
    std::uniform_int_distribution<int> count(1, 3);
    for (int i = count(rng); i > 0; --i) {
      // The counter runs on from the left side to the right side of a rule, so the two share no
      // variable. That does no harm here, since being a normal form depends on left sides alone.
      int fresh = 0;
      T l = randomSide(rng, 3, fresh);
      // A bare variable matches each term and leaves no normal form at all. Three rounds in four
      // wrap it as f(x), so that enough terms remain to be accepted.
      if (l.isVar() && round % 4 != 0) l = f("f", {l});  // variable left sides now and then
      rules.push_back({std::move(l), randomSide(rng, 1, fresh)});
    }
    const NfTA a = normalFormTA(sig, rules);
    std::set<std::pair<std::string, std::vector<P>>> lhs;
    for (const auto& t : a.trans) EXPECT_TRUE(lhs.insert({t.symbol, t.args}).second) << "not deterministic";
    const auto r = renumberStates(a);
    for (const auto& t : terms) {
      const bool nf = isNormalForm(t, rules);
      ASSERT_EQ(testing::accepts(a, t), nf) << "round " << round;
      ASSERT_EQ(testing::accepts(r, t), nf);
      (nf ? accepted : rejected)++;
    }
  }
  // Both counts must be large; otherwise an automaton that accepts nothing, or accepts everything,
  // might agree with the reference by chance.
  EXPECT_GT(accepted, 1000);
  EXPECT_GT(rejected, 1000);
}

}  // namespace
}  // namespace tarn::ta
