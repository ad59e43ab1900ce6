/*
 * Compiles relation expressions over small rewrite systems into tree automata and checks both the
 * relations they hold and the cache entries they leave. A test makes a signature and systems
 * through Kit, builds a compiler over them and passes a state object to each request; that state
 * owns the caches, so one state across requests shows reuse and a fresh one shows what a single
 * request needs. Expected relations come from an Oracle that rewrites terms directly. Results are
 * turned back into string symbols before terms are run through them, which lets one test body
 * serve each kind of symbol.
 */
#include "FormulaCompiler/RelationCompiler.hpp"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "FormulaCompiler/FormulaCompilerSymbols.hpp"
#include "FormulaCompiler/RewriteOracle.hpp"
#include "RRn/Membership.hpp"
#include "Support/FatalText.hpp"
#include "Util/Error.hpp"

namespace tarn::formula {
namespace {

using rrn::testing::show;
using rrn::testing::STerm;
using testing::C;
using testing::Oracle;
using testing::R;
using testing::System;
using testing::V;

using kinds::Kit;
using Str = std::string;
using Sig = Signature<Str, Str>;
using D = Data<Str, Str>;
using RC = RelationCompiler<Str, Str, Str>;
using Rel = Relation<Str, Str>;

// The fixtures hold no state. Each gives a typed suite its name, and the suite runs its tests once
// for each type in SymbolKinds, with TypeParam choosing the Kit.
template <class K>
class SelectTrsTest : public ::testing::Test {};
TYPED_TEST_SUITE(SelectTrsTest, kinds::SymbolKinds);
template <class K>
class MinimizeRRnTest : public ::testing::Test {};
TYPED_TEST_SUITE(MinimizeRRnTest, kinds::SymbolKinds);
template <class K>
class RelationFrameTest : public ::testing::Test {};
TYPED_TEST_SUITE(RelationFrameTest, kinds::SymbolKinds);
template <class K>
class UnaryCompilerTest : public ::testing::Test {};
TYPED_TEST_SUITE(UnaryCompilerTest, kinds::SymbolKinds);
template <class K>
class BinaryCompilerTest : public ::testing::Test {};
TYPED_TEST_SUITE(BinaryCompilerTest, kinds::SymbolKinds);
template <class K>
class TransducerCompilerTest : public ::testing::Test {};
TYPED_TEST_SUITE(TransducerCompilerTest, kinds::SymbolKinds);

// Without a symbol of two arguments a term is a chain of f over one constant. Each further height
// adds just three terms, so checking all pairs of a universe stays cheap.
const rrn::testing::Arities kABCF = {{"a", 0}, {"b", 0}, {"c", 0}, {"f", 1}};

Sig sigABCF() { return rrn::testing::sortedSig(kABCF); }

std::vector<STerm> universe(std::size_t height) { return rrn::testing::termsUpTo(kABCF, height); }

// The constant at the bottom of a term over constants and unary symbols.
std::string leaf(const STerm& t) {
  // Following the first argument reaches the one constant only because no symbol used here has
  // more than one argument.
  const STerm* x = &t;
  while (!x->args().empty()) x = &x->args()[0];
  return x->symbol();
}

std::string showPair(const STerm& s, const STerm& t) { return "(" + show(s) + ", " + show(t) + ")"; }

// Membership of every pair of the universe agrees with the expected set.
template <class R>
void expectPairs(const R& r, const std::vector<STerm>& u, const Oracle::Rel& expected, const std::string& what) {
  // The relation may be over another kind of symbol, while the terms are over strings, so it is
  // renamed first. The checks below cover pairs from u only: an expected pair with a term outside
  // u is not looked at.
  const Rel rel = Kit<kinds::KindOf<R>>::named(r);
  ASSERT_EQ(rel.arity, 2) << what;
  const rrn::testing::TupleRunner<Str, StateId> runner(rel);
  int wrong = 0;
  for (const auto& s : u)
    for (const auto& t : u) {
      const bool want = expected.count({s, t}) > 0;
      // The counter moves on a mismatch only, and the first five are printed. Later ones add no
      // output, but the test has failed by then.
      if (runner.holds({s, t}) != want && ++wrong <= 5)
        ADD_FAILURE() << what << ": " << showPair(s, t) << " expected " << (want ? "in" : "not in");
    }
}

// The unary counterpart of expectPairs, with the expected set given as a predicate on terms.
template <class R>
void expectTerms(const R& r, const std::vector<STerm>& u, const std::function<bool(const STerm&)>& want,
                 const std::string& what) {
  const Rel rel = Kit<kinds::KindOf<R>>::named(r);
  ASSERT_EQ(rel.arity, 1) << what;
  const rrn::testing::TupleRunner<Str, StateId> runner(rel);
  int wrong = 0;
  for (const auto& s : u)
    if (runner.holds({s}) != want(s) && ++wrong <= 5)
      ADD_FAILURE() << what << ": " << show(s) << " expected " << (want(s) ? "in" : "not in");
}

// Membership of a tuple of named terms in a relation of either kind.
template <class R>
bool holdsIn(const R& r, const std::vector<STerm>& t) {
  return rrn::testing::holds(Kit<kinds::KindOf<R>>::named(r), t);
}

using support::fatalText;

// ---------------------------------------------------------------- selection

TYPED_TEST(SelectTrsTest, SelectsSortsAndDeduplicates) {
  using X = Kit<TypeParam>;
  // Both systems hold a -> b, so selecting both must merge it, and b -> b is its own reverse, so
  // selecting the second system forwards and backwards must merge that.
  const System s0 = {R(C("f", {V("x")}), V("x")), R(C("a"), C("b"))};
  const System s1 = {R(C("a"), C("b")), R(C("b"), C("b"))};
  const auto systems = X::systems({s0, s1});
  struct Case {
    std::vector<Trs> refs;
    System want;
  };
  // Fwd takes rules as they are and Bwd swaps their sides; the union is then sorted with variables
  // before symbols. For Fwd(1) and Bwd(1) the rules a -> b, b -> b, b -> a, b -> b leave three.
  // The order of the references does not show in the result.
  const std::vector<Case> cases = {
      {{}, {}},
      {{Fwd(0), Fwd(0)}, {R(C("a"), C("b")), R(C("f", {V("x")}), V("x"))}},
      {{Bwd(0)}, {R(V("x"), C("f", {V("x")})), R(C("b"), C("a"))}},
      {{Fwd(0), Bwd(0)},
       {R(V("x"), C("f", {V("x")})), R(C("a"), C("b")), R(C("b"), C("a")), R(C("f", {V("x")}), V("x"))}},
      {{Fwd(1), Bwd(1)}, {R(C("a"), C("b")), R(C("b"), C("a")), R(C("b"), C("b"))}},
      {{Fwd(1), Fwd(0)}, {R(C("a"), C("b")), R(C("b"), C("b")), R(C("f", {V("x")}), V("x"))}},
  };
  // The systems also as two lists, split at every place: references
  // number across both.
  using List = SystemList<typename X::System>;
  std::vector<std::pair<std::vector<typename X::System>, std::vector<typename X::System>>> splits;
  // Two systems give three splits, and the first and last leave one of the lists empty.
  for (std::size_t k = 0; k <= systems.size(); ++k)
    splits.emplace_back(std::vector(systems.begin(), systems.begin() + static_cast<std::ptrdiff_t>(k)),
                        std::vector(systems.begin() + static_cast<std::ptrdiff_t>(k), systems.end()));
  for (const auto& c : cases) {
    const auto got = selectTrs(systems, c.refs);
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(X::named(got[i]).lhs, c.want[i].lhs) << i;
      EXPECT_EQ(X::named(got[i]).rhs, c.want[i].rhs) << i;
    }
    for (const auto& [first, then] : splits) EXPECT_EQ(selectTrs(List(first, then), c.refs), got) << first.size();
  }
}

TYPED_TEST(SelectTrsTest, IndexOutOfBounds) {
  using X = Kit<TypeParam>;
  const std::vector<typename X::System> two = {{}, {}};
  struct Case {
    std::vector<typename X::System> systems;
    std::vector<Trs> refs;
    std::string text;
  };
  // The first bad reference in the order of the list is the one reported: 5 for {5, 7}, and 9 for
  // {0, 9} because 0 is in range. The direction plays no part in the check, and the upper bound in
  // the message is the number of systems.
  const std::vector<Case> cases = {
      {two,
       {Fwd(2)},
       "TRS index 2 out of bounds (0..<2)\nCallStack (from HasCallStack):\n"
       "  error, called at src/Formula/Automata:74:39 in tarnlib-1.1-inplace:Formula.Automata"},
      {two,
       {Bwd(-1)},
       "TRS index -1 out of bounds (0..<2)\nCallStack (from HasCallStack):\n"
       "  error, called at src/Formula/Automata:74:39 in tarnlib-1.1-inplace:Formula.Automata"},
      {two,
       {Fwd(5), Fwd(7)},
       "TRS index 5 out of bounds (0..<2)\nCallStack (from HasCallStack):\n"
       "  error, called at src/Formula/Automata:74:39 in tarnlib-1.1-inplace:Formula.Automata"},
      {two,
       {Fwd(0), Fwd(9)},
       "TRS index 9 out of bounds (0..<2)\nCallStack (from HasCallStack):\n"
       "  error, called at src/Formula/Automata:74:39 in tarnlib-1.1-inplace:Formula.Automata"},
      {{},
       {Fwd(0)},
       "TRS index 0 out of bounds (0..<0)\nCallStack (from HasCallStack):\n"
       "  error, called at src/Formula/Automata:74:39 in tarnlib-1.1-inplace:Formula.Automata"},
  };
  for (const auto& c : cases) EXPECT_EQ(fatalText([&] { selectTrs(c.systems, c.refs); }), c.text);
  // Two lists count as one.
  const std::vector<typename X::System> one = {{}};
  // One system in each list makes the range 0..<2, so the messages match the first two cases word
  // for word.
  EXPECT_EQ(fatalText([&] { selectTrs(SystemList<typename X::System>(one, one), {Fwd(2)}); }), cases[0].text);
  EXPECT_EQ(fatalText([&] { selectTrs(SystemList<typename X::System>(one, one), {Bwd(-1)}); }), cases[1].text);
}

TEST(SwapTracksTest, SwapsTwoEntriesOnly) {
  using TS = rrn::TupleSymbol<Str>;
  // An empty track is moved like a filled one; for a pair automaton this is where one term has
  // ended and the other goes on.
  EXPECT_EQ(swapTracks(TS{std::nullopt, Str("f")}), (TS{Str("f"), std::nullopt}));
  // Tuples that are shorter or longer than two end in the same stop, so a caller has to pass
  // symbols of binary relations.
  const std::string stop = "src/Formula/Automata:146:44-60|lambda: Non-exhaustive patterns in lambda";
  EXPECT_EQ(fatalText([] { swapTracks(TS{Str("f")}); }), stop);
  EXPECT_EQ(fatalText([] { swapTracks(TS{Str("f"), Str("g"), Str("h")}); }), stop);
}

TYPED_TEST(MinimizeRRnTest, ReducesWithoutRenumbering) {
  using X = Kit<TypeParam>;
  using TS = rrn::TupleSymbol<Str>;
  using Tr = ta::Transition<TS, StateId>;
  const TS a{Str("a")}, b{Str("b")}, f{Str("f")};
  struct Case {
    std::string what;
    ta::TA<TS, StateId> in;
    std::vector<StateId> finals;
    std::vector<Tr> trans;
  };
  // The results are compared list by list, so each case fixes the state numbers and the order of
  // the transitions and not just the accepted terms.
  const std::vector<Case> cases = {
      // 2 and 4 lie on an epsilon cycle and become one state; 4 accepts b.
      {"cycle",
       {{2}, {{a, {}, 2}, {b, {}, 4}, {f, {2}, 2}}, {{2, 4}, {4, 2}}},
       {1},
       {{a, {}, 1}, {b, {}, 1}, {f, {1}, 1}}},
      // 3 is unproductive, 5 unreachable from a final state; 7 keeps its number.
      {"trim", {{7}, {{f, {3}, 7}, {a, {}, 7}, {b, {}, 5}}, {}}, {7}, {{a, {}, 7}}},
      // Epsilon 1 -> 6 without a cycle: the transition into 1 is copied to 6.
      // With epsilon transitions every state takes its component's number
      // (6 becomes 0), and 1 goes with the trimming.
      {"copy", {{6}, {{a, {}, 1}, {f, {6}, 6}}, {{1, 6}}}, {0}, {{a, {}, 0}, {f, {0}, 0}}},
  };
  for (const auto& c : cases) {
    Rel r;
    r.arity = 1;
    r.ta = c.in;
    const Rel m = X::named(minimizeRRn(X::rel(r)));
    EXPECT_EQ(m.ta.finals, c.finals) << c.what;
    EXPECT_EQ(m.ta.trans, c.trans) << c.what;
    EXPECT_TRUE(m.ta.eps.empty()) << c.what;
  }
}

// With epsilon transitions the lists may come in any order, repeated: the
// result is the collapse, normalised, with its epsilon transitions removed and
// trimmed, as for the normalised relation.
TYPED_TEST(MinimizeRRnTest, EpsilonsTakeTheListsInAnyOrder) {
  using X = Kit<TypeParam>;
  using TS = rrn::TupleSymbol<Str>;
  const std::vector<TS> symbols = {TS{Str("a")}, TS{Str("b")}, TS{Str("f")}, TS{Str("a"), std::nullopt}};
  // The seed is fixed and numbers are taken by remainder, not through a distribution of the
  // library, so the 200 automata are the same on each run and platform.
  std::mt19937 rng(36);
  const auto pick = [&](std::size_t n) { return static_cast<StateId>(rng() % n); };
  for (int round = 0; round < 200; ++round) {
    Rel r;
    r.arity = 1;
    // The sizes follow from the round number: 2 to 7 states, 1 to 9 transitions, 1 to 5 epsilon
    // transitions and 0 to 2 final states. The rounds without a final state must trim down to
    // nothing.
    const std::size_t states = 2 + static_cast<std::size_t>(round % 6);
    for (int i = 0, n = 1 + round % 9; i < n; ++i) {
      const TS& f = symbols[static_cast<std::size_t>(pick(symbols.size()))];
      ta::StateList<StateId> args;
      if (f.size() == 1 && *f[0] == "f") args.push_back(pick(states));
      r.ta.trans.push_back({f, args, pick(states)});
    }
    for (int i = 0, n = 1 + round % 5; i < n; ++i) r.ta.eps.push_back({pick(states), pick(states)});
    for (int i = 0, n = round % 3; i < n; ++i) r.ta.finals.push_back(pick(states));
    // Repetitions, and the lists reversed.
    r.ta.trans.push_back(r.ta.trans.front());
    // The counts above start at 1, so neither list is empty and front has an element to copy.
    r.ta.eps.push_back(r.ta.eps.front());
    r.ta.finals.insert(r.ta.finals.end(), r.ta.finals.begin(), r.ta.finals.end());
    std::reverse(r.ta.trans.begin(), r.ta.trans.end());
    std::reverse(r.ta.eps.begin(), r.ta.eps.end());
    std::reverse(r.ta.finals.begin(), r.ta.finals.end());
    const auto in = X::rel(r);
    // The expected value goes through the general operations one at a time. Trimming comes last
    // because removing epsilon transitions can leave states that nothing needs any more, as state
    // 1 in the "copy" case above.
    auto want = ta::collapseEpsilonCycles(ta::normalizeTA(in.ta));
    want = ta::trimTA(ta::removeEpsilons(want));
    const auto got = minimizeRRn(in);
    EXPECT_EQ(got.ta.finals, want.finals) << round;
    EXPECT_EQ(got.ta.trans, want.trans) << round;
    EXPECT_TRUE(got.ta.eps.empty()) << round;
  }
}

// ---------------------------------------------------------------- frame

TYPED_TEST(RelationFrameTest, HitReturnsStoredValueAndLeavesStateAlone) {
  using X = Kit<TypeParam>;
  using RC = typename X::RC;
  using D = typename X::State;
  const auto sig = X::sig(sigABCF());
  const auto systems = X::systems({{R(C("a"), C("b"))}});
  const RC rc(sig, systems);
  D d;
  // An arbitrary start value, so that a request which reset or advanced the counter would show at
  // the end.
  d.nextStep = 17;
  const auto first = rc.compileRR2(d, R2Steps({Fwd(0)}));
  const auto sizes = std::vector<std::size_t>{d.gttCache.size(), d.rr1Cache.size(), d.rr2Cache.size()};
  // Built separately: structurally equal expressions share the entry.
  const auto second = rc.compileRR2(d, R2Steps(std::vector<Trs>{Fwd(0)}));
  // Comparing the pointers shows that the second request returned the stored object, where equal
  // automata could also come from compiling again.
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(sizes, (std::vector<std::size_t>{d.gttCache.size(), d.rr1Cache.size(), d.rr2Cache.size()}));
  EXPECT_EQ(d.nextStep, 17);
  EXPECT_TRUE(d.formulaCache.empty());
}

TYPED_TEST(RelationFrameTest, DerivedFormsLeaveEveryLevel) {
  using X = Kit<TypeParam>;
  using RC = typename X::RC;
  using D = typename X::State;
  const auto sig = X::sig(sigABCF());
  const auto systems = X::systems({{R(C("a"), C("b"))}});
  const RC rc(sig, systems);
  const std::vector<Trs> ts = {Fwd(0)};
  D d;
  rc.compileRR2(d, R2StepEq(ts));
  // R2StepEq becomes R2Reflc of the step, and that becomes the union of the step with R2Eq. The
  // step leads on to its transducer relation and R2Eq to the diagonal of all terms. Each stage is
  // stored under its own expression, which makes the seven entries listed below.
  EXPECT_EQ(d.rr2Cache.size(), 7u);
  for (const RR2_rel& e : {R2StepEq(ts), R2Reflc(R2Step(ts)), R2Union(R2Step(ts), R2Eq()), R2Step(ts),
                           R2GTT(ARoot(ts), PAny, ESingle), R2Eq(), R2Diag(R1Terms())})
    EXPECT_TRUE(d.rr2Cache.contains(sig, e));
  EXPECT_EQ(d.rr1Cache.size(), 1u);
  EXPECT_TRUE(d.rr1Cache.contains(sig, R1Terms()));
  EXPECT_EQ(d.gttCache.size(), 1u);
  EXPECT_TRUE(d.gttCache.contains(sig, ARoot(ts)));
}

// A tree of unions is stored as one union of its distinct operands: its
// inner unions get no entries, and repeating or regrouping the operands
// changes nothing.
TYPED_TEST(RelationFrameTest, UnionTreesAreOneUnionOfTheirOperands) {
  using X = Kit<TypeParam>;
  using RC = typename X::RC;
  using D = typename X::State;
  const auto sig = X::sig(sigABCF());
  const auto systems = X::systems({{R(C("a"), C("b")), R(C("f", {V("x")}), C("c"))}});
  const RC rc(sig, systems);
  const std::vector<Trs> ts = {Fwd(0)};
  // Three different operands, so a lost or doubled one changes the union. They are used in several
  // groupings below, and c also differs from a by relating just whole terms.
  const RR2_rel a = R2Step(ts), b = R2Inv(R2Steps(ts)), c = R2RootStep(ts);
  D plain;
  // The value all other groupings must match, down to states and transitions.
  const auto two = rc.compileRR2(plain, R2Union(a, R2Union(b, c)));
  const std::vector<RR2_rel> same = {
      R2Union(R2Union(a, b), c),
      R2Union(a, R2Union(b, R2Union(a, R2Union(c, b)))),
      R2Union(R2Union(a, R2Union(a, b)), R2Union(R2Union(b, c), R2Union(a, c))),
  };
  for (std::size_t i = 0; i < same.size(); ++i) {
    D d;
    const auto r = rc.compileRR2(d, same[i]);
    EXPECT_EQ(r->arity, two->arity) << i;
    EXPECT_EQ(r->signature, two->signature) << i;
    EXPECT_EQ(r->ta.finals, two->ta.finals) << i;
    EXPECT_EQ(r->ta.trans, two->ta.trans) << i;
    EXPECT_EQ(r->ta.eps, two->ta.eps) << i;
    // The whole tree is still stored under the expression as it was asked for, so a repeated
    // request finds it without flattening it again.
    EXPECT_TRUE(d.rr2Cache.contains(sig, same[i])) << i;
  }
  // The inner union gets no entry, but its operands do, as they are compiled like any other
  // expression and other requests can use them.
  EXPECT_FALSE(plain.rr2Cache.contains(sig, R2Union(b, c)));
  for (const RR2_rel& e : {a, b, c}) EXPECT_TRUE(plain.rr2Cache.contains(sig, e));
}

// The value under a derived form is its definition's value finished once more.
TYPED_TEST(RelationFrameTest, DerivedValueIsFinishedDefinition) {
  using X = Kit<TypeParam>;
  using RC = typename X::RC;
  using D = typename X::State;
  const auto sig = X::sig(sigABCF());
  const auto systems = X::systems({{R(C("f", {V("x")}), C("a")), R(C("a"), C("b"))}});
  const RC rc(sig, systems);
  const std::vector<Trs> ts = {Fwd(0)};
  // Some of these forms rest on a definition that is itself derived and some lead straight to a
  // transducer or another operation; the rule is the same for both.
  for (const RR2_rel& e : {R2Step(ts), R2Steps(ts), R2StepsNF(ts), R2Join(ts), R2Meet(ts), R2Reflc(R2Step(ts))}) {
    D d;
    const auto derived = rc.compileRR2(d, e);
    // Compiling e has also stored its definition, which is looked up here in the same state. It is
    // copied before the next steps, so the cached value is not changed.
    const auto* def = d.rr2Cache.find(sig, RC::definition(e));
    ASSERT_NE(def, nullptr);
    typename X::Rel again = **def;
    // Finishing a value means normalising its automaton and then minimising the relation, in this
    // order.
    again.ta = ta::normalizeTA(std::move(again.ta));
    again = minimizeRRn(std::move(again));
    EXPECT_EQ(derived->arity, again.arity);
    EXPECT_EQ(derived->signature, again.signature);
    EXPECT_EQ(derived->ta.finals, again.ta.finals);
    EXPECT_EQ(derived->ta.trans, again.ta.trans);
    EXPECT_EQ(derived->ta.eps, again.ta.eps);
  }
}

TYPED_TEST(RelationFrameTest, ReflexiveClosureEntries) {
  using X = Kit<TypeParam>;
  using RC = typename X::RC;
  using D = typename X::State;
  const auto sig = X::sig(sigABCF());
  const auto systems = X::systems({{R(C("a"), C("b"))}});
  const RC rc(sig, systems);
  const RR2_rel r = R2Inv(R2Step({Fwd(0)}));
  D d;
  // The closure is rewritten to a union with R2Eq, which in turn needs the diagonal of all terms;
  // both stages get entries beside r and the closure itself.
  rc.compileRR2(d, R2Reflc(r));
  for (const RR2_rel& e : {r, R2Diag(R1Terms()), R2Eq(), R2Union(r, R2Eq()), R2Reflc(r)})
    EXPECT_TRUE(d.rr2Cache.contains(sig, e));
  // r's own parts: R2Step and its definition.
  EXPECT_EQ(d.rr2Cache.size(), 7u);
}

TYPED_TEST(RelationFrameTest, MeetAndJoinShareTransducers) {
  using X = Kit<TypeParam>;
  using RC = typename X::RC;
  using D = typename X::State;
  const auto sig = X::sig(sigABCF());
  const auto systems = X::systems({{R(C("a"), C("b"))}});
  const RC rc(sig, systems);
  const std::vector<Trs> ts = {Fwd(0)};
  D d;
  rc.compileRR2(d, R2Meet(ts));
  // ARoot, GTrancl (ARoot), GSteps, GInv (GSteps), GComp (GInv (GSteps)) (GSteps).
  EXPECT_EQ(d.gttCache.size(), 5u);
  rc.compileRR2(d, R2Join(ts));
  // The join needs the same GSteps and GInv (GSteps) as the meet and only composes them the other
  // way round, so it adds one transducer to the five.
  EXPECT_EQ(d.gttCache.size(), 6u);
  EXPECT_TRUE(d.gttCache.contains(sig, GComp(GSteps(ts), GInv(GSteps(ts)))));
  EXPECT_NE(rc.compileRR2(d, R2Meet(ts)).get(), rc.compileRR2(d, R2Join(ts)).get());
}

TYPED_TEST(RelationFrameTest, ComputationForms) {
  using X = Kit<TypeParam>;
  using D = typename X::State;
  const auto sig = X::sig(sigABCF());
  const auto systems = X::systems({{R(C("a"), C("b"))}});
  // These give computations: nothing is compiled until run is called, and the state handed to run
  // holds the caches. That is why all three can share d and find each other's entries.
  const auto rr2 = compileRR2Step(sig, systems);
  const auto rr1 = compileRR1Step(sig, systems);
  const auto gttStep = compileGTTStep(sig, systems);
  D d;
  d.nextStep = 3;
  Log w;
  const auto r = rr2(R2Step({Fwd(0)})).run(Env{}, d, w);
  EXPECT_TRUE(holdsIn(*r, {C("f", {C("a")}), C("f", {C("b")})}));
  // A second computation for an equal expression finds the entry of the first one, as a direct
  // call to the compiler would.
  EXPECT_EQ(rr2(R2Step({Fwd(0)})).run(Env{}, d, w).get(), r.get());
  // The same state serves the other compilers: the terms and the transducer are hits.
  EXPECT_EQ(rr1(R1Terms()).run(Env{}, d, w).get(), d.rr1Cache.find(sig, R1Terms())->get());
  EXPECT_EQ(gttStep(ARoot({Fwd(0)})).run(Env{}, d, w).get(), d.gttCache.find(sig, ARoot({Fwd(0)}))->get());
  // Compiling relations writes no log, takes no step number and stores no formula.
  EXPECT_TRUE(w.empty());
  EXPECT_EQ(d.nextStep, 3);
  EXPECT_TRUE(d.formulaCache.empty());
}

TYPED_TEST(RelationFrameTest, StepsTransducerEntries) {
  using X = Kit<TypeParam>;
  using RC = typename X::RC;
  using D = typename X::State;
  const auto sig = X::sig(sigABCF());
  const auto systems = X::systems({{R(C("a"), C("b"))}});
  const RC rc(sig, systems);
  const std::vector<Trs> ts = {Fwd(0)};
  D d;
  const auto steps = rc.compileGTT(d, GSteps(ts));
  // GSteps is defined as GTrancl (ARoot), so the request leaves three transducers, and the two
  // closures have the same transitions. No unary or binary relation is needed, because nothing is
  // lifted into contexts yet.
  EXPECT_EQ(d.gttCache.size(), 3u);
  const auto* trancl = d.gttCache.find(sig, GTrancl(ARoot(ts)));
  ASSERT_NE(trancl, nullptr);
  EXPECT_EQ((*trancl)->leftTA.trans, steps->leftTA.trans);
  EXPECT_EQ((*trancl)->rightTA.trans, steps->rightTA.trans);
  EXPECT_TRUE(d.gttCache.contains(sig, ARoot(ts)));
  EXPECT_TRUE(d.rr1Cache.empty());
  EXPECT_TRUE(d.rr2Cache.empty());
}

TYPED_TEST(RelationFrameTest, FinEntries) {
  using X = Kit<TypeParam>;
  using RC = typename X::RC;
  using D = typename X::State;
  const auto sig = X::sig(sigABCF());
  const auto systems = X::systems({{R(C("a"), C("b"))}});
  const RC rc(sig, systems);
  const RR2_rel r = R2Step({Fwd(0)});
  D d;
  rc.compileRR1(d, R1Fin(r));
  // R1Fin is all terms without R1Inf of the same relation. The four entries are that form, the
  // difference and its two operands.
  EXPECT_EQ(d.rr1Cache.size(), 4u);
  for (const RR1_rel& e : {R1Fin(r), R1Diff(R1Terms(), R1Inf(r)), R1Terms(), R1Inf(r)})
    EXPECT_TRUE(d.rr1Cache.contains(sig, e));
  EXPECT_TRUE(d.rr2Cache.contains(sig, r));
}

TYPED_TEST(RelationFrameTest, SignaturesKeepSeparateEntries) {
  using X = Kit<TypeParam>;
  using RC = typename X::RC;
  using D = typename X::State;
  const auto small = X::sig(sigABCF());
  auto big = small;
  big.push_back(X::constant("s0"));
  const auto systems = X::systems({{R(C("a"), C("b"))}});
  // One state serves two compilers. The signature is part of each key, so a relation compiled for
  // the smaller signature is not handed out for the bigger one.
  D d;
  const auto r1 = RC(small, systems).compileRR2(d, R2Step({Fwd(0)}));
  const auto r2 = RC(big, systems).compileRR2(d, R2Step({Fwd(0)}));
  EXPECT_NE(r1.get(), r2.get());
  // Each signature has its own set of all terms and its own root transducer; the binary entries
  // are kept apart in the same way.
  EXPECT_EQ(d.rr1Cache.size(), 2u);
  EXPECT_EQ(d.gttCache.size(), 2u);
  // (s0, s0) is a pair of the identity part only in the bigger signature.
  EXPECT_FALSE(holdsIn(*RC(small, systems).compileRR2(d, R2StepEq({Fwd(0)})), {C("s0"), C("s0")}));
  EXPECT_TRUE(holdsIn(*RC(big, systems).compileRR2(d, R2StepEq({Fwd(0)})), {C("s0"), C("s0")}));
}

TYPED_TEST(RelationFrameTest, FailureLeavesNoEntry) {
  using X = Kit<TypeParam>;
  using RC = typename X::RC;
  using D = typename X::State;
  const auto sig = X::sig(sigABCF());
  const auto systems = X::systems({{R(C("a"), C("b"))}, {}});
  const RC rc(sig, systems);
  D d;
  // Fwd(1) is valid and names an empty system, Bwd(2) is out of range, so the stop comes while the
  // rules for ARoot are selected. A value is stored only once it is complete, and neither the
  // transducer nor the relation above it may be in the cache afterwards.
  EXPECT_EQ(fatalText([&] {
              rc.compileRR2(d, R2Steps({Fwd(1), Bwd(2)}));
            }),
            "TRS index 2 out of bounds (0..<2)\nCallStack (from HasCallStack):\n"
            "  error, called at src/Formula/Automata:74:39 in tarnlib-1.1-inplace:Formula.Automata");
  EXPECT_FALSE(d.rr2Cache.contains(sig, R2Steps({Fwd(1), Bwd(2)})));
  EXPECT_FALSE(d.gttCache.contains(sig, ARoot({Fwd(1), Bwd(2)})));
  // The normal forms select their rules themselves, so the same message comes up on a path without
  // a transducer.
  EXPECT_EQ(fatalText([&] { rc.compileRR1(d, R1NF({Fwd(3)})); }),
            "TRS index 3 out of bounds (0..<2)\nCallStack (from HasCallStack):\n"
            "  error, called at src/Formula/Automata:74:39 in tarnlib-1.1-inplace:Formula.Automata");
  // Only the terms, which the lifted step compiles before its transducer.
  EXPECT_EQ(d.rr1Cache.size(), 1u);
  EXPECT_TRUE(d.rr1Cache.contains(sig, R1Terms()));
  // Rewriting a derived form checks nothing: the empty list is fine.
  EXPECT_EQ(fatalText([&] { rc.compileRR2(d, R2Step({})); }), "(no stop)");
}

// Deep nesting costs no call depth: operands are worked off with a stack.
TYPED_TEST(RelationFrameTest, DeeplyNestedExpressions) {
  using X = Kit<TypeParam>;
  using RC = typename X::RC;
  using D = typename X::State;
  const auto sig = X::sig(sigABCF());
  const auto systems = X::systems({{R(C("a"), C("b"))}});
  const RC rc(sig, systems);
  RR2_rel e = R2Step({Fwd(0)});
  // An inversion is stored at each level, so the 40000 levels make as many entries, and the step
  // and its definition bring the count to 40002.
  for (int i = 0; i < 40000; ++i) e = R2Inv(e);
  D d;
  const auto r = rc.compileRR2(d, e);
  EXPECT_EQ(d.rr2Cache.size(), 40002u);
  // An even number of inversions gives the step itself again, so f(a) is related to f(b) and not
  // the other way round.
  EXPECT_TRUE(holdsIn(*r, {C("f", {C("a")}), C("f", {C("b")})}));
  EXPECT_FALSE(holdsIn(*r, {C("f", {C("b")}), C("f", {C("a")})}));
}

// A compiler that finds its derived forms made already builds what it would
// build making them, entry for entry.
TYPED_TEST(RelationFrameTest, DerivedFormsMadeOnceGiveTheSameEntries) {
  using X = Kit<TypeParam>;
  using RC = typename X::RC;
  using D = typename X::State;
  const auto sig = X::sig(sigABCF());
  const auto systems = X::systems({{R(C("f", {V("x")}), C("a")), R(C("a"), C("b"))}, {R(C("b"), C("c"))}});
  const std::vector<Trs> ts = {Fwd(0)}, both = {Fwd(0), Bwd(1)};
  // The list mixes derived forms at the top, below other operations, inside a unary form and with
  // reversed references, so prepared definitions are used at different depths.
  const std::vector<RR2_rel> exprs = {
      R2StepEq(ts),
      R2Steps(both),
      R2StepsNF({Bwd(0)}),
      R2Join(ts),
      R2Meet(both),
      R2ParStep(ts),
      R2RootStepsEq(ts),
      R2NonRootSteps(both),
      R2Comp(R2Inv(R2Step(ts)), R2StepsEq(ts)),
      R2Diag(R1Fin(R2Steps({Fwd(1)}))),
      R2Reflc(R2Prod(R1NF(both), R1Proj(1, R2Meet(ts)))),
  };
  std::vector<Formula> atoms;
  for (const auto& e : exprs) atoms.push_back(FRR2(e, 0, 1));
  // The derived forms are collected from one formula, so the expressions go into a single
  // conjunction.
  const Formula f = FAnd(atoms);
  const DerivedForms forms(f);
  // The lookup goes by node. It finds expressions that are built again here because equal
  // expressions share a node, and the stored definition is the same node as one made by hand.
  EXPECT_EQ(forms.of(R2StepEq(ts).node()), RC::definition(R2StepEq(ts)).node());
  EXPECT_EQ(forms.of(GSteps(ts).node()), GTrancl(ARoot(ts)).node());
  EXPECT_EQ(forms.of(R1Fin(R2Steps({Fwd(1)})).node()), R1Diff(R1Terms(), R1Inf(R2Steps({Fwd(1)}))).node());
  EXPECT_EQ(forms.of(R2Comp(R2Inv(R2Step(ts)), R2StepsEq(ts)).node()), nullptr);  // no derived form
  EXPECT_EQ(forms.of(R2Step({Fwd(1)}).node()), nullptr);                          // not below f
  for (const auto& e : exprs) {
    RC plain(sig, systems), prepared(sig, systems);
    // The compiler gets a pointer, so the forms have to live as long as it is used. They are made
    // once before the loop for this reason.
    prepared.setDerivedForms(&forms);
    D d1, d2;
    const auto a = plain.compileRR2(d1, e);
    const auto b = prepared.compileRR2(d2, e);
    EXPECT_EQ(a->ta.finals, b->ta.finals);
    EXPECT_EQ(a->ta.trans, b->ta.trans);
    EXPECT_EQ(a->ta.eps, b->ta.eps);
    EXPECT_EQ(a->signature, b->signature);
    // Equal cache sizes show that taking a definition from the prepared table leaves as many
    // entries behind as making it on the spot.
    EXPECT_EQ(d1.gttCache.size(), d2.gttCache.size());
    EXPECT_EQ(d1.rr1Cache.size(), d2.rr1Cache.size());
    EXPECT_EQ(d1.rr2Cache.size(), d2.rr2Cache.size());
  }
}

// A request compiles only what its expression reaches.
TYPED_TEST(RelationFrameTest, CompilesOnlyWhatIsReached) {
  using X = Kit<TypeParam>;
  using RC = typename X::RC;
  using D = typename X::State;
  const auto sig = X::sig(sigABCF());
  const auto systems = X::systems({{R(C("a"), C("b"))}});
  const RC rc(sig, systems);
  D d;
  // Normal forms are built straight from the left sides of the rules: no set of all terms and no
  // transducer is asked for.
  rc.compileRR1(d, R1NF({Fwd(0)}));
  EXPECT_EQ(d.rr1Cache.size(), 1u);
  EXPECT_TRUE(d.rr2Cache.empty());
  EXPECT_TRUE(d.gttCache.empty());
  // Both operands are the entry from above, so the product adds itself and nothing else.
  rc.compileRR2(d, R2Prod(R1NF({Fwd(0)}), R1NF({Fwd(0)})));
  EXPECT_EQ(d.rr1Cache.size(), 1u);
  EXPECT_EQ(d.rr2Cache.size(), 1u);
  EXPECT_TRUE(d.gttCache.empty());
}

// ---------------------------------------------------------------- unary

TYPED_TEST(UnaryCompilerTest, AllTermsAutomaton) {
  using X = Kit<TypeParam>;
  using RC = typename X::RC;
  using D = typename X::State;
  // A symbol has its argument sorts and its result sort. One sort gives one state, numbered 0,
  // which is final, and each symbol gives one transition into it.
  const Sig named = {{"a", {}, "0"}, {"f", {"0"}, "0"}};
  const auto sig = X::sig(named);
  const std::vector<typename X::System> none;
  D d;
  const Rel r = X::named(*RC(sig, none).compileRR1(d, R1Terms()));
  using TS = rrn::TupleSymbol<Str>;
  EXPECT_EQ(r.arity, 1);
  EXPECT_EQ(r.signature, named);
  EXPECT_EQ(r.ta.finals, (std::vector<StateId>{0}));
  EXPECT_EQ(r.ta.trans, (std::vector<ta::Transition<TS, StateId>>{{TS{Str("a")}, {}, 0}, {TS{Str("f")}, {0}, 0}}));
  EXPECT_TRUE(r.ta.eps.empty());

  // With no symbols there are no sorts, so no state and nothing accepted; the request still
  // succeeds.
  D e;
  const auto empty = RC(typename X::Sig{}, none).compileRR1(e, R1Terms());
  EXPECT_TRUE(empty->ta.finals.empty());
  EXPECT_TRUE(empty->ta.trans.empty());
}

// Several sorts are tested over strings alone, so this test stands beside the typed suite and not
// in it.
TEST(UnaryCompilerTest, SortsRestrictTerms) {
  // g takes an argument of sort 1, of which there is no term; h builds sort 1
  // terms from sort 0 ones.
  const Sig sig = {{"a", {}, "0"}, {"g", {"1"}, "0"}, {"h", {"0"}, "1"}};
  const std::vector<System> none;
  D d;
  const auto r = RC(sig, none).compileRR1(d, R1Terms());
  struct Case {
    STerm t;
    bool in;
  };
  // All sorts are accepted, but an argument must have the sort its symbol asks for. h(a) has sort
  // 1, so g(h(a)) is a term; a has sort 0, so g(a) is not, and h(h(a)) fails the same way.
  for (const auto& c : std::vector<Case>{{C("a"), true},
                                         {C("h", {C("a")}), true},
                                         {C("g", {C("h", {C("a")})}), true},
                                         {C("g", {C("a")}), false},
                                         {C("h", {C("h", {C("a")})}), false}})
    EXPECT_EQ(rrn::testing::holds(*r, {c.t}), c.in) << show(c.t);
  // With no term of sort 1 the sort and g's transition go.
  const Sig noH = {{"a", {}, "0"}, {"g", {"1"}, "0"}};
  D e;
  const auto s = RC(noH, none).compileRR1(e, R1Terms());
  // Just the transition for a is left. One for g would wait for a term of sort 1 that cannot be
  // built.
  EXPECT_EQ(s->ta.trans.size(), 1u);
}

TYPED_TEST(UnaryCompilerTest, SetsAgainstDirectReading) {
  using X = Kit<TypeParam>;
  using RC = typename X::RC;
  using D = typename X::State;
  const std::vector<System> named = {{R(C("f", {V("x")}), C("a"))}, {R(C("a"), C("b"))}};
  const auto systems = X::systems(named);
  const auto sig = X::sig(sigABCF());
  const RC rc(sig, systems);
  // One oracle per system, as several cases combine the two. A term is normal for both systems
  // together exactly when it is normal for each.
  const Oracle o0(named[0], universe(3));
  const Oracle o1(named[1], universe(3));
  const auto u = universe(3);
  auto hasA = [](const STerm& t) { return leaf(t) == "a"; };
  struct Case {
    RR1_rel e;
    std::function<bool(const STerm&)> want;
    std::string what;
  };
  // With f(x) -> a the normal forms are a, b and c; with a -> b they are the terms that do not end
  // in a. So the intersection is b and c, and the difference is a alone. R1Fin must be the exact
  // complement of R1Inf over the terms.
  const std::vector<Case> cases = {
      {R1Terms(), [](const STerm&) { return true; }, "terms"},
      {R1NF({Fwd(0)}), [&](const STerm& t) { return o0.normalForm(t); }, "NF 0"},
      {R1NF({Fwd(0), Fwd(1)}), [&](const STerm& t) { return o0.normalForm(t) && o1.normalForm(t); }, "NF 0 1"},
      {R1NF({}), [](const STerm&) { return true; }, "NF none"},
      {R1Proj(0, R2Step({Fwd(1)})), [&](const STerm& t) { return !o1.normalForm(t); }, "reducible"},
      {R1Proj(1, R2Step({Fwd(1)})), [](const STerm& t) { return leaf(t) == "b"; }, "reducts of a -> b"},
      // a -> f(x) relates a, and every term containing a, to infinitely many.
      {R1Inf(R2Step({Bwd(0)})), hasA, "inf"},
      {R1Fin(R2Step({Bwd(0)})), [&](const STerm& t) { return !hasA(t); }, "fin"},
      {R1Inf(R2Eq()), [](const STerm&) { return false; }, "inf of identity"},
      {R1Fin(R2Eq()), [](const STerm&) { return true; }, "fin of identity"},
      {R1Union(R1NF({Fwd(0)}), R1NF({Fwd(1)})), [&](const STerm& t) { return o0.normalForm(t) || o1.normalForm(t); },
       "union"},
      {R1Inter(R1NF({Fwd(0)}), R1NF({Fwd(1)})), [&](const STerm& t) { return o0.normalForm(t) && o1.normalForm(t); },
       "inter"},
      {R1Diff(R1NF({Fwd(0)}), R1NF({Fwd(1)})), [&](const STerm& t) { return o0.normalForm(t) && !o1.normalForm(t); },
       "diff"},
      {R1Diff(R1NF({Fwd(1)}), R1NF({Fwd(1)})), [](const STerm&) { return false; }, "diff self"},
  };
  for (const auto& c : cases) {
    // A fresh state per case, so a result cannot lean on entries that an earlier case left behind.
    D d;
    const auto r = rc.compileRR1(d, c.e);
    expectTerms(*r, u, c.want, c.what);
    // Finished relations: arity 1, no epsilon transitions.
    EXPECT_TRUE(r->ta.eps.empty()) << c.what;
  }
}

TYPED_TEST(UnaryCompilerTest, ProjectionIndexOutOfRange) {
  using X = Kit<TypeParam>;
  using RC = typename X::RC;
  using D = typename X::State;
  const auto sig = X::sig(sigABCF());
  const auto systems = X::systems({{R(C("a"), C("b"))}});
  const RC rc(sig, systems);
  D d;
  // Any projection index can be written into an expression; the range is checked when it is
  // compiled. A binary relation has the tracks 0 and 1.
  EXPECT_EQ(fatalText([&] { rc.compileRR1(d, R1Proj(2, R2Eq())); }), "RRn.project: index out of range ([2],2)");
  EXPECT_EQ(fatalText([&] { rc.compileRR1(d, R1Proj(-1, R2Eq())); }), "RRn.project: index out of range ([-1],2)");
}

TYPED_TEST(UnaryCompilerTest, SecondOperandFromCache) {
  using X = Kit<TypeParam>;
  using RC = typename X::RC;
  using D = typename X::State;
  const auto sig = X::sig(sigABCF());
  const auto systems = X::systems({{R(C("a"), C("b"))}});
  const RC rc(sig, systems);
  D d;
  // Both operands are the same expression, so the second is found in the cache. The union must
  // still be the set itself: with a -> b, the terms that do not end in a.
  const auto u = rc.compileRR1(d, R1Union(R1NF({Fwd(0)}), R1NF({Fwd(0)})));
  EXPECT_EQ(d.rr1Cache.size(), 2u);
  expectTerms(
      *u, universe(2), [](const STerm& t) { return leaf(t) != "a"; }, "union self");
}

// ---------------------------------------------------------------- binary, by direct rewriting

struct SystemCase {
  // The name goes into the failure text together with the case number, as each system runs through
  // the same long table.
  std::string name;
  System rules;
};

// The systems cover no rule at all, two results for one term, a variable dropped on the right, a
// cycle with a way out to c, a left side two symbols deep, and two rules that feed each other. No
// right side is higher than its left side, so rewriting forwards does not leave a universe of
// bounded height. Rewriting backwards can, as b comes from f(a). A system added here should keep
// this property, as the expected sets below rest on it.
std::vector<SystemCase> systemCases() {
  return {
      {"empty", {}},
      {"a->b a->c", {R(C("a"), C("b")), R(C("a"), C("c"))}},
      {"f(x)->a", {R(C("f", {V("x")}), C("a"))}},
      {"a->b b->a a->c", {R(C("a"), C("b")), R(C("b"), C("a")), R(C("a"), C("c"))}},
      {"f(f(x))->f(x)", {R(C("f", {C("f", {V("x")})}), C("f", {V("x")}))}},
      {"f(a)->b b->a", {R(C("f", {C("a")}), C("b")), R(C("b"), C("a"))}},
  };
}

TYPED_TEST(BinaryCompilerTest, StepRelationsAgainstDirectRewriting) {
  using X = Kit<TypeParam>;
  using RC = typename X::RC;
  using D = typename X::State;
  const auto sig = X::sig(sigABCF());
  const auto u = universe(3);
  for (const auto& sc : systemCases()) {
    const auto systems = X::systems({sc.rules});
    const RC rc(sig, systems);
    const Oracle o(sc.rules, u);
    using P = std::function<bool(const STerm&, const STerm&)>;
    const P step = [&](const STerm& s, const STerm& t) { return o.step(s, t); };
    const P root = [&](const STerm& s, const STerm& t) { return o.rootStep(s, t); };
    // The closures follow chains of steps; the last argument says whether each term is also
    // related to itself.
    const auto plus = o.closure(step, false);
    const auto star = o.closure(step, true);
    const auto rootPlus = o.closure(root, false);
    auto in = [](const Oracle::Rel& rel, const STerm& s, const STerm& t) { return rel.count({s, t}) > 0; };
    // Moves a relation from arguments to whole terms: the roots must agree and each argument pair
    // must be equal or related, with at least one real move if strict. For a -> b it relates f(a)
    // to f(b), and f(b) to itself only when not strict. Constants have no arguments and are
    // refused, since nothing lies below their root.
    auto lifted = [&](const Oracle::Rel& inner, bool strict) {
      return o.pairs([&, strict](const STerm& s, const STerm& t) {
        if (!testing::sameRoot(s, t) || s.args().empty()) return false;
        bool some = false;
        for (std::size_t i = 0; i < s.args().size(); ++i) {
          const bool moved = in(inner, s.args()[i], t.args()[i]);
          if (!moved && !(s.args()[i] == t.args()[i])) return false;
          some = some || moved;
        }
        return some || !strict;
      });
    };
    // The lifting refuses constants, but the reflexive form relates them to themselves, so the
    // identity is added by hand.
    const Oracle::Rel nonRootEq = [&] {
      auto r = lifted(star, false);
      for (const auto& s : u) r.insert({s, s});
      return r;
    }();
    // Witnesses of a meet may be larger than the pair.
    const Oracle big(sc.rules, universe(4));
    // With f(x) -> a, for example, a common ancestor can be higher than both its results. Meets
    // and steps out of a shared source therefore look for it in the universe one height larger.
    const auto bigStar = big.closure([&](const STerm& s, const STerm& t) { return big.step(s, t); }, true);

    struct Case {
      RR2_rel e;
      Oracle::Rel want;
    };
    const std::vector<Trs> ts = {Fwd(0)};
    // Expected sets are computed by searching terms, apart from the relation compiler, and cover
    // the derived forms first, then the set operations, compositions with R2Eq or an empty
    // operand, nested unions, and the complement and implication helpers.
    const std::vector<Case> cases = {
        {R2Step(ts), o.pairs(step)},
        {R2StepEq(ts), o.pairs([&](const STerm& s, const STerm& t) { return s == t || o.step(s, t); })},
        {R2Steps(ts), plus},
        {R2StepsEq(ts), star},
        {R2StepsNF(ts), o.pairs([&](const STerm& s, const STerm& t) { return in(star, s, t) && o.normalForm(t); })},
        {R2ParStep(ts), o.pairs([&](const STerm& s, const STerm& t) { return o.parStep(s, t); })},
        {R2RootStep(ts), o.pairs(root)},
        {R2RootStepEq(ts), o.pairs([&](const STerm& s, const STerm& t) { return s == t || o.rootStep(s, t); })},
        {R2RootSteps(ts), rootPlus},
        {R2RootStepsEq(ts), o.pairs([&](const STerm& s, const STerm& t) { return s == t || in(rootPlus, s, t); })},
        {R2NonRootStep(ts), o.pairs([&](const STerm& s, const STerm& t) { return o.nonRootStep(s, t); })},
        {R2NonRootStepEq(ts), o.pairs([&](const STerm& s, const STerm& t) { return s == t || o.nonRootStep(s, t); })},
        {R2NonRootSteps(ts), lifted(plus, true)},
        {R2NonRootStepsEq(ts), nonRootEq},
        {R2Join(ts), o.pairs([&](const STerm& s, const STerm& t) {
           // Common reducts are not higher than the terms they come from, so searching u finds any
           // there is.
           for (const auto& w : u)
             if (in(star, s, w) && in(star, t, w)) return true;
           return false;
         })},
        {R2Meet(ts), o.pairs([&](const STerm& s, const STerm& t) {
           for (const auto& w : big.universe())
             if (in(bigStar, w, s) && in(bigStar, w, t)) return true;
           return false;
         })},
        {R2Step({Bwd(0)}), o.pairs([&](const STerm& s, const STerm& t) { return o.step(t, s); })},
        {R2Inv(R2Steps(ts)), o.pairs([&](const STerm& s, const STerm& t) { return in(plus, t, s); })},
        {R2Comp(R2Step(ts), R2Inv(R2Step(ts))), o.pairs([&](const STerm& s, const STerm& t) {
           for (const auto& w : u)
             if (o.step(s, w) && o.step(t, w)) return true;
           return false;
         })},
        {R2Comp(R2Inv(R2Step(ts)), R2Step(ts)), o.pairs([&](const STerm& s, const STerm& t) {
           // The shared term is rewritten to both s and t, so it may be higher than they are;
           // hence the larger universe.
           for (const auto& w : big.universe())
             if (big.step(w, s) && big.step(w, t)) return true;
           return false;
         })},
        {R2Eq(), o.pairs([](const STerm& s, const STerm& t) { return s == t; })},
        {R2Diff(R2StepsEq(ts), R2Steps(ts)),
         o.pairs([&](const STerm& s, const STerm& t) { return in(star, s, t) && !in(plus, s, t); })},
        {r2Compl(R2Step(ts)), o.pairs([&](const STerm& s, const STerm& t) { return !o.step(s, t); })},
        {R2Inter(R2Step(ts), R2Inv(R2Step(ts))),
         o.pairs([&](const STerm& s, const STerm& t) { return o.step(s, t) && o.step(t, s); })},
        {R2Prod(R1NF(ts), R1NF(ts)),
         o.pairs([&](const STerm& s, const STerm& t) { return o.normalForm(s) && o.normalForm(t); })},
        {R2Diag(R1NF(ts)), o.pairs([&](const STerm& s, const STerm& t) { return s == t && o.normalForm(s); })},
        {R2Comp(R2Eq(), R2Step(ts)), o.pairs(step)},
        {R2Comp(R2Steps(ts), R2Eq()), plus},
        {R2Comp(R2Steps(ts), R2Steps(ts)), o.pairs([&](const STerm& s, const STerm& t) {
           for (const auto& w : u)
             if (in(plus, s, w) && in(plus, w, t)) return true;
           return false;
         })},
        {R2Comp(R2Diff(R2Step(ts), R2Step(ts)), R2Steps(ts)), {}},
        {R2Inv(R2Inv(R2Step(ts))), o.pairs(step)},
        {R2Union(R2Step(ts), R2Step(ts)), o.pairs(step)},
        // Trees of unions, leaves repeated and shared, also under other forms.
        {R2Union(R2Step(ts), R2Union(R2Inv(R2Step(ts)), R2Eq())),
         o.pairs([&](const STerm& s, const STerm& t) { return o.step(s, t) || o.step(t, s) || s == t; })},
        {R2Union(R2Union(R2Step(ts), R2Eq()), R2Union(R2Eq(), R2Union(R2Step(ts), R2Inv(R2Step(ts))))),
         o.pairs([&](const STerm& s, const STerm& t) { return o.step(s, t) || o.step(t, s) || s == t; })},
        {R2Inter(R2Union(R2Step(ts), R2Inv(R2Step(ts))), R2Union(R2Eq(), R2Union(R2Eq(), R2Step(ts)))), o.pairs(step)},
        {R2Union(R2Diff(R2Steps(ts), R2Step(ts)), R2Union(R2Step(ts), R2Step(ts))), plus},
        {R2Union(R2Step(ts), R2Inv(R2Step(ts))),
         o.pairs([&](const STerm& s, const STerm& t) { return o.step(s, t) || o.step(t, s); })},
        {r2Universal(), o.pairs([](const STerm&, const STerm&) { return true; })},
        {r2Compl(r2Universal()), {}},
        {r2Implies(R2Steps(ts), R2StepsEq(ts)), o.pairs([](const STerm&, const STerm&) { return true; })},
    };
    D d;  // one state for the whole system: later requests reuse earlier entries
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const auto r = rc.compileRR2(d, cases[i].e);
      // All pairs of the universe are tried, so relating too much fails just as relating too
      // little does.
      expectPairs(*r, u, cases[i].want, sc.name + " case " + std::to_string(i));
      EXPECT_TRUE(r->ta.eps.empty());
    }
  }
}

