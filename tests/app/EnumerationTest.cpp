/*
 * Checks how terms, rules, systems and candidate tuples are enumerated, one depth at a time,
 * against literal lists, so the order counts as well as the contents. The helpers build terms from
 * short calls and compare results as printed text. A depth's new terms come from those found so
 * far, rules from the new and old terms, systems from the rules, and tuples from the systems. The
 * last test asks the same of the stream forms, with far more variables than could be stored.
 */
#include "Enumeration.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "EagerEnumeration.hpp"
#include "Output.hpp"

using namespace tarn::app;
using tarn::util::RankedSignature;

namespace {

Term V(const std::string& n) { return Term::Var(n); }
Term F(const std::string& f, std::vector<Term> as = {}) { return Term::Fun(f, std::move(as)); }

std::string show(const Term& t) { return tarn::util::render(prettyTerm(t)); }
std::string show(const Rule& r) { return tarn::util::render(prettyRule(r)); }
template <class T>
std::vector<std::string> shown(const std::vector<T>& xs) {
  std::vector<std::string> out;
  for (const auto& x : xs) out.push_back(show(x));
  return out;
}

// Terms of depths 0..maxDepth, as the driver accumulates them.
std::vector<std::vector<Term>> termDepths(const RankedSignature& sig, std::int64_t vars, int maxDepth) {
  // Entry d of the result holds only the terms new at depth d. newTerms must run before fresh is
  // appended to all, because it is given the earlier terms and, separately, those of the depth
  // just before.
  std::vector<std::vector<Term>> out;
  std::vector<Term> all, prev;
  for (int d = 0; d <= maxDepth; ++d) {
    auto fresh = newTerms(sig, vars, all, prev);
    all.insert(all.end(), fresh.begin(), fresh.end());
    prev = fresh;
    out.push_back(fresh);
  }
  return out;
}

}  // namespace

TEST(AllTuples, OrderAndDegenerateCounts) {
  using L = std::vector<std::vector<char>>;
  // The last position varies fastest.
  EXPECT_EQ(allTuples(2, std::vector<char>{'a', 'b'}), (L{{'a', 'a'}, {'a', 'b'}, {'b', 'a'}, {'b', 'b'}}));
  EXPECT_EQ(allTuples(1, std::vector<char>{'a', 'b'}), (L{{'a'}, {'b'}}));
  // Length zero has exactly one tuple, the empty one, even without elements, and a negative length
  // counts as zero. A positive length without elements has none.
  EXPECT_EQ(allTuples(0, std::vector<char>{}), (L{{}}));
  EXPECT_EQ(allTuples(-1, std::vector<char>{'a'}), (L{{}}));
  EXPECT_EQ(allTuples(2, std::vector<char>{}), L{});
  // A repeated element is used at both of its positions.
  EXPECT_EQ(allTuples(1, std::vector<char>{'a', 'a'}), (L{{'a'}, {'a'}}));
  EXPECT_EQ(allTuples(3, std::vector<int>{0, 1, 2}).size(), 27u);
  // Index 5 is 0*9 + 1*3 + 2 in base 3, which gives the tuple 0, 1, 2.
  EXPECT_EQ(allTuples(3, std::vector<int>{0, 1, 2})[5], (std::vector<int>{0, 1, 2}));
}

TEST(CanonicalVariables, Table) {
  struct Case {
    std::vector<Term> ts;
    bool expected;
  };
  // Eleven variables reach x10, which must follow x9 by number; in text order it would stand right
  // after x1.
  std::vector<Term> eleven;
  for (int i = 0; i < 11; ++i) eleven.push_back(V("x" + std::to_string(i)));
  // Read left to right through the whole list, the variables must be x0, x1, x2 and so on, each
  // used once. Names are matched exactly, so x01 does not pass for x1.
  const std::vector<Case> cases = {
      {{F("f", {V("x0")}), V("x1")}, true},
      {{F("f", {V("x0"), F("g", {V("x1")})}), V("x2")}, true},
      {{F("s0"), F("s0")}, true},
      {{}, true},
      {{V("x1"), V("x0")}, false},
      {{V("x0"), V("x0")}, false},
      {{V("x0"), F("f", {V("x2")})}, false},
      {{V("x0"), V("x01")}, false},
      {{V("y0")}, false},
      {eleven, true},
  };
  for (const auto& c : cases) EXPECT_EQ(hasCanonicalVariables(c.ts), c.expected);
}

