// Automata over integer states take array-indexed paths through the
// analyses and clean-ups when their states lie close together; the results
// must be those of the general paths, which an order the fast paths do not
// recognise selects.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "TA/Reachability-inl.hpp"

using namespace tarn::ta;

namespace {

using A = TA<std::string, StateId>;

// The natural order, under a type the fast paths do not know.
struct PlainLess {
  bool operator()(StateId a, StateId b) const { return a < b; }
};

template <class Set>
std::vector<StateId> list(const Set& s) {
  return std::vector<StateId>(s.begin(), s.end());
}

// States base, base + stride, ...; with a large stride the states are sparse.
A randomTA(std::mt19937& rng, StateId base, StateId stride) {
  const int n = std::uniform_int_distribution<int>(1, 9)(rng);
  auto q = [&] { return base + stride * std::uniform_int_distribution<StateId>(0, n - 1)(rng); };
  A a;
  const int nt = std::uniform_int_distribution<int>(0, 14)(rng);
  for (int i = 0; i < nt; ++i) {
    std::vector<StateId> args(std::uniform_int_distribution<std::size_t>(0, 3)(rng));
    for (auto& x : args) x = q();
    a.trans.push_back({std::string(1, static_cast<char>('f' + args.size())), std::move(args), q()});
  }
  const int ne = std::uniform_int_distribution<int>(0, 4)(rng);
  for (int i = 0; i < ne; ++i) a.eps.push_back({q(), q()});
  const int nf = std::uniform_int_distribution<int>(0, 3)(rng);
  for (int i = 0; i < nf; ++i) a.finals.push_back(q());
  return a;
}

void expectSameTA(const A& got, const A& want) {
  EXPECT_EQ(got.finals, want.finals);
  EXPECT_EQ(got.trans, want.trans);
  EXPECT_EQ(got.eps, want.eps);
}

TEST(DenseStates, AnalysesAndTrimmingAgreeWithTheGeneralPaths) {
  struct Layout {
    StateId base, stride;
  };
  const std::vector<Layout> layouts = {{0, 1},
                                       {-4, 1},
                                       {1000, 3},
                                       {0, 1000000},
                                       {std::numeric_limits<StateId>::min() + 1, 1},
                                       {std::numeric_limits<StateId>::min(), std::numeric_limits<StateId>::max() / 8}};
  std::mt19937 rng(5);
  for (const auto& l : layouts) {
    for (int i = 0; i < 400; ++i) {
      const A a = randomTA(rng, l.base, l.stride);
      SCOPED_TRACE(::testing::Message() << "base " << l.base << " stride " << l.stride << " case " << i);
      const auto productive = productiveStates(a, PlainLess{});
      EXPECT_EQ(list(productiveStates(a)), list(productive));
      EXPECT_EQ(list(reachableStates(a)), list(reachableStates(a, PlainLess{})));
      EXPECT_EQ(isEmptyTA(a), isEmptyTA(a, PlainLess{}));
      const A trimmed = trimTA(a, PlainLess{});
      expectSameTA(trimTA(a), trimmed);
      expectSameTA(trimTA(A(a)), trimmed);
      // An ordered set of the natural order is read through flags.
      const tarn::util::OrderedSet<StateId> keep(productive.begin(), productive.end());
      const tarn::util::OrderedSet<StateId, PlainLess> general(productive.begin(), productive.end());
      expectSameTA(restrictStates(a, keep), restrictStates(a, general));
      expectSameTA(restrictStates(A(a), keep), restrictStates(a, general));
    }
  }
}

TEST(DenseStates, RestrictingToAnEmptyOrFarSetKeepsOnlyWhatLiesWithin) {
  const A a{{0, 5}, {{"a", {}, 0}, {"f", {0}, 5}, {"g", {5, 0}, 9}}, {{0, 9}, {5, 0}}};
  expectSameTA(restrictStates(a, tarn::util::OrderedSet<StateId>{}), A{});
  expectSameTA(restrictStates(a, tarn::util::OrderedSet<StateId>{0, 5}),
               A{{0, 5}, {{"a", {}, 0}, {"f", {0}, 5}}, {{5, 0}}});
  // States far outside the range of the set are no members.
  const StateId far = std::numeric_limits<StateId>::max();
  const A b{{far, 0}, {{"a", {}, far}, {"b", {}, 0}}, {{far, 0}}};
  expectSameTA(restrictStates(b, tarn::util::OrderedSet<StateId>{0, 1}), A{{0}, {{"b", {}, 0}}, {}});
}

}  // namespace