// ---------------------------------------------------------------- known answers

TYPED_TEST(BinaryCompilerTest, KnownAnswers) {
  using X = Kit<TypeParam>;
  using RC = typename X::RC;
  using D = typename X::State;
  const auto sig = X::sig(sigABCF());
  struct Case {
    System rules;
    RR2_rel e;
    STerm s, t;
    bool holds;
  };
  // With two rules for a, the terms b and c have the common ancestor a but no common reduct, so
  // the meet holds and the join does not.
  const System branch = {R(C("a"), C("b")), R(C("a"), C("c"))};
  const System collapse = {R(C("f", {V("x")}), C("a"))};
  const std::vector<Trs> ts = {Fwd(0)};
  // With f(x) -> a, the term f(b) rewrites to a at the root and to nothing else, so f(a) is not
  // among its results. f(c) and f(f(b)) meet in a, while b is already a normal form and f(b) does
  // not reach it.
  const std::vector<Case> cases = {
      {branch, R2Join(ts), C("b"), C("c"), false},
      {branch, R2Meet(ts), C("b"), C("c"), true},
      {branch, R2Join(ts), C("f", {C("a")}), C("f", {C("b")}), true},
      {collapse, R2StepsNF(ts), C("f", {C("f", {C("f", {C("f", {C("b")})})})}), C("a"), true},
      {collapse, R2StepsNF(ts), C("f", {C("b")}), C("f", {C("a")}), false},
      {collapse, R2Join(ts), C("f", {C("c")}), C("f", {C("f", {C("b")})}), true},
      {collapse, R2Join(ts), C("b"), C("f", {C("b")}), false},
  };
  for (const auto& c : cases) {
    const auto systems = X::systems({c.rules});
    D d;
    EXPECT_EQ(holdsIn(*RC(sig, systems).compileRR2(d, c.e), {c.s, c.t}), c.holds) << showPair(c.s, c.t);
  }
  // Every f-term reduces to the normal form a.
  const auto systems = X::systems({collapse});
  D d;
  const RC rc(sig, systems);
  const auto toA = rc.compileRR2(d, R2StepsNF(ts));
  for (const auto& t : universe(4)) {
    // Constants are skipped: b and c are normal forms themselves and do not reach a.
    if (!t.args().empty()) {
      EXPECT_TRUE(holdsIn(*toA, {t, C("a")})) << show(t);
    }
  }
}

