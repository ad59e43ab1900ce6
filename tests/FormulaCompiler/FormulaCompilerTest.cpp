/*
 * Compiles small formulas over the constants a and b, the unary g and one rewrite system, and
 * checks the result from three sides: the steps logged, the entries left in the caches, and the
 * tuples the compiled relation holds. A Session keeps the compiler state and the log between
 * compilations, so a second compile sees what the first one stored; tests that need an undisturbed
 * numbering or an independent expected value open a Session of their own. The later tests leave
 * the compiler and check its building blocks directly: extending a signature by fresh constants,
 * the relation of all tuples, and bringing operands onto common tracks.
 */
#include "FormulaCompiler/FormulaCompiler.hpp"

#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "FormulaCompiler/FormulaCompilerFixtures.hpp"
#include "FormulaCompiler/FormulaCompilerSymbols.hpp"
#include "FormulaLanguage/SmallStack.hpp"
#include "RRn/Membership.hpp"
#include "Support/FatalText.hpp"
#include "Util/Error.hpp"
#include "Util/Set.hpp"

namespace tarn::formula {
namespace {

using namespace fixtures;
using kinds::Kit;
using rrn::testing::T;
using rrn::testing::termsUpTo;
using rrn::testing::tuplesOf;

// a, b and the unary g; system 0 is {a -> b, g(x) -> b}.
Sig sigABG() { return {constant("a"), constant("b"), unary("g")}; }
std::vector<SystemS> systemsABG() { return {{rule(c("a"), c("b")), rule(app("g", v("x")), c("b"))}}; }

// Has to agree with sigABG: the membership checks run over the terms enumerated from this table,
// and a symbol missing here would leave its terms untested.
const rrn::testing::Arities kArities = {{"a", 0}, {"b", 0}, {"g", 1}};

// One compiler state over sigABG and systemsABG, in the symbols of kind K.
template <class K>
struct Session {
  using X = Kit<K>;
  // Read again at every compile, so a test may assign another signature before it compiles. The
  // caches are looked up by signature, which is why the tests pass this same member to find.
  typename X::Sig sig = X::sig(sigABG());
  typename X::Supply supply = X::freshSupply();
  std::vector<typename X::System> systems = X::systems(systemsABG());
  typename X::State d;
  Log log;

