// Packed systems: the conversion from and to terms is exact, names and heads
// are held once, and the texts, name lists and class checks read off the
// nodes are those of the terms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Problem/Check.hpp"
#include "Problem/Packed.hpp"
#include "Support.hpp"

namespace {

using namespace problem_test;
namespace pr = tarn::problem;
using tarn::util::SRule;
using tarn::util::STerm;
using System = std::vector<SRule>;

STerm chain(int depth) {
  STerm t = V("x");
  for (int i = 0; i < depth; ++i) t = F(i % 2 ? "g" : "f", {std::move(t)});
  return t;
}

const std::vector<System> kSystems = {
    {},
    {{F("a"), F("b")}},
    {{F("f", {V("x"), F("g", {F("a"), V("y")}), F("c")}), F("h", {F("g", {F("a"), F("b")})})}, {V("z"), F("a")}},
    // One name as a variable and as constants, and a symbol with two arities.
    {{F("f", {V("x")}), F("x")}, {F("f", {F("a"), F("a")}), F("f", {V("x")})}},
    // A symbol written with an empty argument list is its constant.
    {{F("f", {}), F("f")}},
    {{chain(5000), F("a")}},
};

TEST(PackedSystem, RulesComeBackAsTheyWent) {
  for (const auto& s : kSystems) {
    const pr::PackedSystem p = pr::packRules(s);
    ASSERT_EQ(p.size(), s.size());
    EXPECT_EQ(pr::unpackRules(p), s);
    for (std::size_t r = 0; r < s.size(); ++r) {
      EXPECT_EQ(pr::unpackTerm(p, p.lhsBegin(r)), s[r].lhs);
      EXPECT_EQ(pr::unpackTerm(p, p.rhsBegin(r)), s[r].rhs);
    }
  }
}

TEST(PackedSystem, HoldsEachNameAndEachHeadOnce) {
  const pr::PackedSystem p = pr::packRules(kSystems[3]);
  // f(x) -> x, f(a, a) -> f(x): nodes in pre-order, rule by rule.
  EXPECT_EQ(p.nodeCount(), 8u);
  EXPECT_EQ(p.names(), (std::vector<std::string>{"f", "x", "a"}));
  std::vector<std::uint32_t> codes;
  for (std::size_t i = 0; i < p.nodeCount(); ++i) codes.push_back(p.code(i));
  EXPECT_EQ(codes, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 4, 0, 1}));
  // f/1, x as a variable, x/0, f/2, a/0.
  ASSERT_EQ(p.heads().size(), 5u);
  const auto& h = p.heads();
  EXPECT_TRUE(!h[0].isVar && h[0].name == 0 && h[0].arity == 1);
  EXPECT_TRUE(h[1].isVar && h[1].name == 1 && h[1].arity == 0);
  EXPECT_TRUE(!h[2].isVar && h[2].name == 1 && h[2].arity == 0);
  EXPECT_TRUE(!h[3].isVar && h[3].name == 0 && h[3].arity == 2);
  EXPECT_TRUE(!h[4].isVar && h[4].name == 2 && h[4].arity == 0);
  EXPECT_EQ(p.lhsBegin(1), 3u);
  EXPECT_EQ(p.rhsBegin(1), 6u);
  EXPECT_EQ(p.ruleEnd(1), 8u);
  // A large system of few names keeps a few heads: millions of nodes take
  // four bytes each.
  System many;
  for (int i = 0; i < 1000; ++i) many.push_back({F("f", {V("x"), F("a")}), F("g", {F("a"), F("b")})});
  const pr::PackedSystem q = pr::packRules(many);
  EXPECT_EQ(q.nodeCount(), 6000u);
  EXPECT_EQ(q.heads().size(), 5u);
  EXPECT_EQ(q.names().size(), 5u);
}

TEST(PackedSystem, TextsAndNameListsAreThoseOfTheTerms) {
  for (const auto& s : kSystems) {
    const pr::PackedSystem p = pr::packRules(s);
    for (std::size_t r = 0; r < s.size(); ++r) {
      EXPECT_EQ(pr::packedRuleText(p, r), pr::ruleText(s[r]));
      EXPECT_EQ(pr::packedTermText(p, p.lhsBegin(r), p.rhsBegin(r)), pr::termText(s[r].lhs));
    }
    EXPECT_EQ(pr::distinctSymbols(p), pr::distinctRuleSymbols(s));
    EXPECT_EQ(pr::distinctVariables(p), pr::distinctRuleVariables(s));
    EXPECT_EQ(pr::distinctSignature(p), pr::distinctRuleSignature(s));
  }
}

