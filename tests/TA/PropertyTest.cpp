// Randomised checks of the core operations against the brute-force reference
// on all ground terms up to a height that covers every witness: a state of an
// automaton with n states that accepts anything accepts a term of height < n
// (a constant has height 0).
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "TA/BruteForce.hpp"
#include "TA/Print.hpp"
#include "TA/Product-inl.hpp"
#include "TA/Reachability-inl.hpp"
#include "TA/Renumber-inl.hpp"

using namespace tarn::ta;
using namespace tarn::testing;

namespace {

const Alphabet kAlphabet{{"a", 0}, {"b", 0}, {"f", 1}, {"g", 2}};
constexpr int kStates = 4;
constexpr int kRounds = 400;

// The table is a function-local static, so it is built on the first call and every test then
// shares it. Its height limit is kStates - 1 = 3, the bound given at the top for four states.
const TermTable& terms() {
  static const TermTable table(kAlphabet, kStates - 1);
  return table;
}

using A = TA<std::string, StateId>;

// Both bounds of each distribution are inclusive, so an empty transition list and an epsilon-free
// automaton come up too.
TA<std::string, StateId> sample(std::mt19937& rng) {
  std::uniform_int_distribution<int> nTrans(0, 7), nEps(0, 3);
  return randomTA(rng, kAlphabet, kStates, nTrans(rng), nEps(rng));
}

// Bit q of a term's mask says that the term reaches state q, so the union over all terms holds the
// productive states: masks 0b001 and 0b100 give {0, 2}. A mask has 64 bits, hence states must lie
// in 0..63.
std::set<StateId> bruteProductive(const A& a) {
  std::uint64_t all = 0;
  for (auto m : stateMasks(a, terms())) all |= m;
  std::set<StateId> out;
  for (StateId q = 0; q < 64; ++q)
    if (all >> q & 1) out.insert(q);
  return out;
}

bool bruteEmpty(const A& a) {
  for (bool x : acceptedMask(a, terms()))
    if (x) return false;
  return true;
}

TEST(BruteForce, MasksAgreeWithTheDirectDefinition) {
  std::mt19937 rng(10);
  for (int i = 0; i < 20; ++i) {
    const auto a = sample(rng);
    const auto masks = stateMasks(a, terms());
    // Only every seventh term goes through the direct definition; the other tests then rely on the
    // masks.
    for (std::size_t k = 0; k < terms().terms.size(); k += 7) {
      std::uint64_t m = 0;
      for (auto q : reachedStates(a, terms().terms[k])) m |= std::uint64_t{1} << q;
      ASSERT_EQ(masks[k], m) << show(a);
    }
  }
}

TEST(TAProperties, EmptinessMatchesEnumeration) {
  std::mt19937 rng(11);
  int nonEmpty = 0;
  for (int i = 0; i < kRounds; ++i) {
    const auto a = sample(rng);
    const bool empty = isEmptyTA(a);
    ASSERT_EQ(empty, bruteEmpty(a)) << show(a);
    nonEmpty += !empty;
  }
  // With 400 rounds, between 41 and 359 automata must be non-empty. Otherwise the samples would
  // lean so far to one answer that a constant isEmptyTA could nearly pass.
  EXPECT_GT(nonEmpty, kRounds / 10);
  EXPECT_LT(nonEmpty, kRounds * 9 / 10);
}

TEST(TAProperties, ProductiveStatesAreTheStatesThatAcceptATerm) {
  std::mt19937 rng(12);
  for (int i = 0; i < kRounds; ++i) {
    const auto a = sample(rng);
    const auto p = productiveStates(a);
    ASSERT_EQ(std::set<StateId>(p.begin(), p.end()), bruteProductive(a)) << show(a);
  }
}

TEST(TAProperties, TrimmingKeepsTheLanguageAndOnlyUsefulStates) {
  std::mt19937 rng(13);
  for (int i = 0; i < kRounds; ++i) {
    const auto a = sample(rng);
    const auto t = trimTA(a);
    SCOPED_TRACE(show(a));
    // The language is checked first; the loop below then asks that each state left is productive
    // and reachable within the trimmed automaton itself, not merely within a.
    ASSERT_EQ(acceptedMask(t, terms()), acceptedMask(a, terms()));
    const auto used = stateSet(t);
    const auto productive = bruteProductive(t);
    const auto reachable = reachableStates(t);
    for (StateId q : used) {
      EXPECT_TRUE(productive.count(q)) << q;
      EXPECT_TRUE(reachable.contains(q)) << q;
    }
  }
}

TEST(TAProperties, EpsilonRemovalKeepsTheStatesOfEveryTerm) {
  std::mt19937 rng(14);
  for (int i = 0; i < kRounds; ++i) {
    const auto a = sample(rng);
    const auto r = removeEpsilons(a);
    SCOPED_TRACE(show(a));
    EXPECT_TRUE(r.eps.empty());
    // This is stronger than equal languages: each term must reach exactly the same states, final
    // or not.
    ASSERT_EQ(stateMasks(r, terms()), stateMasks(a, terms()));
  }
}

TEST(TAProperties, ProductAcceptsTheIntersection) {
  std::mt19937 rng(15);
  int both = 0;
  for (int i = 0; i < kRounds; ++i) {
    const auto a = sample(rng);
    const auto b = sample(rng);
    // Pair states numbered in their order, so that the masks apply.
    const auto p = renumberStates(productTA(a, b));
    // Four states a side give at most 16 pairs, so the renumbered product fits a 64-bit mask.
    // Height 3 need not cover every witness of the product here, since the comparison goes term by
    // term.
    const auto inA = acceptedMask(a, terms()), inB = acceptedMask(b, terms()), inP = acceptedMask(p, terms());
    for (std::size_t k = 0; k < inP.size(); ++k) {
      ASSERT_EQ(inP[k], inA[k] && inB[k]) << terms().terms[k].symbol() << "\n" << show(a) << "\n" << show(b);
      both += inP[k];
    }
  }
  // Without one term accepted by both sides, a product that accepts nothing would pass.
  EXPECT_GT(both, 0);
}

}  // namespace
