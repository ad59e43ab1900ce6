/*
 * Exercises the search for pairs of states that two automata reach on a common term, and the
 * operations that use such pairs. A search starts from nullary transitions on equal symbols and
 * follows successors until nothing new appears. Single steps are checked on written cases, whole
 * searches against a slow fixpoint on random automata. The later tests cover redirecting
 * transitions along pairs and merging mutually related states. Results are largely compared as
 * text, so order and repeats count.
 */
#include "GTT/Pairs-inl.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Fixtures.hpp"

namespace tarn::gtt::test {
namespace {

using P = std::pair<Id, Id>;
using Pairs = std::vector<P>;

std::string transText(const std::vector<Tr>& ts) { return sideText(Side{{}, ts, {}}); }

TEST(GTTPairs, TagsKeepTheirContents) {
  // The explicit template argument is the type of the other side, so both calls build the same
  // type and can be compared; left values sort before right ones.
  const auto l = tagLeft<std::string>(Id{4});
  const auto r = tagRight<Id>(std::string("q"));
  static_assert(std::is_same_v<decltype(l), decltype(r)>);
  ASSERT_TRUE(l.isLeft());
  EXPECT_EQ(l.left(), 4);
  ASSERT_TRUE(r.isRight());
  EXPECT_EQ(r.right(), "q");
  EXPECT_TRUE(l < r);
}

TEST(GTTPairs, NullaryPairsKeepRepeatsAndSkipOtherTransitions) {
  const std::vector<Tr> a{tr("a", 1), tr("f", {1}, 2), tr("b", 3), tr("a", 4)};
  // Both a transitions of the first list meet the three of b in order, and the doubled a->7 gives
  // (1,7) and (4,7) twice. Transitions with arguments are skipped, and b->3 finds no partner.
  const Side b{{}, {tr("a", 7), tr("f", {7}, 8), tr("a", 9), tr("a", 7)}, {}};
  EXPECT_EQ(pairsText(nullaryPairs(a, b)), "(1,7) (1,9) (1,7) (4,7) (4,9) (4,7)");
  EXPECT_TRUE(nullaryPairs(std::vector<Tr>{tr("c", 1)}, b).empty());
}

TEST(GTTPairs, PairSuccessors) {
  // The field visited holds the pairs met so far, including pair itself; successors lists what a
  // step from pair yields.
  struct Case {
    const char* name;
    std::vector<Tr> transA;
    std::vector<Ep> epsA;
    Side b;
    P pair;
    Pairs visited;
    const char* successors;
  };
  // In the position case f(1,3) and f(7,5) have both argument pairs, (1,7) and (3,5), in visited,
  // yet nothing follows: the step has to use the given pair (1,5) at some position.
  const std::vector<Case> cases = {
      {"repeated argument pair yields once",
       {tr("f", {1, 1}, 2)},
       {},
       Side{{}, {tr("f", {5, 5}, 6)}, {}},
       {1, 5},
       {{1, 5}},
       "(2,6)"},
      {"second argument pair still missing",
       {tr("f", {1, 3}, 2)},
       {},
       Side{{}, {tr("f", {5, 7}, 6)}, {}},
       {1, 5},
       {{1, 5}},
       ""},
      {"last argument pair completes the transition pair",
       {tr("f", {1, 3}, 2)},
       {},
       Side{{}, {tr("f", {5, 7}, 6)}, {}},
       {3, 7},
       {{1, 5}, {3, 7}},
       "(2,6)"},
      {"the pair must stand at one position on both sides",
       {tr("f", {1, 3}, 2)},
       {},
       Side{{}, {tr("f", {7, 5}, 6)}, {}},
       {1, 5},
       {{1, 5}, {3, 7}, {1, 7}, {3, 5}},
       ""},
      {"different arities or symbols never pair",
       {tr("f", {1}, 2), tr("g", {1}, 3)},
       {},
       Side{{}, {tr("f", {5, 5}, 6), tr("h", {5}, 7)}, {}},
       {1, 5},
       {{1, 5}},
       ""},
      {"epsilon steps on A, then on B, then transitions",
       {tr("f", {1}, 2)},
       {Ep{1, 4}, Ep{3, 9}},
       Side{{}, {tr("f", {5}, 6)}, {Ep{5, 8}}},
       {1, 5},
       {{1, 5}},
       "(4,5) (1,8) (2,6)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PairSet<Id> visited(c.visited.begin(), c.visited.end());
    EXPECT_EQ(pairsText(pairSuccessors(c.transA, c.epsA, c.b, c.pair, visited)), c.successors);
  }
}

// The least set closed under the successors (and chaining), by repeating
// rounds until nothing new turns up.
Pairs naivePairs(const Side& a, const Side& b, bool chaining) {
  PairSet<Id> set;
  for (const auto& p : nullaryPairs(a.trans, b)) set.insert(p);
  // The rounds end because the set only grows and there are finitely many state pairs.
  for (bool grew = true; grew;) {
    grew = false;
    // A round walks a copy because the body inserts into set. Pairs found now are expanded in the
    // next round.
    const Pairs current(set.begin(), set.end());
    for (const auto& pq : current) {
      // Old pairs are expanded again in each round, so a transition pair that lacked an argument
      // pair earlier is still found once that one is in set.
      Pairs next = pairSuccessors(a.trans, a.eps, b, pq, set);
      if (chaining)
        for (const auto& [x, y] : current) {
          // With pq = (1,2), the pair (2,3) gives (1,3) here; the line below joins the same two
          // when pq is (2,3).
          if (x == pq.second) next.emplace_back(pq.first, y);
          if (y == pq.first) next.emplace_back(x, pq.second);
        }
      // The insert stands first so that it runs even when grew is already true; the other way
      // round, short-circuiting would drop pairs.
      for (const auto& n : next) grew = set.insert(n).second || grew;
    }
  }
  return {set.begin(), set.end()};
}

Side randomSide(std::mt19937& rng, Id states, int trans, int eps) {
  // The symbol g occurs with two arities, so equal names with unlike argument counts turn up.
  const std::vector<std::pair<Sym, int>> syms{{"a", 0}, {"b", 0}, {"f", 1}, {"g", 2}, {"g", 1}};
  std::uniform_int_distribution<Id> q(0, states - 1);
  std::uniform_int_distribution<std::size_t> s(0, syms.size() - 1);
  Side side;
  for (int i = 0; i < trans; ++i) {
    const auto& [f, n] = syms[s(rng)];
    std::vector<Id> args;
    for (int j = 0; j < n; ++j) args.push_back(q(rng));
    side.trans.push_back(tr(f, args, q(rng)));
  }
  // Braced initialisers are evaluated left to right, which fixes the order of the draws.
  for (int i = 0; i < eps; ++i) side.eps.push_back(Ep{q(rng), q(rng)});
  return side;
}

TEST(GTTPairs, IndexedSearchFindsTheSaturatedSet) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    // Six states suit the slow reference. The remainders vary the sizes: 3 to 11 transitions for
    // a, 3 to 9 for b, with and without epsilons.
    const Side a = randomSide(rng, 6, 3 + round % 9, round % 4);
    const Side b = randomSide(rng, 6, 3 + round % 7, round % 3);
    SCOPED_TRACE("round " + std::to_string(round));
    EXPECT_EQ(pairsText(intersectionPairs(a, b)), pairsText(naivePairs(a, b, false)));
    EXPECT_EQ(pairsText(chainedIntersectionPairs(a, b)), pairsText(naivePairs(a, b, true)));
  }
}

// The pairs met held as a matrix of bits and as a set: the same pairs, with
// rows of one word and of several.
TEST(GTTPairs, MatrixAndSetFindTheSamePairs) {
  std::mt19937 rng(71);
  std::size_t wide = 0;
  for (int round = 0; round < 60; ++round) {
    // A row for up to 150 states can outgrow a 64-bit word, while 6 states fit in one.
    const Id states = round % 2 == 0 ? 6 : 150;
    const Side a = randomSide(rng, states, 20 + round * 4, round % 5);
    const Side b = randomSide(rng, states, 20 + round * 3, round % 4);
    const auto syms = detail::symbolNumbering<Sym>(b);
    // One numbering over the states of both sides serves a and b alike, which is why num.size() is
    // passed for each below.
    std::vector<Id> xs;
    detail::appendTransitionStates(a, xs);
    detail::appendTransitionStates(b, xs);
    const detail::Numbering<Id> num(std::move(xs));
    const auto da = detail::denseTA(a, syms, num), db = detail::denseTA(b, syms, num);
    for (const bool chaining : {false, true}) {
      const auto inMatrix = detail::densePairSearch(da, num.size(), db, num.size(), syms.size(), chaining);
      // The same search, except that the trailing 0 makes it hold the met pairs in a set.
      const auto inSet = detail::densePairSearch(da, num.size(), db, num.size(), syms.size(), chaining, 0);
      EXPECT_EQ(inMatrix, inSet) << "round " << round << ", chaining " << chaining;
      if (states == 6) {
        // The slow reference runs only on the small rounds, and comparing counts avoids mapping
        // the numbered states back.
        EXPECT_EQ(inMatrix.size(), naivePairs(a, b, chaining).size()) << "round " << round;
      } else {
        wide += inMatrix.size();
      }
    }
  }
  // The wide rounds meet pairs across many words.
  EXPECT_GT(wide, 5000u);
}

TEST(GTTPairs, ChainingJoinsPairsThroughASharedState) {
  // Right a -> 1, left a -> 2, right b -> 2, left b -> 3: (1,2), (2,3), and (1,3) by chaining.
  const Side right{{}, {tr("a", 1), tr("b", 2)}, {}};
  const Side left{{}, {tr("a", 2), tr("b", 3)}, {}};
  EXPECT_EQ(pairsText(intersectionPairs(right, left)), "(1,2) (2,3)");
  EXPECT_EQ(pairsText(chainedIntersectionPairs(right, left)), "(1,2) (1,3) (2,3)");
}

TEST(GTTPairs, Retargeting) {
  const std::vector<Tr> ts{tr("f", {0}, 1), tr("a", 2), tr("b", 1)};
  EXPECT_EQ(transText(retargetTransitions(ts, Pairs{})), transText({}));
  EXPECT_EQ(transText(retargetTransitions(ts, Pairs{{1, 1}})), transText({tr("f", {0}, 1), tr("b", 1)}));
  // The result holds redirected copies only, grouped by transition with the larger partner first:
  // f(0)->1 becomes f(0)->6, then f(0)->5. The pair (3,4) matches no target.
  EXPECT_EQ(transText(retargetTransitions(ts, Pairs{{1, 5}, {3, 4}, {1, 6}})),
            transText({tr("f", {0}, 6), tr("f", {0}, 5), tr("b", 6), tr("b", 5)}));
  // Here pairs are read from second to first, so (7,2) turns a->2 into a->7.
  EXPECT_EQ(transText(retargetTransitionsBack(ts, Pairs{{5, 1}, {7, 2}, {6, 1}})),
            transText({tr("f", {0}, 6), tr("f", {0}, 5), tr("a", 7), tr("b", 6), tr("b", 5)}));
  const G g{Side{{}, ts, {}}, Side{{}, {tr("c", 5)}, {}}};
  // Left transitions follow pairs forwards and right ones backwards: (2,9) gives a->9, and (8,5)
  // gives c->8.
  EXPECT_EQ(transText(retargetLeftTransitions(g, Pairs{{2, 9}, {5, 8}})), transText({tr("a", 9)}));
  EXPECT_EQ(transText(retargetRightTransitions(g, Pairs{{2, 9}, {8, 5}})), transText({tr("c", 8)}));

  const std::vector<Ep> es{Ep{3, 1}, Ep{4, 2}};
  const auto epsText = [](const std::vector<Ep>& e) { return sideText(Side{{}, {}, e}); };
  // Only the target of an epsilon moves; its source stays.
  EXPECT_EQ(epsText(retargetEpsilons(es, Pairs{{1, 5}, {1, 6}, {9, 9}})), epsText({Ep{3, 6}, Ep{3, 5}}));
  EXPECT_EQ(epsText(retargetEpsilonsBack(es, Pairs{{7, 2}, {8, 1}})), epsText({Ep{3, 8}, Ep{4, 7}}));
}

TEST(GTTPairs, SingletonEntries) {
  const Pairs rel{{1, 2}, {1, 3}};
  const auto s = successorEntries(rel);
  // There is one entry per pair: state 1 appears twice rather than once with {2,3}. The size is
  // asserted first because s[1] is read next.
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[1].first, 1);
  EXPECT_EQ(std::vector<Id>(s[1].second.begin(), s[1].second.end()), std::vector<Id>{3});
  const auto p = predecessorEntries(rel);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[1].first, 3);
  EXPECT_EQ(std::vector<Id>(p[1].second.begin(), p[1].second.end()), std::vector<Id>{1});
}

