#include "RRn/GTT-inl.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RRn/Membership.hpp"
#include "RRn/Show.hpp"

using namespace tarn::rrn;
using namespace tarn::rrn::testing;
using STA = tarn::ta::TA<std::string, std::string>;
using SGTT = tarn::gtt::GTT<std::string, std::string>;

TEST(GttToRR2, FinalsAreTheSharedStatesPairedWithThemselves) {
  // "s" is on the left only as a final state and on the right only in an
  // epsilon transition; "l" and "r" are on one side only.
  SGTT g{STA{{"s"}, {{"a", {}, "q"}, {"f", {"q"}, "l"}}, {}},
         STA{{}, {{"b", {}, "r"}, {"g", {"r"}, "q"}}, {{"r", "s"}}}};
  const auto sig = sortedSig({{"a", 0}, {"b", 0}});
  auto r = gttToRR2(sig, g);
  EXPECT_EQ(r.arity, 2);
  EXPECT_EQ(r.signature, sig);
  EXPECT_EQ(finalsText(r.ta), (Strings{"(q,q)", "(s,s)"}));
  EXPECT_EQ(transText(r.ta), (Strings{
                                 "[a,-][]->(q,-)",
                                 "[f,-][(q,-)]->(l,-)",
                                 "[-,b][]->(-,r)",
                                 "[-,g][(-,r)]->(-,q)",
                                 "[a,b][]->(q,r)",
                                 "[a,g][(-,r)]->(q,q)",
                                 "[f,b][(q,-)]->(l,r)",
                                 "[f,g][(q,r)]->(l,q)",
                             }));
  EXPECT_EQ(epsText(r.ta), (Strings{"(-,r)->(-,s)", "(l,r)->(l,s)", "(q,r)->(q,s)", "(s,r)->(s,s)"}));
}

TEST(GttToRR2, NoSharedStateGivesNoFinalsButTheWholeProduct) {
  SGTT g{STA{{}, {{"a", {}, "p"}}, {}}, STA{{}, {{"b", {}, "q"}}, {}}};
  auto r = gttToRR2(sortedSig({}), g);
  EXPECT_TRUE(r.ta.finals.empty());
  EXPECT_EQ(r.ta.trans.size(), 3u);
}

TEST(GttToRR2, HoldsExactlyTheRootPairs) {
  // Terms of different shapes pair up: a with g(b, b), and the f- and
  // g-headed terms over a with f(b) and g(g(b, b), b) through the epsilon
  // transition.
  const Arities sig = {{"a", 0}, {"b", 0}, {"f", 1}, {"g", 2}};
  SGTT g{
      STA{{},
          {{"a", {}, "q"}, {"f", {"q"}, "p"}, {"f", {"p"}, "p"}, {"g", {"q", "q"}, "p"}, {"b", {}, "u"}},
          {{"p", "w"}}},
      STA{{}, {{"b", {}, "x"}, {"g", {"x", "x"}, "q"}, {"g", {"q", "x"}, "w"}, {"f", {"x"}, "w"}, {"a", {}, "u"}}, {}}};
  auto r = gttToRR2(sortedSig(sig), g);
  Runner<std::string> left(g.leftTA), right(g.rightTA);
  TupleRunner<std::string, PaddedPairState<std::string, std::string>> run(r);
  const auto terms = termsUpTo(sig, 2);
  int related = 0;
  for (const auto& s : terms)
    for (const auto& t : terms) {
      const auto ls = left.run(s), rs = right.run(t);
      bool expected = false;
      for (const auto& q : ls) expected = expected || rs.count(q) > 0;
      EXPECT_EQ(run.holds({s, t}), expected) << show({s, t});
      related += expected;
    }
  EXPECT_GE(related, 10);
  EXPECT_TRUE(run.holds({T("a"), T("g", {T("b"), T("b")})}));
  EXPECT_TRUE(run.holds({T("b"), T("a")}));
  EXPECT_FALSE(run.holds({T("a"), T("a")}));
}
