/*
 * Tests the immutable values that stand for formulas, relations and log entries: building,
 * inspection, order, hashing and release. Equal values built apart share one node, and several
 * tests depend on that, for lookups as much as for speed on heavily shared trees. The order is
 * constructor first, then fields from left to right; it is checked on chosen pairs and also
 * against a plain recursive version written here, on values drawn by Gen. The last tests stress
 * the node table with long chains, several threads and a small call stack.
 */
#include "FormulaLanguage/Type.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <thread>

#include <boost/container_hash/hash.hpp>
#include <boost/unordered/unordered_flat_map.hpp>

#include "FormulaLanguage/SmallStack.hpp"
#include "FormulaLanguage/StructuralText.hpp"
#include "Util/Check.hpp"

using namespace tarn::formula;

namespace {

constexpr auto LT = std::strong_ordering::less;
constexpr auto EQ = std::strong_ordering::equal;
constexpr auto GT = std::strong_ordering::greater;

// Orderings are compared as text so that a failure prints a readable sign, since
// std::strong_ordering has no stream output.
std::string ordText(std::strong_ordering o) { return o == LT ? "<" : o == EQ ? "=" : ">"; }

// Checks one pair against all comparison operators, so that an operator defined on its own cannot
// drift from <=>. For a wanted LT, b <=> a must be GT, and <, <= and != must hold while the other
// three do not. The trace names the pair in the failure message.
template <class T>
void expectOrder(const T& a, const T& b, std::strong_ordering want, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(ordText(a <=> b), ordText(want));
  // The reverse comparison and the derived tests agree with it.
  const auto rev = want == LT ? GT : want == GT ? LT : EQ;
  EXPECT_EQ(ordText(b <=> a), ordText(rev));
  EXPECT_EQ(a == b, want == EQ);
  EXPECT_EQ(a != b, want != EQ);
  EXPECT_EQ(a < b, want == LT);
  EXPECT_EQ(a <= b, want != GT);
  EXPECT_EQ(a > b, want == GT);
  EXPECT_EQ(a >= b, want != LT);
}

// Naive structural order over the inspection interface, written from the
// rule (constructor first, then fields left to right) for differential checks.
std::strong_ordering naive(const Formula& a, const Formula& b);
// Declared ahead of the bodies because unary and binary relations contain each other, and because
// naiveList needs the overloads visible where it is defined.
std::strong_ordering naive(const RR1_rel& a, const RR1_rel& b);
std::strong_ordering naive(const RR2_rel& a, const RR2_rel& b);
std::strong_ordering naive(const GTT_rel& a, const GTT_rel& b);

// The first unequal position decides. If there is none, the shorter list is smaller, so [] comes
// before [FTrue], and [FTrue] before [FTrue, FTrue].
template <class T>
std::strong_ordering naiveList(const std::vector<T>& a, const std::vector<T>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (auto c = naive(a[i], b[i]); c != 0) return c;
  return a.size() <=> b.size();
}
std::strong_ordering naiveTrs(const std::vector<Trs>& a, const std::vector<Trs>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    // The direction outweighs the index: Fwd 7 is smaller than Bwd 0.
    if (auto c = a[i].tag <=> b[i].tag; c != 0) return c;
    if (auto c = a[i].index <=> b[i].index; c != 0) return c;
  }
  return a.size() <=> b.size();
}