TEST(GTTPairs, CollapseOfMutuallyRelatedStates) {
  struct Case {
    const char* name;
    Pairs rel;
    const char* collapsed;
    const char* left;
  };
  // Renaming 2 to 1 makes f(2)->2 equal to f(1)->1, so a merge shows as one transition fewer,
  // while the epsilon 2->1 stays as the loop 1->1.
  const G g{Side{{2}, {tr("f", {2}, 2), tr("f", {1}, 1), tr("a", 3)}, {Ep{2, 1}}}, Side{{}, {tr("b", 2)}, {}}};
  // A merge needs both (p,q) and (q,p). For {(2,1), (2,3), (1,2)}, state 2 becomes 1, so two pairs
  // fall together as (1,1) and (2,3) becomes (1,3).
  const std::vector<Case> cases = {
      {"empty relation: only normalised", {}, "", "finals=[2] trans=[a->3, f(1)->1, f(2)->2] eps=[2->1]"},
      {"self pair", {{1, 1}}, "(1,1)", "finals=[2] trans=[a->3, f(1)->1, f(2)->2] eps=[2->1]"},
      {"one direction only", {{1, 2}}, "(1,2)", "finals=[2] trans=[a->3, f(1)->1, f(2)->2] eps=[2->1]"},
      {"two-way pair merges into the least",
       {{2, 1}, {1, 2}, {1, 1}, {2, 2}},
       "(1,1)",
       "finals=[1] trans=[a->3, f(1)->1] eps=[1->1]"},
      {"second components only keep their names",
       {{2, 1}, {2, 3}, {1, 2}},
       "(1,1) (1,3)",
       "finals=[1] trans=[a->3, f(1)->1] eps=[1->1]"},
      {"a cycle of single pairs merges nothing",
       {{1, 2}, {2, 3}, {3, 1}},
       "(1,2) (2,3) (3,1)",
       "finals=[2] trans=[a->3, f(1)->1, f(2)->2] eps=[2->1]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [rel, collapsed] = collapseCyclesGTT(c.rel, g);
    EXPECT_EQ(pairsText(rel), c.collapsed);
    // The version that takes only the relation has to give the same pairs.
    EXPECT_EQ(pairsText(collapseCyclesRel(c.rel)), c.collapsed);
    EXPECT_EQ(sideText(collapsed.leftTA), c.left);
  }
  // The merge needs no self pairs, and the right side is renamed with the left: b->2 becomes b->1.
  const auto [rel, collapsed] = collapseCyclesGTT(Pairs{{2, 1}, {1, 2}}, g);
  EXPECT_EQ(sideText(collapsed.rightTA), "finals=[] trans=[b->1] eps=[]");
}

}  // namespace
}  // namespace tarn::gtt::test