TEST(PackedProblem, RecordsComeBackAsTheyWent) {
  const pr::SProblem p{{"s", "t"}, {"f", "a"}, {"x"}, {D("f", {"s"}, "t"), D("a", {}, "s")}, kSystems[2]};
  const pr::PackedProblem q = pr::pack(p);
  EXPECT_EQ(q.sorts, p.sorts);
  EXPECT_EQ(q.signature, p.signature);
  EXPECT_EQ(pr::unpack(q), p);
  EXPECT_EQ(pr::unpack(pr::pack(std::vector<pr::SProblem>{p, {}})), (std::vector<pr::SProblem>{p, {}}));
}

// The class check on packed rules names what the check on terms named.
TEST(PackedProblem, ClassViolationsNameTheFirstOffence) {
  struct Case {
    System rules;
    std::string message;  // after "f.trs: rule "
  };
  const pr::SSignature sig{D("f", {"0", "0"}, "0"), D("g", {"0"}, "0"), D("a", {}, "0")};
  const std::vector<Case> cases = {
      {{{F("f", {V("x"), V("y")}), F("a")}}, ""},
      // The first occurrence that repeats an earlier one: y before x.
      {{{F("f", {F("f", {V("x"), V("y")}), F("f", {V("y"), V("x")})}), F("a")}},
       "f(f(x,y),f(y,x)) -> a is not linear: variable y occurs twice in its left-hand side"},
      {{{F("a"), F("f", {V("y"), F("g", {V("y")})})}},
       "a -> f(y,g(y)) is not linear: variable y occurs twice in its right-hand side"},
      // Both sides linear; the first left variable that is also on the right.
      {{{F("f", {V("x"), V("y")}), F("f", {V("y"), V("x")})}},
       "f(x,y) -> f(y,x) is not variable-separated: variable x occurs on both sides"},
      // Linearity before separation, the left side before the right one.
      {{{F("f", {V("x"), V("x")}), F("g", {V("x")})}},
       "f(x,x) -> g(x) is not linear: variable x occurs twice in its left-hand side"},
      {{{F("g", {F("b")}), F("c")}}, "g(b) -> c uses symbol b, which its system's signature does not declare"},
      {{{F("a"), F("g", {F("a"), F("a")})}},
       "a -> g(a,a) uses symbol g with 2 arguments, but its system's signature declares arity 1"},
      {{{F("g", {F("a")}), F("a")}, {F("f", {F("a")}), F("f", {F("g", {F("a")}), F("b")})}},
       "f(a) -> f(g(a),b) uses symbol f with 1 argument, but its system's signature declares arity 2"},
      // Variables are told apart rule by rule.
      {{{F("g", {V("x")}), F("a")}, {F("g", {V("x")}), F("a")}, {F("a"), F("g", {V("x")})}}, ""},
  };
  for (const auto& c : cases) {
    const std::vector<pr::SProblem> records{pr::SProblem{{"0"}, {}, {"x", "y"}, sig, c.rules}};
    EXPECT_EQ(pr::problemClassViolation("f.trs", pr::pack(records)),
              c.message.empty() ? "" : "f.trs: rule " + c.message);
  }
}

// Open rules, which leave the class that one fresh constant decides: a
// variable as the left-hand side, or a variable anywhere on the right.
TEST(PackedProblem, OpenRulesHaveAVariableLeftSideOrAVariableOnTheRight) {
  struct Case {
    std::vector<System> records;
    bool open;
  };
  const std::vector<Case> cases = {
      {{}, false},
      {{{}}, false},
      {{{{F("f", {F("a")}), F("a")}}}, false},
      // Variables on the left only.
      {{{{F("f", {V("x"), F("g", {V("y")})}), F("g", {F("a")})}}}, false},
      {{{{V("x"), F("a")}}}, true},
      {{{{F("f", {V("x")}), V("x")}}}, true},
      {{{{F("a"), F("f", {F("g", {V("y")})})}}}, true},
      // A later rule, or a later record.
      {{{{F("a"), F("b")}, {F("b"), F("g", {V("z")})}}}, true},
      {{{{F("a"), F("b")}}, {{F("g", {V("x")}), F("a")}}, {{F("b"), V("x")}}}, true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    std::vector<pr::SProblem> records;
    for (const auto& rules : cases[i].records) records.push_back(pr::SProblem{{"0"}, {}, {}, {}, rules});
    EXPECT_EQ(pr::hasOpenRules(pr::pack(records)), cases[i].open);
  }
}

}  // namespace
