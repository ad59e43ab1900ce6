#include "Util/OpenTerms.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tarn::util;

namespace {

STerm V(const char* n) { return STerm::Var(n); }
STerm F(const char* f, std::vector<STerm> as = {}) { return STerm::Fun(f, std::move(as)); }

const std::vector<Property> kAll = {Property::COM, Property::CR,  Property::WCR, Property::SCR, Property::UNC,
                                    Property::UNR, Property::NFP, Property::CE,  Property::NE};

std::int64_t bound(const std::vector<SRule>& rs, Property p) { return freshConstantBound(std::less<>{}, rs, p); }

}  // namespace

TEST(OpenTerms, FreshConstantCountsForBothLvSettings) {
  const std::vector<std::int64_t> off = {1, 1, 1, 1, 2, 1, 1, 1, 1};
  const std::vector<std::int64_t> on = {2, 2, 2, 2, 2, 2, 2, 1, 2};
  for (std::size_t i = 0; i < kAll.size(); ++i) {
    SCOPED_TRACE(toText(kAll[i]));
    EXPECT_EQ(freshConstantCount(kAll[i]), off[i]);
    EXPECT_EQ(freshConstantCountLV(kAll[i]), on[i]);
  }
}

TEST(OpenTerms, TagsOrderAndText) {
  EXPECT_TRUE(std::is_sorted(kAll.begin(), kAll.end()));
  EXPECT_LT(Property::CR, Property::UNC);
  EXPECT_LT(Property::UNC, Property::UNR);
  EXPECT_LT(Property::NFP, Property::CE);
  EXPECT_EQ(Property::NE <=> Property::NE, std::strong_ordering::equal);
  std::string names;
  for (auto p : kAll) names += toText(p) + " ";
  EXPECT_EQ(names, "COM CR WCR SCR UNC UNR NFP CE NE ");
  EXPECT_EQ(writePrec(11, Property::SCR, "x"), "SCRx");
  EXPECT_EQ(writeList({Property::COM, Property::NE}, ""), "[COM,NE]");
  EXPECT_EQ(writeList({}, "x"), "[]x");
}

TEST(OpenTerms, BoundFollowsTheSyntacticConditions) {
  using P = Property;
  struct Case {
    const char* what;
    std::vector<SRule> rules;
    std::vector<std::pair<P, std::int64_t>> want;
  };
  const std::vector<Case> cases = {
      {"empty system", {}, {{P::COM, 0}, {P::UNC, 0}, {P::NE, 0}, {P::CE, 0}}},
      {"a -> b", {{F("a"), F("b")}}, {{P::CR, 0}, {P::UNC, 0}, {P::NE, 0}, {P::CE, 0}}},
      {"f(x) -> a", {{F("f", {V("x")}), F("a")}}, {{P::UNC, 0}, {P::CR, 0}, {P::NE, 1}, {P::CE, 1}}},
      {"f(x,y) -> a",
       {{F("f", {V("x"), V("y")}), F("a")}},
       {{P::UNC, 2}, {P::CR, 1}, {P::COM, 1}, {P::NE, 1}, {P::CE, 1}}},
      {"f(x,x) -> a", {{F("f", {V("x"), V("x")}), F("a")}}, {{P::UNC, 2}, {P::CR, 2}, {P::NE, 2}, {P::CE, 1}}},
      {"f(x) -> g(y)", {{F("f", {V("x")}), F("g", {V("y")})}}, {{P::NE, 1}, {P::CE, 1}, {P::UNC, 2}, {P::CR, 2}}},
      {"f(x) -> g(x)", {{F("f", {V("x")}), F("g", {V("x")})}}, {{P::NE, 2}, {P::CR, 2}, {P::CE, 1}}},
      {"x -> a", {{V("x"), F("a")}}, {{P::UNC, 0}, {P::SCR, 0}, {P::NE, 1}}},
      {"one ground and one open rule",
       {{F("a"), F("b")}, {F("f", {V("x")}), F("a")}},
       {{P::WCR, 0}, {P::NE, 1}, {P::CE, 1}}},
      {"binary symbol only on a right side",
       {{F("f", {V("x")}), F("g", {F("a"), F("a")})}},
       {{P::UNR, 1}, {P::NFP, 1}, {P::UNC, 2}}},
  };
  for (const auto& c : cases) {
    for (const auto& [p, n] : c.want) {
      SCOPED_TRACE(std::string(c.what) + " / " + toText(p));
      EXPECT_EQ(bound(c.rules, p), n);
    }
  }
}

TEST(OpenTerms, SeparationAndMonadicity) {
  const std::vector<SRule> none;
  EXPECT_TRUE(isVariableSeparated(std::less<>{}, none));
  EXPECT_TRUE(isMonadic(none));
  EXPECT_TRUE(isVariableSeparated(std::less<>{}, std::vector<SRule>{{F("f", {V("x")}), V("y")}}));
  EXPECT_FALSE(
      isVariableSeparated(std::less<>{}, std::vector<SRule>{{F("a"), F("b")}, {F("f", {V("x"), V("y")}), V("y")}}));
  EXPECT_TRUE(isMonadic(std::vector<SRule>{{F("f", {F("g", {V("x")})}), V("x")}}));
  EXPECT_FALSE(isMonadic(std::vector<SRule>{{F("a"), F("g", {F("a"), F("a")})}}));
}