std::strong_ordering naive(const GTT_rel& a, const GTT_rel& b) {
  using T = GTT_rel::Tag;
  // Beyond this point both tags are equal, so an accessor that fits a also fits b. The accessors
  // refuse a wrong tag, which makes this test a precondition for the switch. The other overloads
  // work the same way.
  if (a.tag() != b.tag()) return a.tag() <=> b.tag();
  switch (a.tag()) {
    case T::ARoot:
    case T::GSteps: return naiveTrs(a.trs(), b.trs());
    case T::GInv:
    case T::ATrancl:
    case T::GTrancl: return naive(a.g(), b.g());
    // What remains are the two-operand constructors AUnion, AComp and GComp.
    default:
      if (auto c = naive(a.g(), b.g()); c != 0) return c;
      return naive(a.h(), b.h());
  }
}
std::strong_ordering naive(const RR1_rel& a, const RR1_rel& b) {
  using T = RR1_rel::Tag;
  if (a.tag() != b.tag()) return a.tag() <=> b.tag();
  switch (a.tag()) {
    case T::R1Terms: return EQ;
    case T::R1NF: return naiveTrs(a.trs(), b.trs());
    case T::R1Inf:
    case T::R1Fin: return naive(a.r(), b.r());
    case T::R1Proj:
      // The index is the first field of R1Proj, so it decides before the relation is looked at.
      if (auto c = a.index() <=> b.index(); c != 0) return c;
      return naive(a.r(), b.r());
    // R1Union, R1Inter and R1Diff end up here.
    default:
      if (auto c = naive(a.a(), b.a()); c != 0) return c;
      return naive(a.b(), b.b());
  }
}
std::strong_ordering naive(const RR2_rel& a, const RR2_rel& b) {
  using T = RR2_rel::Tag;
  if (a.tag() != b.tag()) return a.tag() <=> b.tag();
  // Settles the constructors that hold a list of systems before the switch. Without it they would
  // fall into the default branch and call r(), which they do not have.
  if (a.hasTrs()) return naiveTrs(a.trs(), b.trs());
  switch (a.tag()) {
    case T::R2GTT:
      if (auto c = naive(a.gtt(), b.gtt()); c != 0) return c;
      if (auto c = a.pos() <=> b.pos(); c != 0) return c;
      return a.ext() <=> b.ext();
    case T::R2Diag: return naive(a.a(), b.a());
    case T::R2Prod:
      if (auto c = naive(a.a(), b.a()); c != 0) return c;
      return naive(a.b(), b.b());
    case T::R2Inv:
    case T::R2Reflc: return naive(a.r(), b.r());
    case T::R2Eq: return EQ;
    // R2Union, R2Inter, R2Diff and R2Comp, with the left operand first.
    default:
      if (auto c = naive(a.r(), b.r()); c != 0) return c;
      return naive(a.q(), b.q());
  }
}
// Plain recursion that visits shared parts again each time they occur, so it suits small values
// only; the random test keeps its depth at 4 or below.
std::strong_ordering naive(const Formula& a, const Formula& b) {
  using T = Formula::Tag;
  if (a.tag() != b.tag()) return a.tag() <=> b.tag();
  switch (a.tag()) {
    case T::FRR1:
      if (auto c = naive(a.a(), b.a()); c != 0) return c;
      return a.x() <=> b.x();
    case T::FRR2:
      if (auto c = naive(a.r(), b.r()); c != 0) return c;
      if (auto c = a.x() <=> b.x(); c != 0) return c;
      return a.y() <=> b.y();
    case T::FAnd:
    case T::FOr: return naiveList(a.list().toVector(), b.list().toVector());
    case T::FNot:
    case T::FExists:
    case T::FForall: return naive(a.body(), b.body());
    case T::FTrue:
    case T::FFalse: return EQ;
    case T::FExtendSig:
      if (auto c = naive(a.body(), b.body()); c != 0) return c;
      return a.count() <=> b.count();
    case T::FRestrict:
      if (auto c = naive(a.body(), b.body()); c != 0) return c;
      // std::vector compares lexicographically, which is the same rule that naiveList spells out.
      return a.systems() <=> b.systems();
  }
  // Each listed tag returns inside the switch; this line just gives the function a value on the
  // remaining path.
  return EQ;
}

