// Automata over integer states take array-indexed paths through the
// analyses and clean-ups when their states lie close together; the results
// must be those of the general paths, which the same automaton over states of
// a type that is not an integer takes.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/container_hash/hash.hpp>

#include "TA/Reachability-inl.hpp"

using namespace tarn::ta;

namespace {

using A = TA<std::string, StateId>;

// An integer state under a type the fast paths do not know: ordered, compared
// and hashed as its number.
struct Boxed {
  StateId v;
  friend auto operator<=>(const Boxed&, const Boxed&) = default;
  friend std::size_t hash_value(const Boxed& b) { return boost::hash<StateId>{}(b.v); }
};

using B = TA<std::string, Boxed>;

B boxed(const A& a) {
  return mapTA([](const std::string& f) { return f; }, [](StateId q) { return Boxed{q}; }, a);
}

A unboxed(const B& b) {
  return mapTA([](const std::string& f) { return f; }, [](Boxed q) { return q.v; }, b);
}

template <class Set>
std::vector<StateId> list(const Set& s) {
  std::vector<StateId> out;
  for (const auto& q : s) {
    if constexpr (std::is_same_v<std::decay_t<decltype(q)>, Boxed>)
      out.push_back(q.v);
    else
      out.push_back(q);
  }
  return out;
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
      const B b = boxed(a);
      const auto productive = productiveStates(a);
      EXPECT_EQ(list(productive), list(productiveStates(b)));
      EXPECT_EQ(list(reachableStates(a)), list(reachableStates(b)));
      EXPECT_EQ(isEmptyTA(a), isEmptyTA(b));
      const A trimmed = unboxed(trimTA(b));
      expectSameTA(trimTA(a), trimmed);
      expectSameTA(trimTA(A(a)), trimmed);
      // An ordered set of integers is read through flags; another set is asked.
      const tarn::util::OrderedSet<StateId> keep(productive.begin(), productive.end());
      const std::set<StateId> general(productive.begin(), productive.end());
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