TEST(TermDepth, ConstantsAndVariablesAreFlat) {
  EXPECT_EQ(termDepth(V("x0")), 0);
  EXPECT_EQ(termDepth(F("s0")), 0);
  EXPECT_EQ(termDepth(F("f", {V("x0")})), 1);
  // The deepest argument decides: g(s0) has depth 1, so f around it has depth 2, whatever x0 adds.
  EXPECT_EQ(termDepth(F("f", {F("g", {F("s0")}), V("x0")})), 2);
}

TEST(GenStateTest, ExtendAppendsInOrder) {
  GenState s = GenSt({V("x0")}, {}, {{}});
  GenState t = extendGenState(s, {F("a")}, {Rule{F("a"), V("x0")}}, {});
  EXPECT_EQ(t.allTerms, (std::vector<Term>{V("x0"), F("a")}));
  EXPECT_EQ(t.allRules.size(), 1u);
  EXPECT_EQ(t.allSystems.size(), 1u);
  GenState u = extendGenState(t, {}, {}, {});
  EXPECT_EQ(u.allTerms, t.allTerms);
}

TEST(TermEnumeration, CountsAndOrder) {
  const RankedSignature sig = {{"a", 0}, {"f", 1}, {"g", 2}};
  auto depths = termDepths(sig, 2, 3);
  EXPECT_EQ(shown(depths[0]), (std::vector<std::string>{"a", "x0", "x1"}));
  // g(x0,x0) is left out for its repeated variable and f(x1) because numbering has to start at x0.
  EXPECT_EQ(shown(depths[1]), (std::vector<std::string>{"f(a)", "f(x0)", "g(a,a)", "g(a,x0)", "g(x0,a)", "g(x0,x1)"}));
  // f takes the 6 terms of depth 1. g with a first argument of depth 0 gives 6 for a and 2 for x0;
  // with one of depth 1 it gives 8+4+8+4+4+3 = 31. Together 6 + 8 + 31 = 45.
  ASSERT_EQ(depths[2].size(), 45u);
  const std::vector<std::string> prefix = {
      "f(f(a))",    "f(f(x0))",     "f(g(a,a))",   "f(g(a,x0))",   "f(g(x0,a))",   "f(g(x0,x1))",
      "g(a,f(a))",  "g(a,f(x0))",   "g(a,g(a,a))", "g(a,g(a,x0))", "g(a,g(x0,a))", "g(a,g(x0,x1))",
      "g(x0,f(a))", "g(x0,g(a,a))", "g(f(a),a)",   "g(f(a),x0)",   "g(f(a),f(a))"};
  const auto second = shown(depths[2]);
  EXPECT_EQ(std::vector<std::string>(second.begin(), second.begin() + 17), prefix);
  EXPECT_EQ(depths[3].size(), 1240u);
  // Every term of depth >= 1 has canonical variables and the exact depth.
  for (int d = 1; d <= 3; ++d)
    for (const auto& t : depths[d]) {
      EXPECT_EQ(termDepth(t), d);
      EXPECT_TRUE(hasCanonicalVariables(t.args()));
    }
}

TEST(TermEnumeration, DegenerateSignatures) {
  EXPECT_EQ(shown(termDepths({{"a", 0}}, 0, 2)[0]), (std::vector<std::string>{"a"}));
  // A constant takes no arguments, so nothing can be built above depth 0.
  EXPECT_TRUE(termDepths({{"a", 0}}, 1, 2)[1].empty());
  // No constants and no variables: every depth is empty.
  for (const auto& d : termDepths({{"f", 1}}, 0, 2)) EXPECT_TRUE(d.empty());
  auto eleven = termDepths({}, 11, 0)[0];
  EXPECT_EQ(show(eleven.back()), "x10");
  // f(x1) is never formed, so g(x0,f(x1)) is not either; g(f(x0),x1) is.
  const auto binary = termDepths({{"f", 1}, {"g", 2}}, 2, 2);
  EXPECT_EQ(shown(binary[1]), (std::vector<std::string>{"f(x0)", "g(x0,x1)"}));
  EXPECT_EQ(shown(binary[2]), (std::vector<std::string>{"f(f(x0))", "f(g(x0,x1))", "g(f(x0),x1)"}));
}