// Random values over small alphabets, so that many share structure.
struct Gen {
  std::mt19937 rng;
  // Within one program, equal seeds and an equal sequence of calls are meant to give equal values;
  // the threading test builds on this. Do not write down the value a seed yields: the distribution
  // and the order in which arguments are evaluated differ between toolchains.
  explicit Gen(unsigned seed) : rng(seed) {}
  // Gives 0 to n - 1, so n has to be at least 1.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  std::vector<Trs> trs() {
    std::vector<Trs> ts;
    // Zero to two entries, with forward indices -1 or 0 and backward indices 0 or 1. The narrow
    // ranges make equal lists likely, and the order of negative numbers is tested too.
    for (int i = pick(3); i > 0; --i) ts.push_back(pick(2) ? Fwd(pick(2) - 1) : Bwd(pick(2)));
    return ts;
  }
  GTT_rel gtt(int depth) {
    // At depth 0 or below, only 0 and 7 can be chosen, the two constructors without an operand of
    // their own type. This ends the recursion; 7 is handled by the default branch.
    int k = depth <= 0 ? (pick(2) ? 0 : 7) : pick(8);
    switch (k) {
      case 0: return ARoot(trs());
      case 1: return GInv(gtt(depth - 1));
      case 2: return AUnion(gtt(depth - 1), gtt(depth - 1));
      case 3: return ATrancl(gtt(depth - 1));
      case 4: return GTrancl(gtt(depth - 1));
      case 5: return AComp(gtt(depth - 1), gtt(depth - 1));
      case 6: return GComp(gtt(depth - 1), gtt(depth - 1));
      default: return GSteps(trs());
    }
  }
  RR1_rel rr1(int depth) {
    // Picks 0 or 1 once the depth is used up, R1Terms or R1NF, neither of which goes deeper.
    int k = depth <= 0 ? pick(2) : pick(8);
    switch (k) {
      case 0: return R1Terms();
      case 1: return R1NF(trs());
      case 2: return R1Inf(rr2(depth - 1));
      case 3: return R1Proj(pick(3) - 1, rr2(depth - 1));
      case 4: return R1Union(rr1(depth - 1), rr1(depth - 1));
      case 5: return R1Inter(rr1(depth - 1), rr1(depth - 1));
      case 6: return R1Diff(rr1(depth - 1), rr1(depth - 1));
      default: return R1Fin(rr2(depth - 1));
    }
  }
  RR2_rel rr2(int depth) {
    // With no depth left, k runs from 8 to 25 and so skips the constructors that need operands.
    int k = depth <= 0 ? 8 + pick(18) : pick(26);
    switch (k) {
      // The casts rely on both step enumerations having the values 0, 1 and 2.
      case 0: return R2GTT(gtt(depth - 1), static_cast<Pos_step>(pick(3)), static_cast<Ext_step>(pick(3)));
      case 1: return R2Diag(rr1(depth - 1));
      case 2: return R2Prod(rr1(depth - 1), rr1(depth - 1));
      case 3: return R2Inv(rr2(depth - 1));
      case 4: return R2Union(rr2(depth - 1), rr2(depth - 1));
      case 5: return R2Inter(rr2(depth - 1), rr2(depth - 1));
      case 6: return R2Diff(rr2(depth - 1), rr2(depth - 1));
      case 7: return R2Comp(rr2(depth - 1), rr2(depth - 1));
      case 8: return R2Eq();
      // 9 can still be drawn at depth 0, where R2Reflc would need another relation, so R2Eq takes
      // its place.
      case 9: return depth <= 0 ? R2Eq() : R2Reflc(rr2(depth - 1));
      // Here k is used as the tag's numeric value, so 10 to 25 must be exactly the constructors
      // with a list of systems. R2WithTrs refuses other tags when checks are on, so a new or moved
      // tag means changing these numbers.
      default: return R2WithTrs(static_cast<RR2_rel::Tag>(k), trs());
    }
  }
  Formula formula(int depth) {
    // At the bottom, k is 0, 1, 7 or 8 with equal chance: one of the two atoms, FTrue or FFalse.
    // The atoms then ask for relations at a negative depth, which the relation generators treat
    // like 0.
    int k = depth <= 0 ? (pick(2) ? pick(2) : 7 + pick(2)) : pick(11);
    switch (k) {
      case 0: return FRR1(rr1(depth - 1), pick(3) - 1);
      case 1: return FRR2(rr2(depth - 1), pick(2), pick(2));
      case 2:
      // FAnd and FOr share the code and get zero to two parts, so empty lists and lists with one
      // element occur as well.
      case 3: {
        std::vector<Formula> fs;
        for (int i = pick(3); i > 0; --i) fs.push_back(formula(depth - 1));
        return k == 2 ? FAnd(fs) : FOr(fs);
      }
      case 4: return FNot(formula(depth - 1));
      case 5: return FExists(formula(depth - 1));
      case 6: return FForall(formula(depth - 1));
      case 7: return FTrue();
      case 8: return FFalse();
      case 9: return FExtendSig(formula(depth - 1), pick(3) - 1);
      default: {
        std::vector<Int> ns;
        // Entries range from -1 to 1 and may repeat; the list keeps them as drawn.
        for (int i = pick(3); i > 0; --i) ns.push_back(pick(3) - 1);
        return FRestrict(formula(depth - 1), ns);
      }
    }
  }
};

RR2_rel rStep0() { return R2Step({Fwd(0)}); }

}  // namespace

// Constructors must not simplify, sort or drop repeats. A rewrite such as turning R2Reflc over
// R2Step into R2StepEq would keep the meaning and still break these checks, as well as the tree
// tests that compare exact shapes.
TEST(FormulaType, ValuesOfTheSameMeaningAreStillDistinct) {
  const std::vector<Trs> ts = {Fwd(0)};
  EXPECT_NE(R2StepEq(ts), R2Reflc(R2Step(ts)));
  EXPECT_NE(R2Eq(), R2Diag(R1Terms()));
  EXPECT_NE(R2Step({Fwd(0), Fwd(1)}), R2Step({Fwd(1), Fwd(0)}));
  EXPECT_NE(FAnd({FTrue(), FTrue()}), FAnd({FTrue()}));
}

