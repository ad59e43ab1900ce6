// The composition as one product over the middle track (rrn::rrnCompose)
// against the cylinders it replaces (composeByCylinders): the same automaton,
// state for state, on random relations and on the compiler's own relations.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FormulaCompiler/FormulaCompilerSymbols.hpp"
#include "FormulaCompiler/RelationCompiler.hpp"
#include "FormulaCompiler/RewriteOracle.hpp"
#include "RRn/Compose.hpp"
#include "RRn/Membership.hpp"

namespace tarn::formula {
namespace {

using kinds::Kit;
using kinds::NamedRel;
using kinds::NamedSig;
using rrn::testing::STerm;
using testing::C;
using testing::R;
using testing::V;
using Str = std::string;
using NamedSym = rrn::TupleSymbol<Str>;

template <class K>
class CompositionTest : public ::testing::Test {};
TYPED_TEST_SUITE(CompositionTest, kinds::SymbolKinds);

template <class Rel>
void expectSame(const Rel& got, const Rel& want, const std::string& what) {
  EXPECT_EQ(got.arity, want.arity) << what;
  EXPECT_EQ(got.signature, want.signature) << what;
  EXPECT_EQ(got.ta.finals, want.ta.finals) << what;
  EXPECT_EQ(got.ta.trans, want.ta.trans) << what;
  EXPECT_TRUE(got.ta.eps.empty()) << what;
  EXPECT_TRUE(want.ta.eps.empty()) << what;
}

// One sort; and two, where a term of sort 1 stands only below h.
const NamedSig kOneSort = {{"a", {}, "0"}, {"b", {}, "0"}, {"f", {"0"}, "0"}, {"g", {"0", "0"}, "0"}};
const NamedSig kTwoSorts = {{"a", {}, "0"}, {"f", {"0"}, "0"}, {"h", {"1", "0"}, "0"}, {"k", {}, "1"}};

// A random binary relation over sig's symbols, in the shapes that the
// product treats apart: symbols on both tracks, on one only (the other's term
// has ended), of different arities, states with gaps and far from 0,
// duplicate and unsorted transitions, now and then a wrong number of
// arguments, and no finals or no transitions at all.
NamedRel randomRelation(std::mt19937& rng, const NamedSig& sig) {
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  NamedRel r;
  r.arity = 2;
  r.signature = sig;
  const std::size_t states = 1 + pick(5);
  const ta::StateId base = pick(3) == 0 ? 1000 : 0;
  const auto state = [&] { return base + 3 * static_cast<ta::StateId>(pick(states)); };
  const std::size_t trans = pick(9) == 0 ? 0 : 1 + pick(14);
  for (std::size_t i = 0; i < trans; ++i) {
    std::optional<Str> x, y;
    const std::size_t shape = pick(4);  // both, both, left only, right only
    if (shape != 3) x = sig[pick(sig.size())].symbol;
    if (shape != 2) y = sig[pick(sig.size())].symbol;
    std::size_t n = 0;
    for (const auto& d : sig)
      if ((x && d.symbol == *x) || (y && d.symbol == *y)) n = std::max(n, d.argSorts.size());
    if (pick(12) == 0) n = n == 0 ? 1 : n - 1;
    ta::StateList<ta::StateId> args;
    for (std::size_t j = 0; j < n; ++j) args.push_back(state());
    r.ta.trans.push_back({NamedSym{x, y}, args, state()});
    if (pick(10) == 0) r.ta.trans.push_back(r.ta.trans.back());
  }
  if (pick(8) != 0)
    for (std::size_t i = 0, n = 1 + pick(2); i < n; ++i) r.ta.finals.push_back(state());
  return r;
}

TYPED_TEST(CompositionTest, OneProductIsTheCylindersAutomaton) {
  using X = Kit<TypeParam>;
  using RC = typename X::RC;
  using D = typename X::State;
  std::vector<NamedSig> sigs = {kOneSort};
  if (std::is_same_v<TypeParam, kinds::Strings>) sigs.push_back(kTwoSorts);
  std::mt19937 rng(36);
  std::size_t nonEmpty = 0;
  for (const auto& named : sigs) {
    const auto sig = X::sig(named);
    const std::vector<typename X::System> none = {{}};
    D d;
    const auto terms = RC(sig, none).compileRR1(d, R1Terms());
    for (int i = 0; i < 300; ++i) {
      const auto r = X::rel(randomRelation(rng, named));
      const auto s = X::rel(randomRelation(rng, named));
      ASSERT_TRUE(rrn::rrnComposable(r, *terms, s));
      const auto got = rrn::rrnCompose(r, *terms, s);
      expectSame(got, composeByCylinders(r, *terms, s), "case " + std::to_string(i));
      nonEmpty += got.ta.finals.empty() ? 0 : 1;
    }
  }
  // Most cases compose to something.
  EXPECT_GT(nonEmpty, 50u);
}

// The compiler's relations: the stored automaton of every composition is the
// same either way, compositions of compositions included.
TYPED_TEST(CompositionTest, CompilerStoresTheSameAutomaton) {
  using X = Kit<TypeParam>;
  using RC = typename X::RC;
  using D = typename X::State;
  const std::vector<Trs> ts = {Fwd(0)};
  const RR2_rel step = R2Step(ts), steps = R2StepsEq(ts), back = R2Inv(R2StepsEq(ts));
  const std::vector<RR2_rel> exprs = {
      R2Comp(step, R2Inv(step)),
      R2Comp(R2Inv(step), step),
      R2Comp(steps, back),
      R2Comp(R2Inv(steps), steps),
      R2Comp(R2Eq(), step),
      R2Comp(step, R2Eq()),
      R2Comp(R2Diff(step, step), steps),
      R2Comp(steps, R2Prod(R1NF(ts), R1NF(ts))),
      R2Comp(R2Prod(R1Terms(), R1NF(ts)), R2Inv(steps)),
      R2Comp(R2Comp(step, steps), R2Comp(back, R2Inv(step))),
      R2Comp(R2StepsNF(ts), R2Inv(R2StepsNF(ts))),
  };
  struct Case {
    bool twoSorts;
    std::vector<util::SRule> rules;
  };
  const std::vector<Case> cases = {
      {false, {}},
      {false, {R(C("a"), C("b"))}},
      // Constants joined through several middle terms: a ->* b, and both
      // reach g(a, a) and g(b, a).
      {false,
       {R(C("a"), C("b")), R(C("b"), C("g", {C("a"), C("a")})), R(C("a"), C("g", {C("b"), C("a")})),
        R(C("g", {C("a"), C("a")}), C("g", {C("b"), C("a")}))}},
      {false, {R(C("a"), C("f", {C("a")})), R(C("f", {V("x")}), C("b"))}},
      {false, {R(C("g", {V("x"), V("y")}), V("x")), R(C("b"), C("g", {C("a"), C("a")}))}},
      {false, {R(C("f", {C("f", {V("x")})}), C("a")), R(C("g", {C("a"), V("y")}), C("f", {V("y")}))}},
      {true, {R(C("h", {C("k"), V("x")}), V("x")), R(C("a"), C("f", {C("a")}))}},
  };
  for (const auto& c : cases) {
    // The decision's symbols have one sort.
    if (std::is_same_v<TypeParam, kinds::Shipped> && c.twoSorts) continue;
    const auto sig = X::sig(c.twoSorts ? kTwoSorts : kOneSort);
    const auto systems = X::systems({c.rules});
    RC product(sig, systems), cylinders(sig, systems);
    cylinders.setCylinderComposition(true);
    D d1, d2;
    for (std::size_t i = 0; i < exprs.size(); ++i) {
      const auto got = product.compileRR2(d1, exprs[i]);
      const auto want = cylinders.compileRR2(d2, exprs[i]);
      expectSame(*got, *want, "expression " + std::to_string(i) + ", " + std::to_string(c.rules.size()) + " rules");
    }
  }
}

// Middle terms larger and smaller than the outer ones pad one track or the
// other: the composed relation holds exactly the pairs with a middle term.
TYPED_TEST(CompositionTest, PaddedMiddleTrack) {
  using X = Kit<TypeParam>;
  using RC = typename X::RC;
  using D = typename X::State;
  const auto sig = X::sig(kOneSort);
  // a -> f(a) grows a term, g(x, y) -> b shrinks it.
  const std::vector<util::SRule> rules = {R(C("a"), C("f", {C("a")})), R(C("g", {V("x"), V("y")}), C("b"))};
  const auto systems = X::systems({rules});
  const RC rc(sig, systems);
  D d;
  const std::vector<Trs> ts = {Fwd(0)};
  const auto twice = rc.compileRR2(d, R2Comp(R2Step(ts), R2Step(ts)));
  const auto named = Kit<TypeParam>::named(*twice);
  const auto holds = [&](const STerm& s, const STerm& t) { return rrn::testing::holds(named, {s, t}); };
  const STerm a = C("a"), b = C("b");
  const auto f = [](const STerm& x) { return C("f", {x}); };
  const auto g = [](const STerm& x, const STerm& y) { return C("g", {x, y}); };
  EXPECT_TRUE(holds(a, f(f(a))));
  EXPECT_TRUE(holds(g(a, a), b));        // through g(f(a), a)
  EXPECT_TRUE(holds(g(g(a, a), a), b));  // through g(b, a)
  EXPECT_TRUE(holds(g(a, b), g(f(f(a)), b)));
  EXPECT_FALSE(holds(a, f(a)));
  EXPECT_FALSE(holds(f(a), b));
  EXPECT_FALSE(holds(g(a, a), g(a, a)));
  EXPECT_FALSE(holds(g(a, b), g(f(a), b)));  // one step
  EXPECT_FALSE(holds(b, b));
}

// What the product does not take is left to the cylinders.
TEST(CompositionTest, ComposableOperands) {
  using X = Kit<kinds::Strings>;
  const NamedSig sig = {{"a", {}, "0"}, {"f", {"0"}, "0"}};
  NamedRel pair{2, sig, {{0}, {{NamedSym{"a", "a"}, {}, 0}}, {}}};
  NamedRel terms{1, sig, {{0}, {{NamedSym{"a"}, {}, 0}, {NamedSym{"f"}, {0}, 0}}, {}}};
  const auto withEps = [](NamedRel r) {
    r.ta.eps.push_back({0, 0});
    return r;
  };
  const auto widen = [](NamedRel r) {
    r.ta.trans.front().symbol.push_back(std::nullopt);
    return r;
  };
  NamedRel absentTerm = terms;
  absentTerm.ta.trans.front().symbol = NamedSym{std::nullopt};
  NamedRel unary = pair;
  unary.arity = 1;
  struct Case {
    NamedRel r, t, s;
    bool composable;
  };
  const std::vector<Case> cases = {
      {pair, terms, pair, true},           {withEps(pair), terms, pair, false}, {pair, withEps(terms), pair, false},
      {pair, terms, withEps(pair), false}, {widen(pair), terms, pair, false},   {pair, terms, widen(pair), false},
      {pair, widen(terms), pair, false},   {pair, absentTerm, pair, false},     {unary, terms, pair, false},
      {pair, pair, pair, false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(rrn::rrnComposable(X::rel(cases[i].r), X::rel(cases[i].t), X::rel(cases[i].s)), cases[i].composable) << i;
  // States too far apart for one key.
  NamedRel far = pair;
  far.ta.trans.push_back({NamedSym{"a", "a"}, {}, ta::StateId{1} << 58});
  EXPECT_TRUE(rrn::rrnComposable(X::rel(far), X::rel(terms), X::rel(pair)));
  EXPECT_FALSE(rrn::rrnComposable(X::rel(far), X::rel(terms), X::rel(far)));
  NamedRel wide = pair;
  wide.ta.finals = {-(ta::StateId{1} << 61), ta::StateId{1} << 61};
  EXPECT_FALSE(rrn::rrnComposable(X::rel(pair), X::rel(terms), X::rel(wide)));
}

}  // namespace
}  // namespace tarn::formula