TEST(RuleEnumeration, BothModesOnAConstantAndAUnarySymbol) {
  const RankedSignature sig = {{"a", 0}, {"f", 1}};
  auto depths = termDepths(sig, 1, 3);
  std::vector<Term> old;
  std::vector<std::size_t> offCounts, onCounts;
  std::vector<std::vector<std::string>> off, on;
  // Both modes see the same old terms, and old grows only after both calls. Otherwise the terms of
  // this depth would be passed as new and old at once.
  for (int d = 0; d <= 3; ++d) {
    auto r0 = newRules(false, depths[d], old);
    auto r1 = newRules(true, depths[d], old);
    offCounts.push_back(r0.size());
    onCounts.push_back(r1.size());
    off.push_back(shown(r0));
    on.push_back(shown(r1));
    old.insert(old.end(), depths[d].begin(), depths[d].end());
  }
  // Without the switch, left sides are no variables and right sides hold none. At depth 2 the 2
  // new left sides meet 3 ground right sides, and the 3 old left sides meet the 1 new one: 6 + 3 =
  // 9.
  EXPECT_EQ(offCounts, (std::vector<std::size_t>{1, 5, 9, 13}));
  // With the switch, the two sides may not share a variable. Up to depth 2 there are 3 ground
  // terms and 3 with x0, so 36 - 9 = 27 pairs; 12 of them belong to earlier depths, which leaves
  // 15.
  EXPECT_EQ(onCounts, (std::vector<std::size_t>{3, 9, 15, 21}));
  EXPECT_EQ(off[1],
            (std::vector<std::string>{"f(a) -> f(a)", "f(a) -> a", "f(x0) -> f(a)", "f(x0) -> a", "a -> f(a)"}));
  EXPECT_EQ(off[2], (std::vector<std::string>{"f(f(a)) -> f(f(a))", "f(f(a)) -> a", "f(f(a)) -> f(a)",
                                              "f(f(x0)) -> f(f(a))", "f(f(x0)) -> a", "f(f(x0)) -> f(a)",
                                              "a -> f(f(a))", "f(a) -> f(f(a))", "f(x0) -> f(f(a))"}));
  EXPECT_EQ(on[0], (std::vector<std::string>{"a -> a", "a -> x0", "x0 -> a"}));
  EXPECT_EQ(on[1], (std::vector<std::string>{"f(a) -> f(a)", "f(a) -> f(x0)", "f(a) -> a", "f(a) -> x0",
                                             "f(x0) -> f(a)", "f(x0) -> a", "a -> f(a)", "a -> f(x0)", "x0 -> f(a)"}));
  auto two = termDepths(sig, 2, 0)[0];
  EXPECT_EQ(shown(newRules(true, two, {})),
            (std::vector<std::string>{"a -> a", "a -> x0", "a -> x1", "x0 -> a", "x0 -> x1", "x1 -> a", "x1 -> x0"}));
  EXPECT_EQ(shown(newRules(false, two, {})), (std::vector<std::string>{"a -> a"}));
  // A rule needs a new term on at least one side, so old terms alone give nothing.
  EXPECT_TRUE(newRules(true, {}, two).empty());
  // A repeated variable is never a side.
  EXPECT_TRUE(newRules(true, {F("g", {V("x0"), V("x0")})}, {}).empty());
}