  // Builds a new compiler on every call; whatever carries over from one call to the next lives in
  // d and log. Compiling the same formula twice in one Session is therefore a test of the cache,
  // not of a kept compiler.
  typename X::Compiled compile(const Formula& f, bool sizes = false) {
    const typename X::Compiler fc(sizes, sig, supply, systems);
    return fc.compile(d, log, f);
  }
};

// Membership of a tuple of named terms in a relation of kind K.
template <class K>
bool holds(const typename Kit<K>::Rel& r, const std::vector<util::STerm>& t) {
  // Translates the whole relation back to strings on each call, so that one membership check and
  // one way of writing terms serve both kinds.
  return rrn::testing::holds(Kit<K>::named(r), t);
}

// Equality of the automata as they are stored, not of the tuples they hold: two relations with the
// same tuples but other state numbers count as different here.
template <class R>
bool sameRelation(const R& a, const R& b) {
  return a.arity == b.arity && a.signature == b.signature && a.ta.finals == b.ta.finals && a.ta.trans == b.ta.trans &&
         a.ta.eps == b.ta.eps;
}

// The parts of a log entry that a table spells out. The size information is not among them, so
// expectLog passes whether or not sizes were recorded.
struct Logged {
  Int step;
  Inference inference;
  Formula formula;
};

void expectLog(const Log& log, const std::vector<Logged>& want) {
  // A wrong length leaves this function at once, which keeps the indexing below in range. The
  // caller goes on with its next check.
  ASSERT_EQ(log.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(log[i].step, want[i].step) << "entry " << i;
    EXPECT_EQ(log[i].inference, want[i].inference) << "entry " << i;
    EXPECT_EQ(log[i].formula, want[i].formula) << "entry " << i;
  }
}

// Atoms: a (normal forms at 0), b (every term at 1), x (one step 0 -> 1),
// g (root steps 0 -> 1).
const Formula atomA = FRR1(R1NF({Fwd(0)}), 0);
const Formula atomB = FRR1(R1Terms(), 1);
const Formula atomX = FRR2(R2Step({Fwd(0)}), 0, 1);
const Formula atomG = FRR2(R2RootStep({Fwd(0)}), 0, 1);

// An atom's log entry repeats the atom's relation and variables, so these have to change together
// with the atoms above.
Inference infA() { return IRR1(R1NF({Fwd(0)}), 0); }
Inference infB() { return IRR1(R1Terms(), 1); }
Inference infX() { return IRR2(R2Step({Fwd(0)}), 0, 1); }
Inference infG() { return IRR2(R2RootStep({Fwd(0)}), 0, 1); }

// The last step has to be the one for the whole formula: the test compares the step of the
// compilation's result with steps.back().
struct LogCase {
  const char* name;
  Formula formula;
  std::vector<Logged> steps;
};

template <class K>
class FormulaCompilerLog : public ::testing::Test {};
// The fixture is empty because gtest needs a class template to run typed tests; the state under
// test is in the Session objects the bodies create.
TYPED_TEST_SUITE(FormulaCompilerLog, kinds::SymbolKinds);

// Operands get their numbers before the node that uses them, and a repeated operand is looked up
// instead of compiled again. In "or repeated", a and b take steps 0 and 1, and the second a is
// just another reference to 0, giving IOr({0, 1, 0}).
TYPED_TEST(FormulaCompilerLog, StepsArePostOrderAndMemoised) {
  // A universal quantifier is compiled as not exists not, so this one atom gives four steps. The
  // last, INot(2), is logged under the universal formula itself and not under the rewritten one.
  const Formula forallG = FForall(atomG);
  // An extension has no step of its own: the outermost step of its body is logged with the
  // extension as its formula. Here that is IAnd({0, 1}), paired with ext.
  const Formula ext = FExtendSig(FAnd({atomA, atomB}), 1);
  const std::vector<LogCase> cases = {
      {"not", FNot(atomA), {{0, infA(), atomA}, {1, INot(0), FNot(atomA)}}},
      {"and", FAnd({atomA, atomB}), {{0, infA(), atomA}, {1, infB(), atomB}, {2, IAnd({0, 1}), FAnd({atomA, atomB})}}},
      {"or repeated",
       FOr({atomA, atomB, atomA}),
       {{0, infA(), atomA}, {1, infB(), atomB}, {2, IOr({0, 1, 0}), FOr({atomA, atomB, atomA})}}},
      {"difference form",
       FAnd({atomX, FNot(atomG)}),
       {{0, infX(), atomX},
        {1, infG(), atomG},
        {2, INot(1), FNot(atomG)},
        {3, IAnd({0, 2}), FAnd({atomX, FNot(atomG)})}}},
      {"negation first",
       FAnd({FNot(atomG), atomX}),
       {{0, infG(), atomG},
        {1, INot(0), FNot(atomG)},
        {2, infX(), atomX},
        {3, IAnd({1, 2}), FAnd({FNot(atomG), atomX})}}},
      {"negation in the middle",
       FAnd({atomX, FNot(atomG), atomA}),
       {{0, infX(), atomX},
        {1, infG(), atomG},
        {2, INot(1), FNot(atomG)},
        {3, infA(), atomA},
        {4, IAnd({0, 2, 3}), FAnd({atomX, FNot(atomG), atomA})}}},
      {"empty and", FAnd({}), {{0, IAnd({}), FAnd({})}}},
      {"empty or", FOr({}), {{0, IOr({}), FOr({})}}},
      {"true", FTrue(), {{0, IAnd({}), FTrue()}}},
      {"false", FFalse(), {{0, IOr({}), FFalse()}}},
      {"single and", FAnd({atomA}), {{0, infA(), atomA}, {1, IAnd({0}), FAnd({atomA})}}},
      {"single or", FOr({atomA}), {{0, infA(), atomA}, {1, IOr({0}), FOr({atomA})}}},
      {"twice", FAnd({atomX, atomX}), {{0, infX(), atomX}, {1, IAnd({0, 0}), FAnd({atomX, atomX})}}},
      {"g and not g",
       FAnd({atomG, FNot(atomG)}),
       {{0, infG(), atomG}, {1, INot(0), FNot(atomG)}, {2, IAnd({0, 1}), FAnd({atomG, FNot(atomG)})}}},
      {"forall",
       forallG,
       {{0, infG(), atomG}, {1, INot(0), FNot(atomG)}, {2, IExists(1), FExists(FNot(atomG))}, {3, INot(2), forallG}}},
      {"exists", FExists(atomX), {{0, infX(), atomX}, {1, IExists(0), FExists(atomX)}}},
      {"extension", ext, {{0, infA(), atomA}, {1, infB(), atomB}, {2, IAnd({0, 1}), ext}}},
      {"extension by nothing",
       FExtendSig(FNot(atomA), 0),
       {{0, infA(), atomA}, {1, INot(0), FExtendSig(FNot(atomA), 0)}}},
      {"inside and outside an extension",
       FAnd({atomA, FExtendSig(atomA, 1)}),
       {{0, infA(), atomA}, {1, infA(), FExtendSig(atomA, 1)}, {2, IAnd({0, 1}), FAnd({atomA, FExtendSig(atomA, 1)})}}},
      {"swapped variables",
       FRR2(R2Step({Fwd(0)}), 5, 2),
       {{0, IRR2(R2Step({Fwd(0)}), 5, 2), FRR2(R2Step({Fwd(0)}), 5, 2)}}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    // A new Session for each case, since the expected step numbers start at 0 and an atom cached
    // by an earlier case would log nothing.
    Session<TypeParam> run;
    const auto r = run.compile(tc.formula);
    expectLog(run.log, tc.steps);
    EXPECT_EQ(r.step, tc.steps.back().step);
    // Steps are numbered from 0 without gaps, so the next free number equals the count of logged
    // entries.
    EXPECT_EQ(run.d.nextStep, static_cast<Int>(tc.steps.size()));
    // Every node of the log is memoised under its step number.
    for (const auto& s : tc.steps) {
      // The whole formula is left out here; that it is found again is checked by
      // SecondCompilationIsAHit.
      if (s.formula == tc.formula) continue;
      const auto& key = run.sig;
      const auto* hit = run.d.formulaCache.find(key, s.formula);
      // The lookup above uses the unextended signature, which is the wrong key inside an
      // extension. The mixed case is picked by its name, so the text here has to stay equal to the
      // one in the table.
      if (tc.formula.tag() == Formula::Tag::FExtendSig || std::string(tc.name) == "inside and outside an extension")
        continue;  // stored under the extended signature
      ASSERT_NE(hit, nullptr) << s.step;
      EXPECT_EQ(hit->step, s.step);
    }
  }
}

TYPED_TEST(FormulaCompilerLog, RewrittenNodesGetNoEntryOfTheirOwn) {
  using X = Kit<TypeParam>;
  Session<TypeParam> run;
  run.compile(FExtendSig(FNot(atomA), 0));
  // The outermost node of an extension's body is stored as the extension that wraps it; the bare
  // negation gets no entry, even though an extension by 0 leaves the signature as it was.
  EXPECT_EQ(run.d.formulaCache.find(run.sig, FNot(atomA)), nullptr);
  EXPECT_NE(run.d.formulaCache.find(run.sig, FExtendSig(FNot(atomA), 0)), nullptr);

  Session<TypeParam> forall;
  forall.compile(FForall(atomG));
  // Of the rewritten form not exists not g, the outer negation is stored as the universal formula,
  // while the inner exists keeps an entry under its own formula.
  EXPECT_EQ(forall.d.formulaCache.find(forall.sig, FNot(FExists(FNot(atomG)))), nullptr);
  EXPECT_NE(forall.d.formulaCache.find(forall.sig, FExists(FNot(atomG))), nullptr);

  // An extension's body is compiled under the extended signature.
  Session<TypeParam> ext;
  ext.compile(FExtendSig(FAnd({atomA, atomB}), 1));
  // The same atom over another signature is another relation, so the signature is part of the key
  // and the atom must not show up under the outer one.
  EXPECT_EQ(ext.d.formulaCache.find(ext.sig, atomA), nullptr);
  typename X::Sig wider = ext.sig;
  // The fresh constant goes in front: the key is {#0, a, b, g}. Appending it instead would give a
  // signature in another order, and the lookup below would miss.
  wider.insert(wider.begin(), X::constant("#0"));
  EXPECT_NE(ext.d.formulaCache.find(wider, atomA), nullptr);
  // The conjunction is the outermost node of the body, so it is stored under the extension and not
  // under its own formula, as with the negation above.
  EXPECT_EQ(ext.d.formulaCache.find(wider, FAnd({atomA, atomB})), nullptr);
}

TYPED_TEST(FormulaCompilerLog, RoadOfOneFormulaWithSizes) {
  Session<TypeParam> run;
  const Formula f = FAnd({atomX, FNot(FRR1(R1NF({Fwd(0)}), 0))});
  const auto r = run.compile(f, true);
  ASSERT_EQ(run.log.size(), 4u);
  EXPECT_EQ(run.log[2].inference, INot(1));
  // The conjunction is built as a difference, x without the normal forms, so the complement for
  // step 2 is not constructed and there is no automaton to count.
  EXPECT_TRUE(run.log[2].info.empty());
  // The steps that do have an automaton: the two atoms and the conjunction. Step 2, the postponed
  // negation, is left out.
  for (std::size_t i : {0u, 1u, 3u}) {
    ASSERT_EQ(run.log[i].info.size(), 1u) << i;
    const Info& s = run.log[i].info[0];
    EXPECT_GT(s.states, 0);
    EXPECT_GT(s.transitions, 0);
    EXPECT_EQ(s.epsilons, 0);
  }
  EXPECT_EQ(r.step, 3);
  EXPECT_EQ(r.vars, (VarSet{0, 1}));
  // The size record counts the stored automaton.
  const auto* hit = run.d.formulaCache.find(run.sig, f);
  // Stops the test here on a miss, since the next line reads through the pointer.
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(run.log[3].info[0].transitions, static_cast<Int>(hit->relation->ta.trans.size()));
  // Steps compiled without sizes record none.
  Session<TypeParam> plain;
  plain.compile(f, false);
  for (const auto& s : plain.log) EXPECT_TRUE(s.info.empty());
}

template <class K>
class FormulaCompilation : public ::testing::Test {};
TYPED_TEST_SUITE(FormulaCompilation, kinds::SymbolKinds);

TYPED_TEST(FormulaCompilation, SecondCompilationIsAHit) {
  Session<TypeParam> run;
  const Formula f = FForall(FOr({atomA, FExists(atomX)}));
  const auto first = run.compile(f);
  // Taken before the second run, to show that a hit neither uses up a step number nor adds an
  // entry.
  const Int next = run.d.nextStep;
  const std::size_t entries = run.d.formulaCache.size();
  run.log.clear();
  const auto second = run.compile(f);
  EXPECT_TRUE(run.log.empty());
  EXPECT_EQ(run.d.nextStep, next);
  EXPECT_EQ(run.d.formulaCache.size(), entries);
  EXPECT_EQ(second.step, first.step);
  // Compares the shared pointers: the second result is the very same relation object and not an
  // equal copy.
  EXPECT_EQ(second.relation, first.relation);
  EXPECT_EQ(second.vars, first.vars);
}

TYPED_TEST(FormulaCompilation, DifferenceFormDefersTheComplement) {
  using K = TypeParam;
  Session<K> run;
  run.compile(FAnd({atomX, FNot(atomG)}));
  const auto* deferred = run.d.formulaCache.find(run.sig, FNot(atomG));
  ASSERT_NE(deferred, nullptr);
  // The entry already has its step number and variables, but its relation is null until a later
  // use needs the complement. Code that reads cached entries directly has to expect that null.
  EXPECT_EQ(deferred->relation, nullptr);
  EXPECT_EQ(deferred->vars, (VarSet{0, 1}));

  // A later use builds it: no step is logged, and it is the relation that a
  // direct compilation gives.
  run.log.clear();
  const auto forced = run.compile(FNot(atomG));
  EXPECT_TRUE(run.log.empty());
  // The number given when the conjunction was compiled: x is 0, g is 1, not g is 2 and the
  // conjunction 3. Building the relation later does not renumber the step.
  EXPECT_EQ(forced.step, 2);
  ASSERT_NE(forced.relation, nullptr);
  // The relation built on demand is put back into the cache entry, so a third use would find it
  // there.
  EXPECT_NE(run.d.formulaCache.find(run.sig, FNot(atomG))->relation, nullptr);

  Session<K> direct;
  const auto built = direct.compile(FNot(atomG));
  // Compares states and transitions, not just tuples: building the complement late must give the
  // same automaton as building it at once.
  EXPECT_TRUE(sameRelation(*forced.relation, *built.relation));
  EXPECT_EQ(forced.vars, built.vars);

  // Through another formula: the negated operand is used by a disjunction.
  Session<K> through;
  through.compile(FAnd({atomX, FNot(atomG)}));
  const auto r = through.compile(FOr({FNot(atomG), atomX}));
  // The operands refer to steps of the earlier conjunction: not g was step 2 there and x was step
  // 0. Neither is logged again.
  EXPECT_EQ(through.log.back().inference, IOr({2, 0}));
  for (const auto& t : tuplesOf(termsUpTo(kArities, 1), 2)) {
    // The expected value comes from a separate Session, so it does not rest on the entry that was
    // postponed and then filled in.
    Session<K> fresh;
    const bool want = !holds<K>(*fresh.compile(atomG).relation, t) || holds<K>(*fresh.compile(atomX).relation, t);
    EXPECT_EQ(holds<K>(*r.relation, t), want) << rrn::testing::show(t);
  }
}

TYPED_TEST(FormulaCompilation, DifferenceFormUsesAnEarlierNegation) {
  Session<TypeParam> run;
  run.compile(FNot(atomG));
  run.log.clear();
  run.compile(FAnd({atomX, FNot(atomG)}));
  // The negation was compiled first, so g is step 0 and not g step 1. The conjunction adds x as
  // step 2 and refers back to 1 instead of logging the negation again.
  expectLog(run.log, {{2, infX(), atomX}, {3, IAnd({2, 1}), FAnd({atomX, FNot(atomG)})}});
}

// Membership of the compiled relations against their meaning, over the terms
// of height at most 1 (and 2 for the unary cases).
TYPED_TEST(FormulaCompilation, RelationsHoldTheSatisfyingAssignments) {
  using K = TypeParam;
  using Rel = typename Kit<K>::Rel;
  // Supplies the relations that the meanings below are written with. The formulas under test run
  // in Sessions of their own, so they do not pick up anything cached here.
  Session<K> base;
  const auto step = base.compile(atomX).relation;  // a -> b, g(t) -> b in context
  const auto nf = base.compile(atomA).relation;
  const auto in = [](const Rel& r, std::vector<util::STerm> t) { return holds<K>(r, t); };
  const auto terms = termsUpTo(kArities, 1);

  // The tuple passed to meaning is ordered by variable: t[0] belongs to the least free variable,
  // t[1] to the next. The arity is the number of distinct free variables, so "loop", with variable
  // 3 twice, has arity 1.
  struct Case {
    const char* name;
    Formula f;
    std::function<bool(const std::vector<util::STerm>&)> meaning;
    std::size_t arity;
  };
  const std::vector<Case> cases = {
      {"step minus root step", FAnd({atomX, FNot(atomG)}),
       [&](auto& t) { return in(*step, t) && !in(*base.compile(atomG).relation, t); }, 2},
      {"not a normal form", FNot(atomA), [&](auto& t) { return !in(*nf, t); }, 1},
      {"normal form and any term", FAnd({atomA, atomB}), [&](auto& t) { return in(*nf, {t[0]}); }, 2},
      {"normal form or step", FOr({atomA, atomX}), [&](auto& t) { return in(*nf, {t[0]}) || in(*step, t); }, 2},
      {"has a successor", FExists(FRR2(R2Step({Fwd(0)}), 1, 0)),
       [&](auto& t) {
         // Height 2 is more than enough: both rules replace a subterm by the constant b, so a
         // successor is no higher than the term it comes from, and t[0] has height at most 1.
         for (const auto& u : termsUpTo(kArities, 2))
           if (in(*step, {t[0], u})) return true;
         return false;
       },
       1},
      {"loop", FRR2(R2Step({Fwd(0)}), 3, 3),
       [&](auto& t) {
         // Both rules change the term they are applied to, so no term steps to itself and the
         // expected answer is false for every t.
         return in(*step, {t[0], t[0]});
       },
       1},
      {"swapped", FRR2(R2Step({Fwd(0)}), 1, 0),
       [&](auto& t) {
         // Tracks follow the variables in ascending order. Variable 0 is the second component of
         // the step, so it comes first in the tuple and the pair has to be turned round.
         return in(*step, {t[1], t[0]});
       },
       2},
      {"padded", FAnd({FRR1(R1NF({Fwd(0)}), 2), FRR1(R1Terms(), 0)}), [&](auto& t) { return in(*nf, {t[1]}); }, 2},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    Session<K> run;
    const auto r = run.compile(tc.f);
    ASSERT_EQ(r.relation->arity, static_cast<Int>(tc.arity));
    // Compiled relations come without epsilon transitions; the size test relies on the same rule
    // when it expects zero epsilons.
    EXPECT_TRUE(r.relation->ta.eps.empty());
    for (const auto& t : tuplesOf(terms, tc.arity))
      EXPECT_EQ(in(*r.relation, t), tc.meaning(t)) << rrn::testing::show(t);
  }
}

TYPED_TEST(FormulaCompilation, AtomVariablesAndTracks) {
  using K = TypeParam;
  Session<K> run;
  const RR2_rel r = R2Step({Fwd(0)});
  const auto same = run.compile(FRR2(r, 3, 3));
  // One variable used twice gives one track: the relation holds the terms related to themselves.
  // The lookup below shows that the inverse is not needed for this.
  EXPECT_EQ(same.vars, VarSet{3});
  EXPECT_EQ(same.relation->arity, 1);
  EXPECT_EQ(run.d.rr2Cache.find(run.sig, R2Inv(r)), nullptr);

  const auto swapped = run.compile(FRR2(r, 5, 2));
  EXPECT_EQ(swapped.vars, (VarSet{2, 5}));
  // With variables 5 and 2 the second component has the smaller index and must go on track 0, so
  // the relation is compiled through its inverse, which leaves an entry in the cache.
  EXPECT_NE(run.d.rr2Cache.find(run.sig, R2Inv(r)), nullptr);
  // Track 0 carries variable 2, the second component of the step.
  EXPECT_TRUE(holds<K>(*swapped.relation, {T("b"), T("a")}));
  EXPECT_FALSE(holds<K>(*swapped.relation, {T("a"), T("b")}));

  const auto closed = run.compile(FExists(FExists(atomX)));
  EXPECT_TRUE(closed.vars.empty());
  EXPECT_EQ(closed.relation->arity, 0);
  // A closed formula has arity 0 and its truth is read from emptiness: a nonempty automaton means
  // true. This one is true because a steps to b.
  EXPECT_FALSE(ta::isEmptyTA(closed.relation->ta));

  // Variables {0, 2, 5} below a quantifier become {1, 4}.
  const Formula body = FAnd({FRR1(R1Terms(), 0), FRR1(R1Terms(), 2), FRR1(R1Terms(), 5)});
  const auto e = run.compile(FExists(body));
  EXPECT_EQ(e.vars, (VarSet{1, 4}));
  EXPECT_EQ(e.relation->arity, 2);
  // Without variable 0 nothing is dropped.
  const auto kept = run.compile(FExists(FRR2(r, 1, 3)));
  // The indices still move down by one, from {1, 3} to {0, 2}, but no track goes away, so the
  // result shares the body's relation object, as the pointer comparison below shows.
  EXPECT_EQ(kept.vars, (VarSet{0, 2}));
  EXPECT_EQ(kept.relation, run.compile(FRR2(r, 1, 3)).relation);
}

TYPED_TEST(FormulaCompilation, TruthConstants) {
  Session<TypeParam> run;
  // With no variables there is just the empty tuple to hold or not: a nonempty automaton stands
  // for true and an empty one for false. Negation has to swap the two and keep the arity at 0.
  const auto t = run.compile(FTrue());
  EXPECT_EQ(t.relation->arity, 0);
  EXPECT_FALSE(ta::isEmptyTA(t.relation->ta));
  const auto f = run.compile(FFalse());
  EXPECT_TRUE(ta::isEmptyTA(f.relation->ta));
  const auto nt = run.compile(FNot(FTrue()));
  EXPECT_TRUE(ta::isEmptyTA(nt.relation->ta));
  EXPECT_EQ(nt.relation->arity, 0);
  const auto nf = run.compile(FNot(FFalse()));
  EXPECT_FALSE(ta::isEmptyTA(nf.relation->ta));
}

TYPED_TEST(FormulaCompilation, AnExtensionLivesOverTheSignatureAroundIt) {
  Session<TypeParam> run;
  // The closed extension is a truth value over the outer signature, so the
  // disjunction's variable ranges over the outer terms only.
  const Formula f = FOr({FRR1(R1Terms(), 0), FExtendSig(FExists(FRR1(R1Terms(), 0)), 1)});
  const auto r = run.compile(f);
  // Sorted, because the relation lists its signature in order. The fresh constant of the extension
  // must not be in it.
  auto want = run.sig;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(r.relation->signature, want);
  // A variable bound outside keeps the outer range inside the extension: the
  // fresh constant is not a term x can stand for.
  const auto inner = run.compile(FExtendSig(FRR1(R1Terms(), 0), 1));
  EXPECT_EQ(inner.relation->signature, run.sig);
  const auto plain = run.compile(FRR1(R1Terms(), 0));
  EXPECT_EQ(inner.relation->ta.trans, plain.relation->ta.trans);
  EXPECT_EQ(inner.relation->ta.finals, plain.relation->ta.finals);
}

TYPED_TEST(FormulaCompilation, FailuresStopTheRun) {
  struct Case {
    Formula f;
    std::string message;
  };
  // The whole message is compared, call stack lines included, so any change to the text shows up
  // here. The second case buries the restriction under a negation, an extension and a conjunction;
  // the last two use a system number above and below the valid range, which holds just 0.
  const std::vector<Case> cases = {
      {FRestrict(atomA, {0}),
       "mkFormula: expected formula without restrictions (FRestrict)\n"
       "CallStack (from HasCallStack):\n"
       "  error, called at src/Formula/Automata:245:24 in tarnlib-1.1-inplace:Formula.Automata"},
      {FAnd({atomA, FExtendSig(FNot(FRestrict(atomA, {})), 2)}),
       "mkFormula: expected formula without restrictions (FRestrict)\n"
       "CallStack (from HasCallStack):\n"
       "  error, called at src/Formula/Automata:245:24 in tarnlib-1.1-inplace:Formula.Automata"},
      {FRR2(R2Step({Fwd(0), Fwd(3)}), 0, 1),
       "TRS index 3 out of bounds (0..<1)\nCallStack (from HasCallStack):\n"
       "  error, called at src/Formula/Automata:74:39 in tarnlib-1.1-inplace:Formula.Automata"},
      {FExists(FRR1(R1NF({Bwd(-1)}), 0)),
       "TRS index -1 out of bounds (0..<1)\nCallStack (from HasCallStack):\n"
       "  error, called at src/Formula/Automata:74:39 in tarnlib-1.1-inplace:Formula.Automata"},
  };
  for (const auto& tc : cases) {
    Session<TypeParam> run;
    try {
      run.compile(tc.f);
      // Reached when compile returns normally. It records a failure without throwing, so the
      // handler below does not swallow it.
      ADD_FAILURE() << "no failure for " << tc.message;
    } catch (const util::FatalError& e) {
      EXPECT_EQ(std::string(e.what()), tc.message);
    }
  }
}

// The compiler's tracks are the free variables; a negative index stands for
// none and no quantifier binds it, wherever it stands. A decision takes
// neither a free variable nor such an index, whatever the settings, and
// nor do its closed parts.
TYPED_TEST(FormulaCompilation, AVariableThatNoQuantifierBindsStops) {
  using X = Kit<TypeParam>;
  // The index stands in different places: alone, under quantifiers, under a negated extension, and
  // in a disjunction whose first operand is already true. That last case shows that a true operand
  // does not keep the other from being checked.
  const std::vector<Formula> negative = {
      FRR1(R1NF({Fwd(0)}), -1),
      FForall(FRR2(R2Step({Fwd(0)}), 0, -1)),
      FExists(FExists(FRR2(R2Step({Fwd(0)}), -3, 1))),
      FAnd({atomA, FNot(FExtendSig(FRR2(R2Steps({Fwd(0)}), 1, -1), 1))}),
      FOr({FTrue(), FRR2(R2Eq(), -1, -1)}),
  };
  const std::string closedText = "decision: the formula is not closed";
  // Each formula goes through every entry point: a Session, mkFormula, the decision under all
  // settings, and the split into closed parts. The compiler names the negative variable, whereas
  // the decision and the closed parts report a formula that is not closed.
  for (std::size_t i = 0; i < negative.size(); ++i) {
    Session<TypeParam> run;
    EXPECT_EQ(support::fatalText([&] { run.compile(negative[i]); }), kNegativeVarText) << i;
    const auto compileF = mkFormula(false, X::sig(sigABG()), X::freshSupply(), X::systems(systemsABG()));
    EXPECT_EQ(support::fatalText([&] { runM(compileF(negative[i])); }), kNegativeVarText) << i;
    for (const auto& settings : compilerSettings())
      EXPECT_EQ(support::fatalText([&] { decide<TypeParam>(negative[i], sigABG(), systemsABG(), settings); }),
                closedText)
          << i << ", " << settings.name;
    EXPECT_EQ(support::fatalText([&] { ClosedParts{decisionForm(negative[i])}; }), closedText) << i;
  }
  // A free variable is a track of the compiler, and stops a decision.
  Session<TypeParam> run;
  EXPECT_EQ(run.compile(atomX).vars, (VarSet{0, 1}));
  // One quantifier binds variable 0 of the step and leaves variable 1 free, so this formula is
  // still open. The second quantifier further down closes it.
  for (const auto& settings : compilerSettings())
    EXPECT_EQ(support::fatalText([&] { decide<TypeParam>(FExists(atomX), sigABG(), systemsABG(), settings); }),
              closedText)
        << settings.name;
  EXPECT_EQ(support::fatalText([] { ClosedParts{decisionForm(atomA)}; }), closedText);
  // Bound, both decide.
  for (const auto& settings : compilerSettings())
    EXPECT_TRUE(decide<TypeParam>(FExists(FExists(atomX)), sigABG(), systemsABG(), settings)) << settings.name;
}

TYPED_TEST(FormulaCompilation, UnreachedReferencesAreNotChecked) {
  // A system number that no compiled relation uses is never looked up.
  Session<TypeParam> run;
  // Neither formula mentions a system, so no system number is looked up; the out-of-range cases in
  // FailuresStopTheRun fail because an atom they compile uses one.
  EXPECT_NO_THROW(run.compile(FOr({FTrue(), FTrue()})));
  EXPECT_NO_THROW(run.compile(FExtendSig(FFalse(), 3)));
}

TYPED_TEST(FormulaCompilation, MkFormulaRunsAsAComputation) {
  using X = Kit<TypeParam>;
  const auto compileF = mkFormula(true, X::sig(sigABG()), X::freshSupply(), X::systems(systemsABG()));
  auto [r, log] = runM(compileF(FNot(atomA)));
  EXPECT_EQ(r.step, 1);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].inference, INot(0));
  // A negation compiled for its own sake builds its complement and so records sizes, unlike the
  // postponed one inside a difference.
  EXPECT_EQ(log[1].info.size(), 1u);
}

// Formulas nested as deeply as the parser allows (and deeper) compile with
// their pending work off the call stack: each runs on a 256 KiB stack.
constexpr int kDeep = 12000;

template <class K>
void deepNegations() {
  Session<K> run;
  // kDeep is even, so the result should hold the same terms as the atom, the normal forms. That
  // set is not empty, since b cannot be rewritten.
  Formula f = atomA;
  for (int i = 0; i < kDeep; ++i) f = FNot(f);
  const auto r = run.compile(f);
  EXPECT_EQ(r.relation->arity, 1);
  EXPECT_FALSE(ta::isEmptyTA(r.relation->ta));
  // Every node once: the atom and kDeep negations.
  EXPECT_EQ(run.log.size(), static_cast<std::size_t>(kDeep + 1));
  // Numbering starts at 0 with the atom, so the last of the kDeep + 1 steps has the number kDeep.
  EXPECT_EQ(run.log.back().step, kDeep);
  // An even number of negations: the atom's own set.
  EXPECT_TRUE(ta::isEmptyTA(run.compile(FAnd({f, FNot(atomA)})).relation->ta));
  // Together with the line above this is inclusion both ways: f without the atom is empty, and so
  // is the atom without f. The two therefore hold the same terms.
  EXPECT_TRUE(ta::isEmptyTA(run.compile(FAnd({atomA, FNot(f)})).relation->ta));
}

template <class K>
void deepConnectivesAndQuantifiers() {
  Session<K> run;
  Formula f = FRR2(R2Step({Fwd(0)}), 0, 1);
  for (int i = 0; i < kDeep; ++i) {
    // Three shapes in turn, so that the nesting runs through different operands: second in a
    // conjunction, first in a disjunction, and first in a difference. Variables stay {0, 1}
    // throughout.
    f = i % 3 == 0 ? FAnd({atomA, f}) : i % 3 == 1 ? FOr({f, FNot(atomA)}) : FAnd({f, FNot(atomA)});
  }
  // The two innermost quantifiers bind both variables; the others have nothing left to bind and
  // must leave the arity at 0.
  for (int i = 0; i < kDeep; ++i) f = i % 2 ? FExists(f) : FForall(f);
  const auto r = run.compile(f);
  EXPECT_EQ(r.relation->arity, 0);
}

template <class K>
void deepExtensions() {
  Session<K> run;
  Formula f = FExists(atomA);
  for (int i = 0; i < kDeep; ++i) f = FExtendSig(f, 1);
  // One extension by all the constants: the normal form is found, a truth value.
  const auto r = run.compile(f);
  EXPECT_EQ(r.relation->arity, 0);
  // True because b is a normal form; adding constants does not change that.
  EXPECT_FALSE(ta::isEmptyTA(r.relation->ta));
}

TYPED_TEST(FormulaCompilation, DeepFormulasNeedNoDeepStack) {
  onSmallStack(deepNegations<TypeParam>);
  onSmallStack(deepConnectivesAndQuantifiers<TypeParam>);
  onSmallStack(deepExtensions<TypeParam>);
}

// ---------------------------------------------------------------- signature extension

TEST(AddFreshConstants, TakesConstantsPerSortBeforeTheSignature) {
  const Sig s = {constant("a"), unary("g")};
  const Supply one = freshSupply();
  const Supply two = {
      ConstantSequence<Str, Str>{[](Int i) {
        // Each sequence supplies one sort, and the count applies to each of them: 2 takes p0 and
        // p1 and then q0 and q1, four constants in front of the signature.
        return Decl{"p" + std::to_string(i), {}, "s1"};
      }},
      ConstantSequence<Str, Str>{[](Int i) {
        return Decl{"q" + std::to_string(i), {}, "s2"};
      }},
  };
  // The second argument bounds the sequence: it holds #0 and nothing more. Asking for 3 then gives
  // that one constant and no error.
  const Supply finite = {ConstantSequence<Str, Str>{[](Int i) { return constant("#" + std::to_string(i)); }, 1}};
  struct Case {
    const char* name;
    Sig sig;
    Int n;
    const Supply* supply;
    Sig want;
  };
  // The supply would give #0 and #1, but #1 is declared already, so it is passed over and #2 is
  // taken: the count is of constants added, not of supply positions tried.
  const Sig withHash1 = {constant("#1"), constant("a")};
  const std::vector<Case> cases = {
      {"two", s, 2, &one, {constant("#0"), constant("#1"), constant("a"), unary("g")}},
      {"zero", s, 0, &one, s},
      {"negative", s, -1, &one, s},
      {"two sorts",
       s,
       2,
       &two,
       {Decl{"p0", {}, "s1"}, Decl{"p1", {}, "s1"}, Decl{"q0", {}, "s2"}, Decl{"q1", {}, "s2"}, constant("a"),
        unary("g")}},
      {"declared ones skipped", withHash1, 2, &one, {constant("#0"), constant("#2"), constant("#1"), constant("a")}},
      {"nested",
       {constant("#0"), constant("#1"), constant("a")},
       1,
       &one,
       {constant("#2"), constant("#0"), constant("#1"), constant("a")}},
      {"finite supply runs out", s, 3, &finite, {constant("#0"), constant("a"), unary("g")}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    EXPECT_EQ(addFreshConstants(tc.sig, tc.n, *tc.supply), tc.want);
  }
}

// Nested extensions at once are the nested extensions one by one, for random
// counts (zero and negative ones included), two sorts, a finite sequence and
// supply constants that the signature declares already.
TEST(AddFreshConstants, AChainIsTheNestedExtensions) {
  const Supply mixed = {
      ConstantSequence<Str, Str>{[](Int i) {
        return Decl{"p" + std::to_string(i), {}, "s1"};
      }},
      ConstantSequence<Str, Str>{[](Int i) {
                                   return Decl{"q" + std::to_string(i), {}, "s2"};
                                 },
                                 5},
  };
  // Declares supply constants from the start and the middle of the sequences, so that skipping
  // happens at different points. Of the five constants in the bounded sequence, four are left to
  // take.
  const Sig sig = {Decl{"p1", {}, "s1"}, Decl{"q0", {}, "s2"}, constant("a"), Decl{"p4", {}, "s1"}};
  // A fixed seed, so the round named in a failure comes out the same on the next run.
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    std::vector<Int> counts(rng() % 6);
    // From -1 to 3 per level, with up to five levels. The largest total, 15, is well beyond the
    // bounded sequence, so running out is covered too.
    for (Int& n : counts) n = static_cast<Int>(rng() % 5) - 1;
    Sig folded = sig;
    // Applies the counts from left to right, each to the signature that the one before it
    // produced; the chain function has to reach the same order in one go.
    for (Int n : counts) folded = addFreshConstants(folded, n, mixed);
    EXPECT_EQ(addFreshConstantsChain(sig, counts, mixed), folded) << "round " << round;
  }
}

template <class K>
class FreshConstants : public ::testing::Test {};
TYPED_TEST_SUITE(FreshConstants, kinds::SymbolKinds);

TYPED_TEST(FreshConstants, NestedExtensionsAccumulate) {
  using X = Kit<TypeParam>;
  Session<TypeParam> run;
  run.sig = {X::constant("a")};
  // The outer extension is applied first and takes #0 and #1; the inner one then takes #2 and puts
  // it in front. The atom is therefore looked up under {#2, #0, #1, a}.
  run.compile(FExtendSig(FExtendSig(FNot(FRR1(R1Terms(), 0)), 1), 2));
  const typename X::Sig inner = X::sig({constant("#2"), constant("#0"), constant("#1"), constant("a")});
  EXPECT_NE(run.d.formulaCache.find(inner, FRR1(R1Terms(), 0)), nullptr);
  EXPECT_NE(run.d.rr1Cache.find(inner, R1Terms()), nullptr);
}

// One sort, in either kind: the extensions of the string table above.
TYPED_TEST(FreshConstants, TakeTheFirstUndeclaredConstantsBeforeTheSignature) {
  using X = Kit<TypeParam>;
  const typename X::Supply one = X::freshSupply();
  struct Case {
    const char* name;
    Sig sig;
    std::vector<Int> counts;
    Sig want;
  };
  const Sig s = {constant("a"), unary("g")};
  // Counts are applied from left to right. In the last case, 1 puts #0 before the signature, and 2
  // then puts #1 and #2 before that.
  const std::vector<Case> cases = {
      {"two", s, {2}, {constant("#0"), constant("#1"), constant("a"), unary("g")}},
      {"zero and negative", s, {0, -1}, s},
      {"declared ones skipped",
       {constant("#1"), constant("a")},
       {2},
       {constant("#0"), constant("#2"), constant("#1"), constant("a")}},
      {"nested levels, innermost first",
       s,
       {1, 2},
       {constant("#1"), constant("#2"), constant("#0"), constant("a"), unary("g")}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    // The result is turned back into names, so the expected signatures can stay strings for both
    // kinds.
    EXPECT_EQ(X::named(addFreshConstantsChain(X::sig(tc.sig), tc.counts, one)), tc.want);
  }
}

// ---------------------------------------------------------------- universal relations and alignment

template <class K>
class UniverseRelation : public ::testing::Test {};
TYPED_TEST_SUITE(UniverseRelation, kinds::SymbolKinds);

TYPED_TEST(UniverseRelation, NullaryIsTheTrueRelation) {
  using F = typename Kit<TypeParam>::F;
  using S = typename Kit<TypeParam>::S;
  // At arity 0 the given signature plays no part: the result has an empty signature and accepts
  // the empty tuple through one transition into the final state 0.
  const auto u = universeRRn(Kit<TypeParam>::sig(sigABG()), 0);
  EXPECT_TRUE(sameRelation(u, nullaryTrue<F, S>()));
  EXPECT_TRUE(u.signature.empty());
  EXPECT_EQ(u.ta.finals, (std::vector<StateId>{0}));
  ASSERT_EQ(u.ta.trans.size(), 1u);
  EXPECT_TRUE(u.ta.trans[0].symbol.empty());
  const auto& no = nullaryFalse<F, S>();
  EXPECT_TRUE(no.ta.finals.empty());
  EXPECT_TRUE(no.ta.trans.empty());
}

TYPED_TEST(UniverseRelation, UnaryIsTheSignatureAsTransitions) {
  using X = Kit<TypeParam>;
  const Sig s = {constant("a"), unary("g")};
  const Rel u = X::named(universeRRn(X::sig(s), 1));
  EXPECT_EQ(u.arity, 1);
  EXPECT_EQ(u.signature, s);
  EXPECT_EQ(u.ta.finals, (std::vector<StateId>{0}));
  ASSERT_EQ(u.ta.trans.size(), 2u);
  // State 0 stands for the single sort, so each declaration becomes one transition: a leads to 0
  // without arguments, and g leads from 0 to 0.
  EXPECT_EQ(u.ta.trans[0], (ta::Transition<rrn::TupleSymbol<Str>, StateId>{{"a"}, {}, 0}));
  EXPECT_EQ(u.ta.trans[1], (ta::Transition<rrn::TupleSymbol<Str>, StateId>{{"g"}, {0}, 0}));
  // At arity 1 the signature is taken as it stands, duplicates included, so declaring a twice
  // gives two transitions. Higher arities sort and remove duplicates, as
  // HigherAritiesHoldEveryTuple shows.
  const auto twice = universeRRn(X::sig(Sig{constant("a"), constant("a")}), 1);
  EXPECT_EQ(twice.ta.trans.size(), 2u);
}

TEST(UniverseRRn, TwoSortsAreStatesInSortOrder) {
  // Every sort final.
  const Rel sorted = universeRRn(Sig{Decl{"f", {"s"}, "r"}, Decl{"c", {}, "s"}}, 1);
  // Sorts are numbered in their own order, not in order of appearance: r is 0 and s is 1, although
  // s is met first as the argument of f. The transition for f thus goes from 1 to 0.
  EXPECT_EQ(sorted.ta.finals, (std::vector<StateId>{0, 1}));
  EXPECT_EQ(sorted.ta.trans[0].target, 0);
  EXPECT_EQ(sorted.ta.trans[0].args, (std::vector<StateId>{1}));
}

TYPED_TEST(UniverseRelation, HigherAritiesHoldEveryTuple) {
  using K = TypeParam;
  using X = Kit<K>;
  // Out of order and with b twice on purpose: the relation must list a, b and g once each, in
  // order.
  const auto unsorted = X::sig({unary("g"), constant("b"), constant("a"), constant("b")});
  const auto u2 = universeRRn(unsorted, 2);
  EXPECT_EQ(X::named(u2.signature), (Sig{constant("a"), constant("b"), unary("g")}));
  EXPECT_TRUE(u2.ta.eps.empty());
  for (const auto& t : tuplesOf(termsUpTo(kArities, 1), 2)) EXPECT_TRUE(holds<K>(u2, t));
  const auto u3 = universeRRn(unsorted, 3);
  EXPECT_EQ(u3.arity, 3);
  for (const auto& t : tuplesOf(termsUpTo(kArities, 1), 3)) EXPECT_TRUE(holds<K>(u3, t));
  // Without symbols there are no terms, so from arity 1 on the relation is empty. At arity 0 it
  // would still hold the empty tuple.
  for (Int n : {1, 2, 3}) EXPECT_TRUE(ta::isEmptyTA(universeRRn(typename X::Sig{}, n).ta)) << n;
}

template <class R>
CompiledFormula<typename R::Symbol, typename R::Sort> operand(const R& r, VarSet vars) {
  // Copies the relation into shared ownership, so a temporary may be passed. The step number 0 is
  // arbitrary, and vars has to name one variable for each track of r.
  return {0, std::make_shared<const R>(r), std::move(vars)};
}

template <class K>
class AlignVars : public ::testing::Test {};
TYPED_TEST_SUITE(AlignVars, kinds::SymbolKinds);

TYPED_TEST(AlignVars, PutsEveryVariableOnItsTrack) {
  using K = TypeParam;
  Session<K> run;
  const auto nf = run.compile(atomA).relation;  // unary: normal forms
  // The worked example: A over {0}, B over {2}.
  const auto [rs, vars] = alignVars(std::vector{operand(universeRRn(run.sig, 1), {0}), operand(*nf, {2})});
  EXPECT_EQ(vars, (VarSet{0, 2}));
  ASSERT_EQ(rs.size(), 2u);
  // The common tracks are variables 0 and 2 in that order. Variable 2 sits on track 1, so the
  // second relation must depend on t[1] alone, and the first, which holds every term, accepts
  // every pair.
  for (const auto& t : tuplesOf(termsUpTo(kArities, 1), 2)) {
    EXPECT_TRUE(holds<K>(rs[0], t));
    EXPECT_EQ(holds<K>(rs[1], t), holds<K>(*nf, {t[1]})) << rrn::testing::show(t);
  }
  EXPECT_EQ(Kit<K>::named(rs[1].signature), sigABG());
}

TYPED_TEST(AlignVars, SameVariablesKeepTheTuples) {
  using K = TypeParam;
  Session<K> run;
  const auto step = run.compile(atomX).relation;
  const auto [rs, vars] = alignVars(std::vector{operand(*step, {0, 1}), operand(*step, {0, 1})});
  EXPECT_EQ(vars, (VarSet{0, 1}));
  for (const auto& r : rs) {
    EXPECT_TRUE(r.ta.eps.empty());
    // States 0 .. s-1.
    const auto qs = util::nubSorted(ta::states(r.ta));
    // The states are distinct and sorted at this point, so matching each with its position shows
    // that they run from 0 without gaps.
    for (std::size_t i = 0; i < qs.size(); ++i) EXPECT_EQ(qs[i], static_cast<StateId>(i));
    for (const auto& t : tuplesOf(termsUpTo(kArities, 1), 2)) EXPECT_EQ(holds<K>(r, t), holds<K>(*step, t));
  }
}

TYPED_TEST(AlignVars, ClosedOperandBecomesAllOrNothing) {
  using K = TypeParam;
  using F = typename Kit<K>::F;
  using S = typename Kit<K>::S;
  Session<K> run;
  const auto nf = run.compile(atomA).relation;
  // An operand without variables is spread over the track of variable 1: the true relation becomes
  // all terms and the false one none, so a connective can treat both operands alike.
  const auto [yes, v1] = alignVars(std::vector{operand(nullaryTrue<F, S>(), {}), operand(*nf, {1})});
  const auto [no, v2] = alignVars(std::vector{operand(nullaryFalse<F, S>(), {}), operand(*nf, {1})});
  EXPECT_EQ(v1, VarSet{1});
  for (const auto& t : termsUpTo(kArities, 2)) {
    EXPECT_TRUE(holds<K>(yes[0], {t}));
    EXPECT_FALSE(holds<K>(no[0], {t}));
  }
  // With no operands there is nothing to align: both the relations and the variables come back
  // empty.
  const auto [none, v3] = alignVars(std::vector<CompiledFormula<F, S>>{});
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(v3.empty());
}

}  // namespace
}  // namespace tarn::formula
