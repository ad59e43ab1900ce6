// The difference and inclusion of relations, beside union and intersection.
#include "RRn/Difference-inl.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RRn/Fixtures.hpp"
#include "RRn/Lift.hpp"
#include "RRn/Membership.hpp"
#include "RRn/Show.hpp"

using namespace tarn::rrn;
using namespace tarn::rrn::testing;

TEST(RRnBasics, BooleanOperationsAgreeWithTheOperandsOnSmallTerms) {
  const auto terms = termsUpTo(abfg(), 2);
  const std::vector<STA> tas = {allTermsTA(), hasATA(), rootFTA(), finiteTA()};
  for (std::size_t i = 0; i < tas.size(); ++i)
    for (std::size_t j = 0; j < tas.size(); ++j) {
      SCOPED_TRACE(::testing::Message() << i << "," << j);
      const auto r1 = unary(tas[i]);
      const auto r2 = unary(tas[j]);
      // The difference and the inclusion get their second operand renumbered. Only the states
      // change, so m2 can still be computed from the original automaton.
      const auto r2n = rrnRenumber(r2);
      const auto m1 = taMembership(tas[i], terms), m2 = taMembership(tas[j], terms);
      const auto mu = unaryMembership(rrnUnion(r1, r2), terms);
      const auto mi = unaryMembership(rrnIntersect(r1, r2), terms);
      const auto md = unaryMembership(rrnDifference(r1, r2n), terms);
      bool subset = true;
      for (std::size_t k = 0; k < terms.size(); ++k) {
        EXPECT_EQ(mu[k], m1[k] || m2[k]) << show(terms[k]);
        EXPECT_EQ(mi[k], m1[k] && m2[k]) << show(terms[k]);
        EXPECT_EQ(md[k], m1[k] && !m2[k]) << show(terms[k]);
        // One term of the first relation that the second lacks refutes the inclusion. For i = 3
        // and j = 1 this is b, which finiteTA accepts and hasATA does not.
        subset = subset && (!m1[k] || m2[k]);
      }
      // Every pair here that is not included has a witness of height two.
      EXPECT_EQ(rrnSubset(r1, r2n), subset);
    }
}

TEST(RRnBasics, SubsetReadsOnlyTheAutomata) {
  // This relation declares b alone, although its automaton also reads a, f and g, and the other
  // relation declares all four. The answers below follow from the transitions and finals.
  SRel small = rrnFromTA(sortedSig({{"b", 0}}), finiteTA());
  SRel big = unary(allTermsTA());
  EXPECT_TRUE(rrnSubset(small, rrnRenumber(big)));
  EXPECT_FALSE(rrnSubset(big, rrnRenumber(small)));
}