TEST(SystemEnumeration, CombinationsAndDepthFilter) {
  using L = std::vector<std::vector<int>>;
  EXPECT_EQ(combinations(2, std::vector<int>{1, 2, 3}), (L{{1, 2}, {1, 3}, {2, 3}}));
  EXPECT_EQ(combinations(3, std::vector<int>{1, 2}), L{});
  EXPECT_EQ(combinations(0, std::vector<int>{}), (L{{}}));
  // Unlike allTuples, a negative size gives no result at all, not one empty selection.
  EXPECT_EQ(combinations(-1, std::vector<int>{1}), L{});

  const Rule r1{F("a"), F("b")}, r2{F("b"), F("a")}, r3{F("f", {F("a")}), F("a")}, r4{F("a"), F("f", {F("b")})};
  auto d0 = newSystems({r1, r2}, GenState{}, 0, 2, 0);
  // Smaller systems come first, and the empty one appears at depth 0 when the minimum is 0.
  EXPECT_EQ(d0, (std::vector<System>{{}, {r1}, {r2}, {r1, r2}}));
  auto d1 = newSystems({r3, r4}, GenSt({}, {r1, r2}, {}), 0, 2, 1);
  // The pair r1, r2 is missing because both its rules are of depth 0, and so is the empty system.
  // Old rules stand before new ones within a system.
  EXPECT_EQ(d1, (std::vector<System>{{r3}, {r4}, {r1, r3}, {r1, r4}, {r2, r3}, {r2, r4}, {r3, r4}}));
  EXPECT_TRUE(newSystems({r1}, GenState{}, 3, 2, 0).empty());
  EXPECT_EQ(newSystems({}, GenState{}, 0, 5, 0), (std::vector<System>{{}}));
  EXPECT_TRUE(newSystems({}, GenSt({}, {r1}, {}), 0, 5, 1).empty());
}

TEST(CandidateTuples, OrderHoldsANewSystemEachTime) {
  const System A = {Rule{F("a"), F("a")}}, B = {Rule{F("b"), F("b")}}, C = {Rule{F("c"), F("c")}};
  // Old systems come before new ones in the pool A, B, C. Of its 9 pairs only A, A holds nothing
  // new, which leaves 8.
  EXPECT_EQ(candidateTuples(2, {B, C}, {A}),
            (std::vector<Candidate>{{A, B}, {A, C}, {B, A}, {B, B}, {B, C}, {C, A}, {C, B}, {C, C}}));
  EXPECT_EQ(candidateTuples(3, {B}, {A}),
            (std::vector<Candidate>{{A, A, B}, {A, B, A}, {A, B, B}, {B, A, A}, {B, A, B}, {B, B, A}, {B, B, B}}));
  EXPECT_EQ(candidateTuples(1, {B, C}, {A}), (std::vector<Candidate>{{B}, {C}}));
  // The empty tuple holds no new system, so length zero gives nothing here, although allTuples
  // returns one.
  EXPECT_TRUE(candidateTuples(0, {B}, {A}).empty());
  EXPECT_TRUE(candidateTuples(2, {}, {A}).empty());
}

TEST(TermEnumeration, AnyNumberOfVariablesCostsNothingUntilUsed) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const RankedSignature sig = {{"a", 0}, {"f", 1}, {"g", 2}};
  auto depth0 = newTermStream(sig, kMax, std::make_shared<const TermList>(), 0);
  const TermList& first = depth0->all();
  // One constant and kMax variables. The sum is formed in size_t because adding 1 in int64_t would
  // overflow.
  ASSERT_EQ(first.size(), static_cast<std::size_t>(kMax) + 1);
  EXPECT_EQ(show(first.at(0)), "a");
  EXPECT_EQ(show(first.at(1)), "x0");
  // The constant takes index 0, so index i holds the variable numbered i - 1.
  EXPECT_EQ(show(first.at(static_cast<std::size_t>(kMax))), "x9223372036854775806");
  // Depth 1 uses x0 and x1 only, as with two variables.
  auto all = std::make_shared<const TermList>(first);
  const auto second = newTermStream(sig, kMax, all, all->size())->all().toVector();
  EXPECT_EQ(shown(second), shown(termDepths(sig, 2, 1)[1]));
  // Without lv no variable is a side; with lv they come in order.
  EXPECT_EQ(shown(newRuleStream(false, depth0, std::make_shared<const TermList>())->all()),
            (std::vector<std::string>{"a -> a"}));
  auto lvRules = newRuleStream(true, depth0, std::make_shared<const TermList>());
  // Only the first four rules are compared: the left side a alone pairs with every variable, so
  // the full list could never be stored.
  ASSERT_TRUE(lvRules->has(3));
  EXPECT_EQ(shown(std::vector<Rule>{lvRules->at(0), lvRules->at(1), lvRules->at(2), lvRules->at(3)}),
            (std::vector<std::string>{"a -> a", "a -> x0", "a -> x1", "a -> x2"}));
}
