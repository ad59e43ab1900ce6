// The pair automata of transducers built from the pairs that a run can use
// (RelationCompiler::setUsablePairs) against the whole products that the
// finishing step trims: the same relations, stored as automata of the same
// size, on random systems of the shapes that the transducers treat apart.
#include <cstddef>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "FormulaCompiler/FormulaCompilerSymbols.hpp"
#include "FormulaCompiler/RelationCompiler.hpp"
#include "FormulaCompiler/RewriteOracle.hpp"
#include "RRn/Membership.hpp"
#include "TA/Subset.hpp"

namespace tarn::formula {
namespace {

using kinds::Kit;
using rrn::testing::STerm;
using testing::C;
using testing::R;
using testing::V;

template <class K>
class UsablePairsTest : public ::testing::Test {};
TYPED_TEST_SUITE(UsablePairsTest, kinds::SymbolKinds);

// What the left and the right sides of a random rule may hold.
enum class Shape { Ground, RightGround, VariableRight };

// A random term of height at most depth over a, b, f and g; with variables
// each a fresh one named prefix0, prefix1, ... (so that every side is linear
// and the two sides share none).
STerm randomTerm(std::mt19937& rng, int depth, bool variables, const std::string& prefix, int& next) {
  const int pick = static_cast<int>(rng() % (depth > 0 ? 6 : 3));
  if (pick == 0 && variables) return V(prefix + std::to_string(next++));
  if (pick <= 1) return C("a");
  if (pick == 2) return C("b");
  if (pick <= 4) return C("f", {randomTerm(rng, depth - 1, variables, prefix, next)});
  STerm l = randomTerm(rng, depth - 1, variables, prefix, next);
  return C("g", {std::move(l), randomTerm(rng, depth - 1, variables, prefix, next)});
}

std::vector<util::SRule> randomSystem(std::mt19937& rng, Shape shape) {
  std::vector<util::SRule> rules;
  for (std::size_t i = 0, n = 1 + rng() % 3; i < n; ++i) {
    int x = 0, y = 0;
    STerm l = randomTerm(rng, 2, shape != Shape::Ground, "x", x);
    rules.push_back(R(std::move(l), randomTerm(rng, 2, shape == Shape::VariableRight, "y", y)));
  }
  return rules;
}

template <class A>
std::size_t stateCount(const A& a) {
  return util::nubSorted(ta::states(a)).size();
}

TYPED_TEST(UsablePairsTest, SameRelationsAsTheWholeProducts) {
  using X = Kit<TypeParam>;
  using RC = typename X::RC;
  using D = typename X::State;
  const auto sig = X::sig(rrn::testing::sortedSig({{"a", 0}, {"b", 0}, {"f", 1}, {"g", 2}}));
  const std::vector<Trs> fwd = {Fwd(0)}, both = {Fwd(0), Bwd(0)}, two = {Fwd(0), Fwd(1)};
  const std::vector<RR2_rel> exprs = {
      R2Step(fwd),
      R2Steps(fwd),
      R2StepsEq(fwd),
      R2StepsEq(both),
      R2StepsNF(fwd),
      R2ParStep(both),
      R2RootSteps(fwd),
      R2NonRootSteps(fwd),
      R2NonRootStep(both),
      R2Join(fwd),
      R2Meet(two),
      R2StepsEq(two),
      R2GTT(GTrancl(AUnion(ARoot(fwd), GInv(ARoot({Fwd(1)})))), Pos_step::PNonRoot, Ext_step::EStrictParallel),
      R2GTT(GComp(GSteps(fwd), GInv(GSteps({Fwd(1)}))), Pos_step::PRoot, Ext_step::ESingle),
  };
  std::mt19937 rng(49);
  std::size_t nonEmpty = 0;
  for (int round = 0; round < 12; ++round) {
    const Shape shape = static_cast<Shape>(round % 3);
    const auto systems = X::systems({randomSystem(rng, shape), randomSystem(rng, shape)});
    for (const bool languageOnly : {false, true}) {
      RC used(sig, systems), whole(sig, systems);
      whole.setUsablePairs(false);
      used.setLanguageOnly(languageOnly);
      whole.setLanguageOnly(languageOnly);
      D d1, d2;
      for (std::size_t i = 0; i < exprs.size(); ++i) {
        const auto a = used.compileRR2(d1, exprs[i]);
        const auto b = whole.compileRR2(d2, exprs[i]);
        const std::string what = "round " + std::to_string(round) + ", expression " + std::to_string(i);
        ASSERT_TRUE(ta::isSubsetTA(a->ta, b->ta)) << what;
        ASSERT_TRUE(ta::isSubsetTA(b->ta, a->ta)) << what;
        // The finished automata are the same up to the numbering of states.
        EXPECT_EQ(a->ta.trans.size(), b->ta.trans.size()) << what;
        EXPECT_EQ(a->ta.finals.size(), b->ta.finals.size()) << what;
        EXPECT_EQ(stateCount(a->ta), stateCount(b->ta)) << what;
        nonEmpty += a->ta.finals.empty() ? 0 : 1;
      }
    }
  }
  EXPECT_GT(nonEmpty, 200u);
}

}  // namespace
}  // namespace tarn::formula