TEST(FormulaType, InspectionGivesConstructorAndFieldsInOrder) {
  // Each accessor should return the argument given at its place in the constructor call, so the
  // operands here are all different.
  const RR2_rel g = R2GTT(GComp(GInv(GSteps({Fwd(2)})), ARoot({Bwd(1)})), PNonRoot, EStrictParallel);
  ASSERT_EQ(g.tag(), RR2_rel::Tag::R2GTT);
  EXPECT_EQ(g.pos(), PNonRoot);
  EXPECT_EQ(g.ext(), EStrictParallel);
  ASSERT_EQ(g.gtt().tag(), GTT_rel::Tag::GComp);
  EXPECT_EQ(g.gtt().g(), GInv(GSteps({Fwd(2)})));
  EXPECT_EQ(g.gtt().h().trs(), std::vector<Trs>{Bwd(1)});

  // A negative index is stored as given; no range is enforced on it.
  const RR1_rel p = R1Proj(-4, R2Prod(R1Terms(), R1NF({Fwd(3)})));
  ASSERT_EQ(p.tag(), RR1_rel::Tag::R1Proj);
  EXPECT_EQ(p.index(), -4);
  EXPECT_EQ(p.r().b(), R1NF({Fwd(3)}));

  const Formula f = FRestrict(FAnd({FRR2(rStep0(), 3, -1), FExtendSig(FRR1(p, 7), 2)}), {2, 0});
  ASSERT_EQ(f.tag(), Formula::Tag::FRestrict);
  EXPECT_EQ(f.systems(), (std::vector<Int>{2, 0}));
  const auto list = f.body().list();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].r(), rStep0());
  EXPECT_EQ(list[0].x(), 3);
  EXPECT_EQ(list[0].y(), -1);
  EXPECT_EQ(list[1].count(), 2);
  EXPECT_EQ(list[1].body().a(), p);
  EXPECT_EQ(list[1].body().x(), 7);
  // Walking the list must give the parts in the order in which they were passed to FAnd.
  std::vector<Formula::Tag> tags;
  for (Formula g2 : list) tags.push_back(g2.tag());
  EXPECT_EQ(tags, (std::vector<Formula::Tag>{Formula::Tag::FRR2, Formula::Tag::FExtendSig}));
  EXPECT_TRUE(R2Join({}).hasTrs());
  EXPECT_FALSE(R2Reflc(R2Eq()).hasTrs());
}

