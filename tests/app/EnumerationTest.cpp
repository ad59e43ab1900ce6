#include "Enumeration.hpp"

#include <gtest/gtest.h>

using namespace tarn::app;

namespace {
Term V(const std::string& n) { return Term::Var(n); }
Term F(const std::string& f, std::vector<Term> as = {}) { return Term::Fun(f, std::move(as)); }
}  // namespace

TEST(AllTuples, OrderAndDegenerateCounts) {
  using L = std::vector<std::vector<char>>;
  EXPECT_EQ(allTuples(2, std::vector<char>{'a', 'b'}), (L{{'a', 'a'}, {'a', 'b'}, {'b', 'a'}, {'b', 'b'}}));
  EXPECT_EQ(allTuples(1, std::vector<char>{'a', 'b'}), (L{{'a'}, {'b'}}));
  EXPECT_EQ(allTuples(0, std::vector<char>{}), (L{{}}));
  EXPECT_EQ(allTuples(-1, std::vector<char>{'a'}), (L{{}}));
  EXPECT_EQ(allTuples(2, std::vector<char>{}), L{});
  // A repeated element is used at both of its positions.
  EXPECT_EQ(allTuples(1, std::vector<char>{'a', 'a'}), (L{{'a'}, {'a'}}));
  EXPECT_EQ(allTuples(3, std::vector<int>{0, 1, 2}).size(), 27u);
  EXPECT_EQ(allTuples(3, std::vector<int>{0, 1, 2})[5], (std::vector<int>{0, 1, 2}));
}

TEST(CanonicalVariables, Table) {
  struct Case {
    std::vector<Term> ts;
    bool expected;
  };
  std::vector<Term> eleven;
  for (int i = 0; i < 11; ++i) eleven.push_back(V("x" + std::to_string(i)));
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