TYPED_TEST(BinaryCompilerTest, LiftedTransducerEdgeCases) {
  using X = Kit<TypeParam>;
  using RC = typename X::RC;
  using D = typename X::State;
  const std::vector<System> none = {{}};
  const auto consts = X::sig(rrn::testing::sortedSig({{"a", 0}, {"b", 0}}));
  const auto cu = rrn::testing::termsUpTo({{"a", 0}, {"b", 0}}, 0);
  // This oracle has no rules and serves only to build the set of equal pairs.
  const Oracle o({}, cu);
  const auto id = o.pairs([](const STerm& s, const STerm& t) { return s == t; });
  const Oracle::Rel nothing;
  // Over constants only nothing lies below the root; with no rules only the
  // parallel forms relate anything.
  const std::vector<System> ab = {{R(C("a"), C("b"))}};
  struct Case {
    RR2_rel e;
    std::vector<System> systems;
    Oracle::Rel want;
  };
  // A parallel step may consist of no step at all, so with no rules it is the identity, whereas a
  // single step needs a rule and relates nothing. Lifting at the root alone adds no identity
  // either, even in the parallel form: just the pair (a, b) remains.
  const std::vector<Case> cases = {
      {R2ParStep({}), none, id},
      {R2Step({}), none, nothing},
      {R2NonRootStepsEq({Fwd(0)}), ab, id},
      {R2NonRootStep({Fwd(0)}), ab, nothing},
      {R2NonRootSteps({Fwd(0)}), ab, nothing},
      {R2GTT(ARoot({Fwd(0)}), PRoot, EParallel), ab, {{C("a"), C("b")}}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    D d;
    const auto systems = X::systems(cases[i].systems);
    expectPairs(*RC(consts, systems).compileRR2(d, cases[i].e), cu, cases[i].want, std::to_string(i));
  }
  // Terms of different sizes: (a, f(a)) as a root pair, lifted into h(_).
  const auto fh = X::sig(rrn::testing::sortedSig({{"a", 0}, {"f", 1}, {"h", 1}}));
  const auto grow = X::systems({{R(C("a"), C("f", {C("a")}))}});
  D d;
  // In the pair (a, f(a)) the first term ends while the second goes on, and this must also work
  // below another symbol. The last check below has different roots, h and f, and no root step
  // between them.
  const auto step = RC(fh, grow).compileRR2(d, R2Step({Fwd(0)}));
  EXPECT_TRUE(holdsIn(*step, {C("a"), C("f", {C("a")})}));
  EXPECT_TRUE(holdsIn(*step, {C("h", {C("a")}), C("h", {C("f", {C("a")})})}));
  EXPECT_FALSE(holdsIn(*step, {C("h", {C("a")}), C("f", {C("f", {C("a")})})}));
}

// Sorts: contexts ignore them, but only pairs of well-sorted terms remain.
// A compiler for languages only leaves out the intersection with the pairs of
// terms over one sort, and keeps it over several: the same pairs either way.
TYPED_TEST(BinaryCompilerTest, LanguageOnlyKeepsThePairsInContexts) {
  using X = Kit<TypeParam>;
  using RC = typename X::RC;
  using D = typename X::State;
  // The second system has a right side with a variable of its own and a left side that is a bare
  // variable, so its rules relate very unlike terms. The third has two sorts and a rule from one
  // to the other.
  const std::vector<std::pair<Sig, std::vector<System>>> cases = {
      {sigABCF(), {{R(C("f", {V("x")}), C("a")), R(C("a"), C("f", {C("b")}))}}},
      {sigABCF(), {{R(C("f", {C("f", {V("x")})}), V("y")), R(V("x"), C("c"))}}},
      {{{"a", {}, "0"}, {"g", {"0"}, "0"}, {"k", {}, "1"}}, {{R(C("a"), C("k")), R(C("g", {V("x")}), C("a"))}}},
  };
  const std::vector<Trs> ts = {Fwd(0)}, both = {Fwd(0), Bwd(0)};
  const std::vector<RR2_rel> exprs = {R2Step(ts),         R2StepsEq(ts),       R2ParStep(both), R2RootSteps(ts),
                                      R2NonRootSteps(ts), R2NonRootStep(both), R2Join(ts),      R2Meet(both)};
  for (const auto& [plainSig, systemsS] : cases) {
    const auto sig = X::sig(plainSig);
    const auto systems = X::systems(systemsS);
    RC plain(sig, systems), languages(sig, systems);
    languages.setLanguageOnly(true);
    for (const auto& e : exprs) {
      D d1, d2;
      // Each compiler gets its own state. The mode is no part of the arguments here, and a shared
      // state would hand the second compiler the entries of the first.
      const auto a = plain.compileRR2(d1, e);
      const auto b = languages.compileRR2(d2, e);
      // Leaving out the intersection may give other states and transitions for the same relation,
      // so inclusion is checked in both directions and not equality of the lists.
      EXPECT_TRUE(ta::isSubsetTA(a->ta, b->ta));
      EXPECT_TRUE(ta::isSubsetTA(b->ta, a->ta));
      // Two sorts (the decision's symbols have one): the intersection stays.
      if (std::is_same_v<TypeParam, kinds::Strings> && plainSig.back().resultSort != plainSig.front().resultSort) {
        // With several sorts both modes take the same steps, so the transitions agree exactly. The
        // condition compares the first and last symbol, which is enough because the signature with
        // two sorts lists k last.
        EXPECT_EQ(a->ta.trans, b->ta.trans);
      }
    }
  }
}

TEST(BinaryCompilerTest, OnlyWellSortedPairs) {
  const Sig sig = {{"a", {}, "0"}, {"g", {"0"}, "0"}, {"k", {}, "1"}};
  // A rule that changes the sort: its step inside g(_) builds g(k), which is
  // no term of the signature.
  const std::vector<System> systems = {{R(C("a"), C("k"))}};
  D d;
  const auto r = RC(sig, systems).compileRR2(d, R2Step({Fwd(0)}));
  // The two terms of a pair may have different sorts, as long as each is a term of the signature.
  // So (a, k) stays, while g(k) is no term and its pair goes.
  EXPECT_TRUE(rrn::testing::holds(*r, {C("a"), C("k")}));
  EXPECT_FALSE(rrn::testing::holds(*r, {C("g", {C("a")}), C("g", {C("k")})}));
  const auto par = RC(sig, systems).compileRR2(d, R2ParStep({Fwd(0)}));
  // The identity part of the parallel step keeps g(a), which is well sorted, and the pair with
  // g(k) is dropped here too.
  EXPECT_TRUE(rrn::testing::holds(*par, {C("g", {C("a")}), C("g", {C("a")})}));
  EXPECT_FALSE(rrn::testing::holds(*par, {C("g", {C("a")}), C("g", {C("k")})}));
  // The result's signature is the context's, sorted without duplicates.
  const Sig twice = {{"g", {"0"}, "0"}, {"a", {}, "0"}, {"a", {}, "0"}, {"k", {}, "1"}};
  D e;
  // The signature was given unsorted and with a twice; the relation carries the sorted one with a
  // once.
  EXPECT_EQ(RC(twice, systems).compileRR2(e, R2Step({Fwd(0)}))->signature, sig);
}

TYPED_TEST(TransducerCompilerTest, Entries) {
  using X = Kit<TypeParam>;
  using RC = typename X::RC;
  using D = typename X::State;
  const auto sig = X::sig(sigABCF());
  const auto systems = X::systems({{R(C("a"), C("b"))}});
  const RC rc(sig, systems);
  const GTT_rel a = ARoot({Fwd(0)});
  {
    D d;
    const auto g = rc.compileGTT(d, AUnion(a, a));
    EXPECT_EQ(d.gttCache.size(), 2u);
    const auto one = rc.compileGTT(d, a);
    // The operand is one cache entry, but the union takes its states twice and keeps the copies
    // apart, so the number doubles. Unlike a tree of R2Union, a transducer union does not drop a
    // repeated operand.
    EXPECT_EQ(gtt::statesGTT(*g).size(), 2 * gtt::statesGTT(*one).size());
  }
  {
    D d;
    const auto g = rc.compileGTT(d, a);
    const auto gg = rc.compileGTT(d, GInv(GInv(a)));
    // Inverting swaps the two automata, so doing it twice gives the first transducer again, though
    // each inversion has its own entry.
    EXPECT_EQ(g->leftTA.trans, gg->leftTA.trans);
    EXPECT_EQ(g->rightTA.finals, gg->rightTA.finals);
    rc.compileGTT(d, AComp(a, GInv(a)));
    // The root transducer, its inverse, the double inverse and the composition; the operands of
    // the composition were there before.
    EXPECT_EQ(d.gttCache.size(), 4u);
  }
  {
    D d;
    const auto twice = rc.compileGTT(d, ARoot({Fwd(0), Fwd(0)}));
    const auto once = rc.compileGTT(d, ARoot({Fwd(0)}));
    // The lists {0, 0} and {0} are different expressions and get separate entries. Their automata
    // agree because selecting the rules removes repetitions.
    EXPECT_NE(twice.get(), once.get());
    EXPECT_EQ(twice->leftTA.trans, once->leftTA.trans);
    EXPECT_EQ(twice->rightTA.trans, once->rightTA.trans);
  }
}

// Transducer forms read through their root pairs (lifted at the root only), and
// the general closure through its context-closed relation.
TYPED_TEST(TransducerCompilerTest, RootPairsOfTransducerForms) {
  using X = Kit<TypeParam>;
  using RC = typename X::RC;
  using D = typename X::State;
  const auto sig = X::sig(sigABCF());
  // Root steps lead from f(c) to a, then b, then c. From f(b) there is no root step, but the step
  // inside to f(c) opens the way to a, which tells the two transitive closures apart.
  const System rules = {R(C("a"), C("b")), R(C("b"), C("c")), R(C("f", {C("c")}), C("a"))};
  const auto systems = X::systems({rules});
  const RC rc(sig, systems);
  const auto u = universe(2);
  const Oracle o(rules, u);
  using P = std::function<bool(const STerm&, const STerm&)>;
  const P root = [&](const STerm& s, const STerm& t) { return o.rootStep(s, t); };
  const P step = [&](const STerm& s, const STerm& t) { return o.step(s, t); };
  const auto rootPlus = o.closure(root, false);
  const auto plus = o.closure(step, false);
  const GTT_rel a = ARoot({Fwd(0)});
  struct Case {
    GTT_rel g;
    Oracle::Rel want;
  };
  // ATrancl chains root steps only, so it relates f(c) to c and does not relate f(b) to a.
  const std::vector<Case> cases = {
      {a, o.pairs(root)},
      {GInv(a), o.pairs([&](const STerm& s, const STerm& t) { return o.rootStep(t, s); })},
      {AUnion(a, GInv(a)),
       o.pairs([&](const STerm& s, const STerm& t) { return o.rootStep(s, t) || o.rootStep(t, s); })},
      {ATrancl(a), rootPlus},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    D d;
    expectPairs(*rc.compileRR2(d, R2GTT(cases[i].g, PRoot, ESingle)), u, cases[i].want,
                "root pairs " + std::to_string(i));
  }
  // The anchored composition holds the composed root pairs. Its construction
  // (the operands' union with copies for the composition pairs) keeps the
  // operands' own root pairs as well, so only containment is checked.
  {
    const auto composed = o.pairs([&](const STerm& s, const STerm& t) {
      for (const auto& w : u)
        if (o.rootStep(s, w) && o.rootStep(w, t)) return true;
      return false;
    });
    D d;
    // For a -> b and b -> c the composition must hold (a, c), which is also checked on its own, so
    // the test says something even if the computed set were empty.
    const auto r = rc.compileRR2(d, R2GTT(AComp(a, a), PRoot, ESingle));
    for (const auto& [s, t] : composed) EXPECT_TRUE(holdsIn(*r, {s, t})) << showPair(s, t);
    EXPECT_TRUE(holdsIn(*r, {C("a"), C("c")}));
  }
  D d;
  // GTrancl's relation is the transitive closure of one step (with identity
  // from the parallel lifting).
  auto star = plus;
  for (const auto& s : u) star.insert({s, s});
  // GTrancl may use steps below the root between root steps, and lifting it in parallel to any
  // position gives all chains of steps. The pair f(b) and a is therefore in, through f(c).
  expectPairs(*rc.compileRR2(d, R2GTT(GTrancl(a), PAny, EParallel)), u, star, "trancl");
}

}  // namespace
}  // namespace tarn::formula