// Every field accessor checks the tag: a wrong one would read another
// constructor's field (FExtendSig's count as a variable), a field of another
// expression type (R2Inv's operand as a set) or past the node's fields.
TEST(FormulaType, FieldAccessorsRejectOtherTags) {
  // The rejections come from checks that a build can switch off; without them there is no
  // exception to wait for.
  if (!tarn::util::kChecks) GTEST_SKIP() << "checks are off in this build";
  const RR2_rel gttRel = R2GTT(AUnion(ARoot({Fwd(0)}), GSteps({Bwd(1)})), PAny, ESingle);
  const RR1_rel proj = R1Proj(1, rStep0());
  const Formula ext = FExtendSig(FRR1(R1Terms(), 0), 2);
  const Formula restrict = FRestrict(FTrue(), {3, 1});
  struct Case {
    const char* what;
    // Stored as a function so that the accessor runs inside EXPECT_THROW or EXPECT_NO_THROW.
    // Called directly, a rejection would escape while the table is being built.
    std::function<void()> call;
    bool allowed;
  };
  // Accepted calls stand among the rejected ones to show that the check compares tags and does not
  // simply throw. Lambdas with [&] refer to the four values above, which outlive the table.
  const std::vector<Case> cases = {
      {"FRR1 x", [] { (void)FRR1(R1Terms(), 0).x(); }, true},
      {"FRR1 y", [] { (void)FRR1(R1Terms(), 0).y(); }, false},
      {"FRR1 r", [] { (void)FRR1(R1Terms(), 0).r(); }, false},
      {"FRR2 a", [] { (void)FRR2(rStep0(), 0, 1).a(); }, false},
      {"FExtendSig count", [&] { (void)ext.count(); }, true},
      {"FExtendSig x", [&] { (void)ext.x(); }, false},
      {"FExtendSig systems", [&] { (void)ext.systems(); }, false},
      {"FRestrict body", [&] { (void)restrict.body(); }, true},
      {"FRestrict count", [&] { (void)restrict.count(); }, false},
      {"FNot list", [] { (void)FNot(FTrue()).list(); }, false},
      {"FAnd body", [] { (void)FAnd({FTrue()}).body(); }, false},
      {"FTrue body", [] { (void)FTrue().body(); }, false},
      {"R1Proj index", [&] { (void)proj.index(); }, true},
      {"R1Inf index", [] { (void)R1Inf(rStep0()).index(); }, false},
      {"R1Fin r", [] { (void)R1Fin(rStep0()).r(); }, true},
      {"R1Union r", [] { (void)R1Union(R1Terms(), R1Terms()).r(); }, false},
      {"R1Proj a", [&] { (void)proj.a(); }, false},
      {"R1Terms trs", [] { (void)R1Terms().trs(); }, false},
      {"R2Reflc r", [] { (void)R2Reflc(R2Eq()).r(); }, true},
      {"R2Reflc q", [] { (void)R2Reflc(R2Eq()).q(); }, false},
      {"R2Inv a", [] { (void)R2Inv(R2Eq()).a(); }, false},
      {"R2Diag b", [] { (void)R2Diag(R1Terms()).b(); }, false},
      {"R2Prod r", [] { (void)R2Prod(R1Terms(), R1Terms()).r(); }, false},
      {"R2GTT trs", [&] { (void)gttRel.trs(); }, false},
      {"R2Join trs", [] { (void)R2Join({Fwd(0)}).trs(); }, true},
      {"R2Step gtt", [] { (void)rStep0().gtt(); }, false},
      {"R2Eq pos", [] { (void)R2Eq().pos(); }, false},
      {"R2Diff ext", [] { (void)R2Diff(R2Eq(), R2Eq()).ext(); }, false},
      {"AUnion h", [&] { (void)gttRel.gtt().h(); }, true},
      {"AUnion trs", [&] { (void)gttRel.gtt().trs(); }, false},
      {"GInv h", [] { (void)GInv(ARoot({})).h(); }, false},
      {"GSteps g", [] { (void)GSteps({Fwd(0)}).g(); }, false},
      {"R2WithTrs R2Join", [] { (void)R2WithTrs(RR2_rel::Tag::R2Join, {}); }, true},
      {"R2WithTrs R2Reflc", [] { (void)R2WithTrs(RR2_rel::Tag::R2Reflc, {}); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.allowed)
      EXPECT_NO_THROW(c.call());
    else
      EXPECT_THROW(c.call(), tarn::util::InternalError);
  }
}

// A default-constructed value is an ordinary, usable one and not an empty handle. GTT_rel has no
// constructor without arguments, so its default is ARoot with an empty list.
TEST(FormulaType, DefaultsAreTheNullaryValues) {
  EXPECT_EQ(Formula(), FTrue());
  EXPECT_EQ(RR1_rel(), R1Terms());
  EXPECT_EQ(RR2_rel(), R2Eq());
  EXPECT_EQ(GTT_rel(), ARoot({}));
}

TEST(FormulaType, OrderFollowsConstructorThenFields) {
  const RR2_rel r = rStep0(), r2 = R2Eq();
  const GTT_rel g = ARoot({Fwd(0)});
  struct Case {
    const char* what;
    std::strong_ordering got;
    std::strong_ordering want;
  };
  // Many rows make a later field point the other way, so that reading fields in the wrong order
  // changes the result. In "R2GTT position before extension", PRoot is less than PNonRoot and
  // decides, although EStrictParallel is greater than ESingle.
  const std::vector<Case> cases = {
      {"Fwd 7 < Bwd 0", Fwd(7) <=> Bwd(0), LT},
      {"Fwd -1 < Fwd 0", Fwd(-1) <=> Fwd(0), LT},
      {"PRoot < PNonRoot", PRoot <=> PNonRoot, LT},
      {"PNonRoot < PAny", comparePosStep(PNonRoot, PAny), LT},
      {"ESingle < EParallel", ESingle <=> EParallel, LT},
      {"EParallel < EStrictParallel", EParallel <=> EStrictParallel, LT},
      {"EDistribAndOr < EDistribOrAnd", EDistribAndOr <=> EDistribOrAnd, LT},
      {"Empty < Nonempty", Empty <=> Nonempty, LT},
      {"ARoot [] least GTT", ARoot({}) <=> GInv(ARoot({})), LT},
      {"ARoot [] < ARoot [Fwd 0]", ARoot({}) <=> g, LT},
      {"ARoot [Fwd 0] < ARoot [Fwd 0, Fwd 1]", g <=> ARoot({Fwd(0), Fwd(1)}), LT},
      {"GSteps > GComp", GSteps({}) <=> GComp(g, g), GT},
      {"R1Terms least RR1", R1Terms() <=> R1NF({}), LT},
      {"R1Proj 0 r < R1Proj 1 r'", R1Proj(0, R2Join({Bwd(9)})) <=> R1Proj(1, R2GTT(g, PRoot, ESingle)), LT},
      {"R1Proj same index by relation", R1Proj(1, R2Eq()) <=> R1Proj(1, R2Diag(R1Terms())), GT},
      {"R2Join greatest", R2Join({}) <=> R2Meet({Bwd(5)}), GT},
      {"R2Join greater than R2GTT", R2Join({}) <=> R2GTT(g, PAny, EStrictParallel), GT},
      {"R2Step ts < R2StepEq ts", R2Step({Bwd(3)}) <=> R2StepEq({Fwd(0)}), LT},
      {"R2GTT position before extension", R2GTT(g, PRoot, EStrictParallel) <=> R2GTT(g, PNonRoot, ESingle), LT},
      {"R2GTT transducer before position", R2GTT(ARoot({}), PAny, EStrictParallel) <=> R2GTT(g, PRoot, ESingle), LT},
      {"FAnd [] < FAnd [FTrue]", FAnd({}) <=> FAnd({FTrue()}), LT},
      {"FAnd [FTrue] < FAnd [FFalse]", FAnd({FTrue()}) <=> FAnd({FFalse()}), LT},
      {"FRR2 r 0 5 < FRR2 r 1 0", FRR2(r, 0, 5) <=> FRR2(r, 1, 0), LT},
      {"FRR2 relation first", FRR2(r2, 9, 9) <=> FRR2(r, 0, 0), LT},
      {"FRR1 relation before variable", FRR1(R1NF({}), 0) <=> FRR1(R1Terms(), 5), GT},
      {"FForall g < FTrue", FForall(FFalse()) <=> FTrue(), LT},
      {"FRestrict > FExtendSig", FRestrict(FTrue(), {0}) <=> FExtendSig(FFalse(), 9), GT},
      {"FExtendSig body before count", FExtendSig(FTrue(), 9) <=> FExtendSig(FFalse(), 0), LT},
      {"FRestrict body before list", FRestrict(FTrue(), {5}) <=> FRestrict(FFalse(), {}), LT},
      {"FRestrict list prefix first", FRestrict(FTrue(), {0}) <=> FRestrict(FTrue(), {0, -1}), LT},
      {"negative integers", FRR1(R1Terms(), -1) <=> FRR1(R1Terms(), 0), LT},
      {"Size 1 0 0 > Size 0 9 9", Size(1, 0, 0) <=> Size(0, 9, 9), GT},
      {"IRR2 before IAnd", IRR2(r, 5, 5) <=> IAnd({}), LT},
      {"IRepl law before list", IRepl(EDistribAndOr, {9}, 9) <=> IRepl(EDistribOrAnd, {}, 0), LT},
      {"IRepl list before step", IRepl(EDistribAndOr, {1}, 0) <=> IRepl(EDistribAndOr, {0}, 9), GT},
      {"IRename step before list", IRename(1, {}) <=> IRename(0, {5}), GT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ordText(c.got), ordText(c.want));
  }
}

TEST(FormulaType, DerivedTestsAgreeWithComparison) {
  // One pair for each kind of value, with each possible outcome appearing at least once;
  // expectOrder does the reverse and derived checks.
  expectOrder(FRR2(rStep0(), 0, 1), FRR2(rStep0(), 0, 1), EQ, "equal atoms");
  expectOrder(FNot(FTrue()), FNot(FFalse()), LT, "negations");
  expectOrder(R1Inf(R2Eq()), R1Fin(R2Eq()), LT, "RR1");
  expectOrder(GInv(ARoot({Bwd(0)})), GInv(ARoot({Fwd(0)})), GT, "GTT");
  expectOrder(Fwd(1), Bwd(1), LT, "Trs");
}

// The four steps differ in one or two components at a time. b comes before d because FTrue is less
// than FFalse, even though b has the longer size list. Likewise c1 comes before c2 because Empty
// is less than Nonempty, although 9 is greater than 0.
TEST(FormulaType, LogValuesCompareByComponentsInOrder) {
  const Formula f = FTrue();
  const ProofStep a{2, IAnd({}), f, {}};
  const ProofStep b{2, IAnd({}), f, {Size(0, 0, 0)}};
  const ProofStep c{3, IAnd({}), FFalse(), {}};
  const ProofStep d{2, IAnd({}), FFalse(), {}};
  expectOrder(a, b, LT, "sizes: empty list first");
  expectOrder(b, c, LT, "step number first");
  expectOrder(b, d, LT, "formula before sizes");
  expectOrder(ProofStep{2, INot(0), f, {}}, ProofStep{2, IAnd({5}), f, {}}, GT, "inference after number");
  const Certificate c1{{a}, Empty, 9};
  const Certificate c2{{a}, Nonempty, 0};
  expectOrder(c1, c2, LT, "claim before integer");
  expectOrder(Certificate{{}, Nonempty, 0}, c1, LT, "steps first");
  expectOrder(c1, Certificate{{a}, Empty, 9}, EQ, "equal certificates");
}

TEST(FormulaType, MaxAndMinAgreeWithTheOrder) {
  EXPECT_EQ(std::max(PRoot, PAny), PAny);
  EXPECT_EQ(std::max(PAny, PRoot), PAny);
  // FNot precedes FTrue in constructor order, so the larger tree is the smaller value; size plays
  // no part.
  EXPECT_EQ(std::min(FNot(FTrue()), FTrue()), FNot(FTrue()));
  EXPECT_EQ(std::max(R2Eq(), R2Join({})), R2Join({}));
}

// These helpers must return fixed shapes without simplifying: a double complement stays double,
// and fIff(p, p) keeps both of its equal halves. The implication from the first argument to the
// second comes first, so swapping the arguments of r2Iff gives another value.
TEST(FormulaType, DerivedConnectivesBuildTheFixedShapes) {
  const RR2_rel U = R2Prod(R1Terms(), R1Terms());
  const RR2_rel a = rStep0(), b = R2Steps({Bwd(1)});
  const Formula p = FRR2(a, 0, 1), q = FRR1(R1NF({Fwd(0)}), 0);
  EXPECT_EQ(r2Universal(), U);
  EXPECT_EQ(r2Compl(a), R2Diff(U, a));
  EXPECT_EQ(r2Compl(r2Compl(a)), R2Diff(U, R2Diff(U, a)));
  EXPECT_EQ(r2Implies(a, b), R2Union(R2Diff(U, a), b));
  EXPECT_EQ(r2Iff(a, b), R2Inter(R2Union(R2Diff(U, a), b), R2Union(R2Diff(U, b), a)));
  EXPECT_NE(r2Iff(a, b), r2Iff(b, a));
  EXPECT_EQ(fImplies(FFalse(), q), FOr({FNot(FFalse()), q}));
  EXPECT_EQ(fIff(p, q), FAnd({FOr({FNot(p), q}), FOr({FNot(q), p})}));
  EXPECT_EQ(fIff(p, p), FAnd({FOr({FNot(p), p}), FOr({FNot(p), p})}));
  // One shared universal relation under every complement.
  EXPECT_EQ(r2Compl(a).r().node(), r2Compl(b).r().node());
}

TEST(FormulaType, EqualValuesBuiltApartAreOneNodeWithOneHash) {
  auto build = [] {
    return FForall(FExists(FAnd({FRR2(R2Join({Fwd(0), Bwd(1)}), 0, 1), FNot(FRR1(R1Inf(R2Inv(R2Eq())), 1))})));
  };
  const Formula a = build(), b = build();
  // Compares node identity and not just equality: the second build must find the nodes of the
  // first one.
  EXPECT_EQ(a.node(), b.node());
  EXPECT_EQ(hash_value(a), hash_value(b));
  // The two hash adaptors have to agree, so that a value hashes alike in standard and Boost
  // containers.
  EXPECT_EQ(std::hash<Formula>{}(a), boost::hash<Formula>{}(b));
  // The lookup uses b although the entry was stored under a, which is how results can be reused
  // for a value that was built again.
  boost::unordered_flat_map<Formula, int, boost::hash<Formula>> memo;
  memo[a] = 1;
  EXPECT_EQ(memo.count(b), 1u);
  EXPECT_EQ(memo.count(FExists(a)), 0u);
}

// Draws 400 formulas of depth 1 to 4 and compares each with every seventh one: 58 partners each,
// 23200 pairs in all. The seed is fixed, so a failure can be repeated with the same build.
TEST(FormulaType, MatchesNaiveStructuralOrderOnRandomValues) {
  Gen gen(12345);
  std::vector<Formula> fs;
  for (int i = 0; i < 400; ++i) fs.push_back(gen.formula(1 + gen.pick(4)));
  // Guards against a run without equal pairs. The 58 pairs where i equals j already count, and
  // repeated small formulas add more.
  int equal = 0;
  for (std::size_t i = 0; i < fs.size(); ++i)
    for (std::size_t j = 0; j < fs.size(); j += 7) {
      const auto want = naive(fs[i], fs[j]);
      ASSERT_EQ(ordText(fs[i] <=> fs[j]), ordText(want)) << toText(fs[i]) << " vs " << toText(fs[j]);
      ASSERT_EQ(fs[i] == fs[j], want == EQ);
      if (want == EQ) ++equal;
    }
  EXPECT_GT(equal, 0);
  // A sort under the order is a sort under the naive order.
  std::sort(fs.begin(), fs.end());
  // Neighbours may be equal, since the random values repeat, so the check only rules out a
  // descending pair.
  for (std::size_t i = 1; i < fs.size(); ++i) ASSERT_NE(naive(fs[i - 1], fs[i]), GT);
}

TEST(FormulaType, ValuesDifferingOnlyDeepInsideCompareByThatDifference) {
  // 5000 nested quantifiers and negations over one atom that differs in the
  // second variable, built twice; also through RR1/RR2 nesting.
  auto chain = [](Int y, Int depth) {
    // The relation chain is the same for each y, so two results differ in the atom's second
    // variable alone, below 5000 formula levels.
    RR2_rel r = R2Step({Fwd(0)});
    for (Int i = 0; i < depth; ++i) r = i % 2 ? R2Inv(r) : R2Diag(R1Inf(r));
    Formula f = FRR2(r, 0, y);
    // Every third level is a list whose first part is equal on both sides, so the comparison has
    // to move on to the second part to find the difference.
    for (Int i = 0; i < depth; ++i) f = i % 3 ? FNot(f) : FAnd({FTrue(), f});
    return f;
  };
  const Formula a = chain(1, 5000), b = chain(2, 5000), a2 = chain(1, 5000);
  EXPECT_EQ(a, a2);
  expectOrder(a, b, LT, "deep difference");
  // Wrapping keeps the order, since the difference stays the first unequal field: 2 is greater
  // than 1, so d is greater than c. FNot does not reverse anything.
  const Formula c = FAnd({FTrue(), FNot(a)}), d = FAnd({FTrue(), FNot(b)});
  expectOrder(d, c, GT, "deep difference below a list");
}

TEST(FormulaType, SharedEquivalenceChainsCompareWithoutBlowingUp) {
  // x0 <=> (x1 <=> (... <=> xn)) doubles its right operand at every level.
  auto chain = [](int n, Int last) {
    Formula f = FRR1(R1NF({Fwd(0)}), last);
    // fIff uses f twice, so 200 levels written out as a tree would hold about 2 to the power 200
    // copies of the innermost atom. With shared nodes, a level adds just a handful.
    for (int i = n; i > 0; --i) f = fIff(FRR1(R1NF({Fwd(0)}), i), f);
    return f;
  };
  // The limit is generous on purpose: work that grows with the number of nodes ends far below it,
  // while a walk that follows each copy would not end at all.
  const auto start = std::chrono::steady_clock::now();
  const Formula a = chain(200, 0), b = chain(200, 0), c = chain(200, 1);
  EXPECT_EQ(a, b);
  expectOrder(a, c, LT, "chains");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(FormulaType, LongChainsAreReleasedWithoutDeepRecursion) {
  Formula f = FTrue();
  RR2_rel r = R2Eq();
  // Taken after f and r exist, so their starting nodes are part of the baseline.
  const std::size_t before = detail::liveNodeCount();
  {
    for (int i = 0; i < 200000; ++i) f = FNot(f);
    for (int i = 0; i < 100000; ++i) r = i % 2 ? R2Inv(r) : R2Diag(R1Inf(r));
    // 200000 negations, 50000 inversions and 50000 pairs of R2Diag and R1Inf make 350000 new
    // nodes.
    EXPECT_GE(detail::liveNodeCount(), before + 350000);
    // This assignment drops the last owner of the whole chain. Releasing it by nested destructor
    // calls would need one or more frames per level.
    f = FTrue();
    r = R2Eq();
  }
  // Everything built here is gone from the table again.
  EXPECT_LE(detail::liveNodeCount(), before);
}

TEST(FormulaType, ConcurrentBuildersAgreeOnValues) {
  constexpr int kThreads = 8;
  // Sized before the threads start and not resized afterwards. Each thread appends to its own
  // entry only, so no lock is needed; the entries are read after the joins.
  std::vector<std::vector<std::string>> texts(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &texts] {
      // Same seeds on every thread: the same values, built and dropped in races.
      for (int round = 0; round < 30; ++round) {
        // A new generator per round makes the threads build the same formulas at about the same
        // time. The 50 values are dropped at the end of the round, so creating a node can meet its
        // release on another thread.
        Gen gen(static_cast<unsigned>(round));
        std::vector<Formula> keep;
        for (int i = 0; i < 50; ++i) keep.push_back(gen.formula(3));
        // Rounds 0, 10 and 20 are recorded, which gives three texts per thread.
        if (round % 10 == 0) texts[t].push_back(toText(FAnd(keep)));
      }
    });
  for (auto& th : threads) th.join();
  for (int t = 1; t < kThreads; ++t) EXPECT_EQ(texts[t], texts[0]);
  // Values built on other threads are the same nodes as ones built here.
  Gen gen(0);
  std::vector<Formula> mine;
  // The seed, the number of formulas and the depth must match those of round 0 above, otherwise
  // texts[0][0] is the wrong thing to compare with.
  for (int i = 0; i < 50; ++i) mine.push_back(gen.formula(3));
  EXPECT_EQ(toText(FAnd(mine)), texts[0][0]);
}

TEST(FormulaType, DeepValuesNeedNoDeepCallStack) {
  // onSmallStack takes a plain function pointer, so its lambda cannot capture; a static string is
  // reachable without that. The starting text makes the test fail if the thread never gets to run.
  static std::string why = "not run";
  onSmallStack([] {
    // Build, compare, write and release chains far deeper than the stack.
    auto chain = [](Int y) {
      Formula f = FRR2(R2Eq(), 0, y);
      for (int i = 0; i < 100000; ++i) f = i % 2 ? FNot(f) : FExists(f);
      return f;
    };
    const Formula a = chain(0), b = chain(1);
    // Cleared only after both chains were built, so from here on the string lists the checks that
    // failed.
    why.clear();
    if (!(a < b) || !(b > a) || a == b) why += "order ";
    // The variables 0 and 1 have one digit each, so both texts must be equally long. The chains
    // are released when the lambda returns, still on the small stack.
    if (toText(a).size() != toText(b).size()) why += "text ";
  });
  EXPECT_EQ(why, "");
}
