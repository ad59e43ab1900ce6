#include "Util/Term.hpp"

#include <gtest/gtest.h>

using tarn::util::SRule;
using tarn::util::STerm;

namespace {
STerm V(const char* n) { return STerm::Var(n); }
STerm F(const char* f, std::vector<STerm> as = {}) { return STerm::Fun(f, std::move(as)); }
}  // namespace

TEST(Term, OrderPutsVariablesFirstThenSymbolThenArguments) {
  EXPECT_LT(V("z"), F("a"));
  EXPECT_LT(V("x"), V("y"));
  EXPECT_LT(F("a"), F("b"));
  EXPECT_LT(F("f", {F("a")}), F("f", {F("a"), F("a")}));  // proper prefix first
  EXPECT_LT(F("f", {V("x"), F("b")}), F("f", {F("a"), F("a")}));
  EXPECT_EQ(F("f", {V("x")}), F("f", {V("x")}));
}

TEST(Term, VariablesAndSymbolsKeepEveryOccurrenceInOrder) {
  STerm t = F("f", {V("x"), F("g", {F("a"), V("x")}), V("y")});
  EXPECT_EQ(tarn::util::termVars(t), (std::vector<std::string>{"x", "x", "y"}));
  EXPECT_EQ(tarn::util::termFuns(t), (std::vector<std::string>{"f", "g", "a"}));
  EXPECT_FALSE(tarn::util::isLinear(t));
  EXPECT_TRUE(tarn::util::isLinear(F("f", {V("x"), V("y")})));
  EXPECT_FALSE(tarn::util::isGround(t));
  EXPECT_TRUE(tarn::util::isGround(F("g", {F("a")})));
}

TEST(Term, MapRenamesSymbolsAndVariables) {
  SRule r{F("f", {V("x")}), V("x")};
  auto m = tarn::util::mapRule(r, [](const std::string& s) { return s.size(); },
                               [](const std::string& v) { return v + "'"; });
  EXPECT_EQ(m.lhs.symbol(), 1u);
  EXPECT_EQ(m.lhs.args()[0].var(), "x'");
  EXPECT_EQ(m.rhs.var(), "x'");
}
