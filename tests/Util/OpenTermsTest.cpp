/*
 * Checks how many fresh constants each property asks for without and with the LV setting, and the
 * order and text of the property tags.
 */
#include "Util/OpenTerms.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tarn::util;

namespace {

const std::vector<Property> kAll = {Property::COM, Property::CR,  Property::WCR, Property::SCR, Property::UNC,
                                    Property::UNR, Property::NFP, Property::CE,  Property::NE};

}  // namespace

TEST(OpenTerms, FreshConstantCountsForBothLvSettings) {
  // Both lists follow the order of kAll, so a reordering there must move their entries too. Only
  // UNC needs two in the first, and only CE stays at one in the second.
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
