/*
 * Checks the closure of start elements under a successor function in three forms: an ordered set,
 * a hash set and a list that yields elements on demand through next(). Recorder plays the
 * successor function over a small graph and logs its calls, so tests compare the order of visits
 * and the visited set at each call besides the result. Copies of a Recorder write to the same log
 * through a pointer, so the log is cleared between runs and must outlive a list still being read.
 */
#include "Util/Saturate.hpp"

#include <gtest/gtest.h>

#include <compare>
#include <map>
#include <string>
#include <vector>

using namespace tarn::util;

namespace {

using Graph = std::map<char, std::vector<char>>;

// Records, per successor call, the element and the visited set it was shown.
struct Recorder {
  const Graph* graph;
  std::vector<std::pair<char, std::string>>* calls;
  template <class Set>
  std::vector<char> operator()(char x, const Set& visited) const {
    calls->push_back({x, std::string(visited.begin(), visited.end())});
    // An element without an entry counts as having no successors, so a graph may leave out its end
    // points.
    auto it = graph->find(x);
    return it == graph->end() ? std::vector<char>{} : it->second;
  }
};

const Graph kExample{{'a', {'b', 'c'}}, {'b', {'c', 'a'}}, {'c', {}}, {'d', {'b', 'e'}}, {'e', {}}};
// From a the walk enters b, then c through b. The a and c still waiting are known by then, so d
// comes next and adds e. The visited string already includes the element being asked about.
const std::vector<std::pair<char, std::string>> kExampleCalls{
    {'a', "a"}, {'b', "ab"}, {'c', "abc"}, {'d', "abcd"}, {'e', "abcde"}};

std::string drain(SaturateList<char, Recorder>& l) {
  // The loop tests the optional, not the element in it, and stops at the first empty answer.
  std::string out;
  while (auto x = l.next()) out += *x;
  return out;
}

TEST(Saturate, VisitsDepthFirstAndShowsTheVisitedSet) {
  std::vector<std::pair<char, std::string>> calls;
  const auto set = saturate(std::vector<char>{'a', 'd'}, Recorder{&kExample, &calls});
  EXPECT_EQ(std::string(set.begin(), set.end()), "abcde");
  EXPECT_EQ(calls, kExampleCalls);

  calls.clear();
  auto list = saturateList(std::vector<char>{'a', 'd'}, Recorder{&kExample, &calls});
  EXPECT_EQ(drain(list), "abcde");
  EXPECT_EQ(calls, kExampleCalls);

  calls.clear();
  const auto hashed = saturateHashSet(std::vector<char>{'a', 'd'}, Recorder{&kExample, &calls});
  EXPECT_EQ(hashed.size(), 5u);
  for (char c : std::string("abcde")) EXPECT_TRUE(hashed.contains(c)) << c;
  ASSERT_EQ(calls.size(), kExampleCalls.size());
  // A hash set iterates in no fixed order, so the recorded visited strings are not comparable
  // here; the order of the calls still is.
  for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].first, kExampleCalls[i].first);
}

TEST(Saturate, EmptyAndRepeatedStartsAndSelfLoops) {
  struct Case {
    std::vector<char> start;
    Graph graph;
    std::string visited;
  };
  // In the last case c leads to a and a to b before the second start element gets its turn; that a
  // is then a repetition, which gives "cab" and not "cba" or a second a.
  const Case cases[] = {
      {{}, {{'a', {'b'}}}, ""},
      {{'x', 'x'}, {}, "x"},
      {{'x'}, {{'x', {'x', 'x'}}}, "x"},
      {{'c', 'a'}, {{'a', {'b'}}, {'c', {'a'}}}, "cab"},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<char, std::string>> calls;
    auto list = saturateList(c.start, Recorder{&c.graph, &calls});
    EXPECT_EQ(drain(list), c.visited);
    EXPECT_EQ(calls.size(), c.visited.size());  // one call per distinct element
    calls.clear();
    const auto set = saturate(c.start, Recorder{&c.graph, &calls});
    EXPECT_EQ(set.size(), c.visited.size());
    EXPECT_EQ(calls.size(), c.visited.size());
  }
}

TEST(SaturateList, ComputesSuccessorsOnlyWhenAskedForMore) {
  std::vector<std::pair<char, std::string>> calls;
  auto list = saturateList(std::vector<char>{'a', 'd'}, Recorder{&kExample, &calls});
  // The successors of an element are computed when the one after it is requested, so the number of
  // calls stays one behind the number of elements handed out.
  EXPECT_EQ(list.next(), 'a');
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(list.next(), 'b');
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(list.next(), 'c');
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(list.next(), 'd');  // c has no successors, a and c are skipped
  EXPECT_EQ(calls.size(), 3u);
}

TEST(SaturateList, RangeForReadsTheWholeSequence) {
  std::vector<std::pair<char, std::string>> calls;
  std::string got;
  for (char c : saturateList(std::vector<char>{'d'}, Recorder{&kExample, &calls})) got += c;
  EXPECT_EQ(got, "dbcae");
}

// x is offered only once both y and z have been visited, from whichever of
// the two is visited last.
TEST(Saturate, FindsElementsThatNeedTwoVisitedOnes) {
  // With s, y is asked first and sees no z, so it offers nothing and is not asked again; z then
  // sees both and offers x. With t the roles are swapped. This works because the visited set
  // passed in already holds the element itself.
  const auto succ = [](char c, const auto& v) {
    std::vector<char> out;
    if (c == 's') out = {'y', 'z'};
    if (c == 't') out = {'z', 'y'};
    if ((c == 'y' || c == 'z') && v.contains('y') && v.contains('z')) out.push_back('x');
    return out;
  };
  for (char start : {'s', 't'}) {
    const auto set = saturate(std::vector<char>{start}, succ);
    EXPECT_TRUE(set.contains('x')) << start;
    EXPECT_TRUE(saturateHashSet(std::vector<char>{start}, succ).contains('x')) << start;
  }
}

TEST(Saturate, LongChainsNeedNoDeepRecursion) {
  constexpr int n = 200000;
  // Each number leads to the next and n - 1 leads nowhere, so the closure is 0 to n - 1. A
  // recursive walk would be 200,000 calls deep.
  const auto succ = [](int x, const auto&) { return x + 1 < n ? std::vector<int>{x + 1} : std::vector<int>{}; };
  EXPECT_EQ(saturateHashSet(std::vector<int>{0}, succ).size(), static_cast<std::size_t>(n));
  EXPECT_EQ(saturate(std::vector<int>{0}, succ).size(), static_cast<std::size_t>(n));
}

// Integers that are one element when equal modulo 10.
struct Mod10 {
  int v;
  // There is no operator== here, so membership in the ordered set has to come from equivalence
  // under this order.
  friend std::weak_ordering operator<=>(const Mod10& a, const Mod10& b) { return a.v % 10 <=> b.v % 10; }
};

TEST(Saturate, UsesTheTypesOrderForMembership) {
  // From 0, the successor 10 is equivalent to 0 and must be dropped, while 1 is new; at 9 both 19
  // and 10 are known, which ends the walk with ten elements. Comparing the plain values instead
  // would let it run on without end.
  const auto succ = [](Mod10 x, const auto&) { return std::vector<Mod10>{{x.v + 10}, {x.v + 1}}; };
  const auto set = saturate(std::vector<Mod10>{{0}}, succ);
  EXPECT_EQ(set.size(), 10u);
}

}  // namespace
