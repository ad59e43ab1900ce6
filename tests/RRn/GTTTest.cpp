#include "RRn/GTT-inl.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "RRn/Membership.hpp"
#include "RRn/Show.hpp"
#include "TA/Normalize-inl.hpp"
#include "TA/Reachability-inl.hpp"
#include "TA/Renumber-inl.hpp"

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

// ---------------------------------------------------------------- usable pairs

namespace {

using Padded = PaddedPairState<std::string, std::string>;
using PTA = tarn::ta::TA<PaddedPairSymbol<std::string, std::string>, Padded>;

// A random automaton over a, b (constants), f (unary) and g (binary) on a few
// states, with now and then an unproductive state, an epsilon transition (in
// cycles too) and a duplicate transition.
STA randomSide(std::mt19937& rng, const std::vector<std::string>& states) {
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  const auto state = [&] { return states[pick(states.size())]; };
  const std::vector<std::pair<std::string, std::size_t>> syms = {{"a", 0}, {"b", 0}, {"f", 1}, {"g", 2}};
  STA a;
  for (std::size_t i = 0, n = 2 + pick(6); i < n; ++i) {
    const auto& [f, arity] = syms[pick(syms.size())];
    std::vector<std::string> args;
    for (std::size_t j = 0; j < arity; ++j) args.push_back(state());
    a.trans.push_back({f, args, state()});
    if (pick(12) == 0) a.trans.push_back(a.trans.back());
  }
  for (std::size_t i = 0, n = pick(3); i < n; ++i) a.eps.push_back({state(), state()});
  if (pick(4) == 0) a.trans.push_back({"f", {"dead"}, state()});
  return a;
}

// The same lists once both automata are normalised.
template <class F>
::testing::AssertionResult sameNormalized(tarn::ta::TA<F, Padded> a, tarn::ta::TA<F, Padded> b) {
  a = tarn::ta::normalizeTA(std::move(a));
  b = tarn::ta::normalizeTA(std::move(b));
  if (a.finals == b.finals && a.trans == b.trans && a.eps == b.eps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "transitions " << ::testing::PrintToString(transText(a)) << " and "
                                       << ::testing::PrintToString(transText(b));
}

}  // namespace

// Without a root state the usable product is the whole product trimmed, list
// for list once both are normalised: on random automata with epsilon
// transitions, unproductive states and start pairs that are no pairs of
// states, or not productive ones.
TEST(UsablePairProduct, IsTheWholeProductTrimmed) {
  std::mt19937 rng(49);
  const std::vector<std::string> left = {"p", "q", "r"}, right = {"q", "r", "s", "t"};
  std::size_t kept = 0, dropped = 0;
  for (int i = 0; i < 400; ++i) {
    const STA a = randomSide(rng, left), b = randomSide(rng, right);
    std::vector<std::pair<std::string, std::string>> start;
    for (std::size_t k = 0, n = rng() % 4; k < n; ++k) start.emplace_back(left[rng() % 3], right[rng() % 4]);
    if (rng() % 8 == 0) start.emplace_back("nowhere", "q");
    PTA whole = pairProduct(a, b);
    for (const auto& [p, q] : start) whole.finals.push_back(Padded{p, q});
    const PTA want = tarn::ta::trimTA(whole);
    const PTA got = usablePairProduct(a, b, start, false);
    ASSERT_TRUE(sameNormalized(got, want)) << "case " << i;
    // The finals keep the order and the repeats of the start pairs.
    EXPECT_EQ(got.finals, want.finals) << "case " << i;
    kept += got.trans.size();
    dropped += whole.trans.size() - want.trans.size();
  }
  // Both sides of the comparison have something to say.
  EXPECT_GT(kept, 1000u);
  EXPECT_GT(dropped, kept);
}

// Two interface states that read the same pair of constants: the whole
// product reads (a, b) once for each, the root state once. A start pair used
// as an argument is built as well, and an epsilon transition into a start
// pair goes into the root.
TEST(UsableGttToRR2, RootPairsMergedIntoTheRoot) {
  SGTT g{STA{{}, {{"a", {}, "1"}, {"a", {}, "2"}, {"f", {"1"}, "3"}, {"b", {}, "9"}}, {{"4", "2"}}},
         STA{{}, {{"b", {}, "1"}, {"b", {}, "2"}, {"f", {"1"}, "3"}, {"a", {}, "4"}, {"b", {}, "8"}}, {}}};
  const auto sig = sortedSig({{"a", 0}, {"b", 0}, {"f", 1}});
  const auto r = usableGttToRR2(sig, g);
  EXPECT_EQ(r.arity, 2);
  EXPECT_EQ(r.signature, sig);
  EXPECT_EQ(finalsText(r.ta), (Strings{"(-,-)"}));
  // Only the left side of 4 is unproductive: (4, 2) is no usable pair.
  EXPECT_EQ(transText(tarn::ta::normalizeTA(r.ta)),
            (Strings{"[a,b][]->(-,-)", "[a,b][]->(1,1)", "[f,f][(1,1)]->(-,-)"}));
  EXPECT_TRUE(r.ta.eps.empty());
  // With a left constant into 4, the root pair of 4 reads (b, a), and the
  // epsilon transition 4 -> 2 lifts into the root pair of 2, which the root
  // takes.
  g.leftTA.trans.push_back({"b", {}, "4"});
  const auto withEps = usableGttToRR2(sig, g);
  EXPECT_EQ(epsText(withEps.ta), (Strings{"(4,2)->(-,-)"}));
  EXPECT_EQ(transText(tarn::ta::normalizeTA(withEps.ta)),
            (Strings{"[a,b][]->(-,-)", "[a,b][]->(1,1)", "[b,a][]->(-,-)", "[b,b][]->(4,2)", "[f,f][(1,1)]->(-,-)"}));
  // No productive root pair: nothing is final, nothing is built.
  const auto none = usableGttToRR2(sig, SGTT{STA{{}, {{"f", {"x"}, "1"}}, {}}, g.rightTA});
  EXPECT_TRUE(none.ta.finals.empty());
  EXPECT_TRUE(none.ta.trans.empty());
}

// On random transducers the merged relation holds exactly the root pairs, as
// the whole product does, and builds no state that a run cannot use.
TEST(UsableGttToRR2, HoldsExactlyTheRootPairsOfRandomTransducers) {
  std::mt19937 rng(4949);
  const Arities sig = {{"a", 0}, {"b", 0}, {"f", 1}, {"g", 2}};
  const auto terms = termsUpTo(sig, 2);
  const std::vector<std::string> states = {"p", "q", "r", "s"};
  int related = 0;
  for (int i = 0; i < 25; ++i) {
    const SGTT g{randomSide(rng, states), randomSide(rng, states)};
    const auto whole = gttToRR2(sortedSig(sig), g);
    const auto used = usableGttToRR2(sortedSig(sig), g);
    EXPECT_TRUE(sameNormalized(tarn::ta::trimTA(used.ta), used.ta)) << "case " << i;
    for (const auto& t : used.ta.trans)
      for (const auto& x : t.args) EXPECT_TRUE(x.left || x.right) << "case " << i;
    Runner<std::string> left(g.leftTA), right(g.rightTA);
    TupleRunner<std::string, Padded> runWhole(whole), runUsed(used);
    for (const auto& s : terms)
      for (const auto& t : terms) {
        const auto ls = left.run(s), rs = right.run(t);
        bool expected = false;
        for (const auto& q : ls) expected = expected || rs.count(q) > 0;
        ASSERT_EQ(runUsed.holds({s, t}), expected) << "case " << i << " " << show({s, t});
        ASSERT_EQ(runWhole.holds({s, t}), expected) << "case " << i << " " << show({s, t});
        related += expected;
      }
  }
  EXPECT_GT(related, 150);
}

// The root pairs in contexts numbered as built are the lifted root pairs
// renumbered, list for list, under every mode pair: on random transducers
// over integer states (negative ones and gaps among them), with and without
// a productive root pair, over signatures with a symbol that no transition
// reads and over constants only.
TEST(UsableGttInContexts, TheLiftedRootPairsRenumbered) {
  std::mt19937 rng(777);
  const std::vector<std::string> names = {"p", "q", "r", "s", "dead"};
  const std::vector<tarn::ta::StateId> numbers = {-3, 0, 7, 2, 100};
  const auto numbered = [&](const STA& a) {
    return tarn::ta::mapTA(
        [](const std::string& f) { return f; },
        [&](const std::string& q) {
          return numbers[static_cast<std::size_t>(std::find(names.begin(), names.end(), q) - names.begin())];
        },
        a);
  };
  const std::vector<Arities> sigs = {{{"a", 0}, {"b", 0}, {"f", 1}, {"g", 2}},
                                     {{"a", 0}, {"b", 0}, {"f", 1}, {"g", 2}, {"h", 3}},
                                     {{"a", 0}, {"b", 0}}};
  const std::vector<std::string> states = {"p", "q", "r", "s"};
  int withRoot = 0, withoutRoot = 0;
  for (int i = 0; i < 60; ++i) {
    const tarn::gtt::GTT<std::string, tarn::ta::StateId> g{numbered(randomSide(rng, states)),
                                                           numbered(randomSide(rng, states))};
    const auto sig = sortedSig(sigs[static_cast<std::size_t>(i) % sigs.size()]);
    const auto root = usableGttToRR2(sig, g);
    (root.ta.finals.empty() ? withoutRoot : withRoot) += 1;
    for (const Pos_step p : {Pos_step::PRoot, Pos_step::PNonRoot, Pos_step::PAny})
      for (const Ext_step e : {Ext_step::ESingle, Ext_step::EParallel, Ext_step::EStrictParallel}) {
        const auto want = tarn::ta::renumberStates(parallelOfRoot(p, e, root).ta);
        const auto got = usableGttInContexts(p, e, sig, g);
        EXPECT_EQ(got.arity, 2);
        EXPECT_EQ(got.signature, sig);
        ASSERT_EQ(got.ta.finals, want.finals) << "case " << i;
        ASSERT_EQ(got.ta.trans, want.trans) << "case " << i;
        ASSERT_EQ(got.ta.eps, want.eps) << "case " << i;
      }
  }
  EXPECT_GT(withRoot, 10);
  EXPECT_GT(withoutRoot, 0);
}
