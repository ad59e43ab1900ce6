/*
 * Checks subst, project and rrnInfinite on string relations in two ways. Hand-built automata are
 * turned to text by the helpers of Show.hpp and compared as whole lists, so the order and the
 * duplicates of transitions count. Relations built from fixtures are instead run on enumerated
 * tuples: a TupleRunner over the result must agree with an answer worked out from the input
 * relation alone. A counter of accepted tuples beside these runs keeps a result that rejects
 * everything from passing.
 */
#include "RRn/Project-inl.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "RRn/Fixtures.hpp"
#include "RRn/GTT-inl.hpp"
#include "RRn/Lift.hpp"
#include "RRn/Membership.hpp"
#include "RRn/Parallel-inl.hpp"
#include "RRn/Show.hpp"
#include "Util/Error.hpp"

using namespace tarn::rrn;
using namespace tarn::rrn::testing;
using Idx = std::vector<std::int64_t>;
using TS = TupleSymbol<std::string>;
using RTA = SRel::Automaton;
using SGTT = tarn::gtt::GTT<std::string, std::string>;

namespace {

// An absent entry of a tuple symbol, used where the term on that track has no node at the
// position.
const std::nullopt_t N = std::nullopt;

// A binary relation whose transitions show every symbol shape.
SRel shapes() {
  // The argument list is as long as the widest present entry asks: [f,g] takes two states, as g
  // has arity 2, and [f,-] takes one. Expected lists below follow this order of transitions.
  return SRel{2, sortedSig({{"a", 0}, {"b", 0}, {"f", 1}, {"g", 2}}),
              RTA{{"q"},
                  {{TS{"a", "a"}, {}, "q"},
                   {TS{"a", "b"}, {}, "q"},
                   {TS{N, N}, {}, "z"},
                   {TS{"f", N}, {"q"}, "q"},
                   {TS{N, "g"}, {"q", "z"}, "z"},
                   {TS{"f", "g"}, {"q", "z"}, "q"},
                   {TS{"b", "b"}, {}, "q"}},
                  {{"z", "q"}}}};
}

}  // namespace

TEST(Subst, StopsOnBadIndexListsLengthFirst) {
  // The automata are empty, so the stops can depend on the index list and the arity only.
  const SRel bin{2, {}, {}}, un{1, {}, {}};
  struct Case {
    Idx idx;
    const SRel* r;
    std::string text;
  };
  // The length is compared first, so {5} against arity 2 is a length mismatch although 5 is also
  // out of range. In the range message the number is the largest index plus one, not the arity of
  // r: [0,2] gives 3 and [-1] gives 0. {1,1} stops because no entry names track 0, which would
  // leave that result track without a source.
  const std::vector<Case> cases = {
      {{}, &bin, "RRn.subst: length/arity mismatch ([],2)"},
      {{0}, &bin, "RRn.subst: length/arity mismatch ([0],2)"},
      {{5}, &bin, "RRn.subst: length/arity mismatch ([5],2)"},
      {{0, 2}, &bin, "RRn.subst: index range not [0..ari-1]([0,2],3)"},
      {{1, 1}, &bin, "RRn.subst: index range not [0..ari-1]([1,1],2)"},
      {{-1}, &un, "RRn.subst: index range not [0..ari-1]([-1],0)"},
      {{-2, 0}, &bin, "RRn.subst: index range not [0..ari-1]([-2,0],1)"},
      // A gap far beyond the arity is reported without building a table for it.
      {{0, 1000000000000}, &bin, "RRn.subst: index range not [0..ari-1]([0,1000000000000],1000000000001)"},
  };
  // A call that returns normally yields "(no stop)" and so fails the comparison too.
  for (const auto& c : cases) EXPECT_EQ(fatalText([&] { subst(c.idx, *c.r); }), c.text);
}

TEST(Subst, RewritesSymbolsAndDropsInconsistentTransitions) {
  const SRel r = shapes();
  struct Case {
    Idx idx;
    std::int64_t arity;
    Strings trans;
  };
  // Entry k of a symbol goes to track idx[k] of the result, whose arity is the largest index plus
  // one. Under {0,0} both entries land on track 0 and must be equal, so [a,a] becomes [a], while
  // [a,b], [f,-], [-,g] and [f,g] are dropped.
  const std::vector<Case> cases = {
      {{0, 1},
       2,
       {"[a,a][]->q", "[a,b][]->q", "[-,-][]->z", "[f,-][q]->q", "[-,g][q,z]->z", "[f,g][q,z]->q", "[b,b][]->q"}},
      {{1, 0},
       2,
       {"[a,a][]->q", "[b,a][]->q", "[-,-][]->z", "[-,f][q]->q", "[g,-][q,z]->z", "[g,f][q,z]->q", "[b,b][]->q"}},
      {{0, 0}, 1, {"[a][]->q", "[-][]->z", "[b][]->q"}},
  };
  for (const auto& c : cases) {
    auto s = subst(c.idx, r);
    EXPECT_EQ(s.arity, c.arity);
    EXPECT_EQ(transText(s.ta), c.trans);
    // States keep their names, and neither finals nor epsilons are thinned out, even where
    // transitions were dropped.
    EXPECT_EQ(finalsText(s.ta), finalsText(r.ta));
    EXPECT_EQ(epsText(s.ta), epsText(r.ta));
    EXPECT_EQ(s.signature, r.signature);
  }
  // Arity 0 with the empty list: everything stays.
  const SRel zero{0, {}, RTA{{"u"}, {{TS{}, {}, "u"}}, {{"u", "v"}}}};
  // The first brackets are the symbol without entries, the second the empty argument list.
  EXPECT_EQ(transText(subst({}, zero).ta), (Strings{"[][]->u"}));
  EXPECT_EQ(subst({}, zero).arity, 0);
  // Merging tracks 0 and 2 of a ternary relation.
  const SRel ter{
      3, {}, RTA{{}, {{TS{"a", "b", "a"}, {}, "q"}, {TS{"a", "b", "b"}, {}, "q"}, {TS{N, "b", N}, {}, "q"}}, {}}};
  // Entries 0 and 2 must agree: [a,b,a] shrinks to [a,b], [a,b,b] goes because a differs from b,
  // and [-,b,-] stays because two absent entries count as equal.
  EXPECT_EQ(transText(subst({0, 1, 0}, ter).ta), (Strings{"[a,b][]->q", "[-,b][]->q"}));
}

TEST(Subst, HoldsTheTuplesReadBackThroughTheIndexList) {
  const auto terms = termsUpTo(abfg(), 1);
  const auto u1 = unary(hasATA()), u2 = unary(rootFTA());
  // One state type for both, so that the cases can pick either.
  const auto ter = rrnRenumber(prod(prod(u1, u2), unary(finiteTA())));
  const auto bin =
      rrnRenumber(gttToRR2(sortedSig(abfg()), SGTT{STA{{}, {{"a", {}, "1"}, {"f", {"1"}, "1"}, {"b", {}, "2"}}, {}},
                                                   STA{{}, {{"a", {}, "2"}, {"b", {}, "1"}, {"f", {"2"}, "1"}}, {}}}));
  TupleRunner inTer(ter);
  TupleRunner inBin(bin);
  struct Case {
    Idx idx;
    bool ternary;
  };
  const std::vector<Case> cases = {{{0, 1, 0}, true}, {{2, 0, 1}, true}, {{1, 0, 1}, true}, {{0, 0, 0}, true},
                                   {{1, 0}, false},   {{0, 0}, false},   {{0, 1}, false}};
  for (const auto& c : cases) {
    const auto& input = c.ternary ? ter : bin;
    const auto& inInput = c.ternary ? inTer : inBin;
    auto s = subst(c.idx, input);
    TupleRunner run(s);
    int hits = 0;
    for (const auto& u : tuplesOf(terms, static_cast<std::size_t>(s.arity))) {
      std::vector<STerm> back;
      // For {2,0,1} and u = (x,y,z) the input is asked about (z,x,y). The tuples have s.arity
      // components, so each accepted index is in range.
      for (auto i : c.idx) back.push_back(u[static_cast<std::size_t>(i)]);
      const bool expected = inInput.holds(back);
      hits += expected;
      ASSERT_EQ(run.holds(u), expected) << show(u);
    }
    // Without an accepted tuple the agreement above would say nothing about what the result holds.
    EXPECT_GT(hits, 0);
  }
}

TEST(Project, StopsOnIndicesOutOfRangeShowingTheWholeList) {
  const SRel bin{2, {}, {}}, un{1, {}, {}}, zero{0, {}, {}};
  struct Case {
    Idx idx;
    const SRel* r;
    std::string text;
  };
  // Unlike subst, project takes a list of any length, so only the range is checked. The number
  // shown is the arity of the relation, and the list appears whole even if just its last index is
  // bad.
  const std::vector<Case> cases = {
      {{2}, &bin, "RRn.project: index out of range ([2],2)"},
      {{-1}, &un, "RRn.project: index out of range ([-1],1)"},
      {{0, 5}, &bin, "RRn.project: index out of range ([0,5],2)"},
      {{0, -1}, &un, "RRn.project: index out of range ([0,-1],1)"},
      {{0}, &zero, "RRn.project: index out of range ([0],0)"},
  };
  for (const auto& c : cases) EXPECT_EQ(fatalText([&] { project(c.idx, *c.r); }), c.text);
}

TEST(Project, CutsSymbolsAndArgumentListsToTheKeptTracks) {
  const SRel r = shapes();
  struct Case {
    Idx idx;
    Strings trans;
  };
  // Each argument list is cut to the largest arity among the kept entries. On track 0, [f,g][q,z]
  // keeps one state for f, and [-,g][q,z] keeps none. [a,a] and [a,b] both become [a], and the two
  // equal transitions stay.
  const std::vector<Case> cases = {
      {{0}, {"[a][]->q", "[a][]->q", "[-][]->z", "[f][q]->q", "[-][]->z", "[f][q]->q", "[b][]->q"}},
      {{1}, {"[a][]->q", "[b][]->q", "[-][]->z", "[-][]->q", "[g][q,z]->z", "[g][q,z]->q", "[b][]->q"}},
      {{1, 0},
       {"[a,a][]->q", "[b,a][]->q", "[-,-][]->z", "[-,f][q]->q", "[g,-][q,z]->z", "[g,f][q,z]->q", "[b,b][]->q"}},
      {{}, {"[][]->q", "[][]->q", "[][]->z", "[][]->q", "[][]->z", "[][]->q", "[][]->q"}},
      {{0, 0, 1},
       {"[a,a,a][]->q", "[a,a,b][]->q", "[-,-,-][]->z", "[f,f,-][q]->q", "[-,-,g][q,z]->z", "[f,f,g][q,z]->q",
        "[b,b,b][]->q"}},
  };
  for (const auto& c : cases) {
    auto p = project(c.idx, r);
    // Indices may repeat or be left out, so the arity comes from the list and not from the input.
    EXPECT_EQ(p.arity, static_cast<std::int64_t>(c.idx.size()));
    EXPECT_EQ(transText(p.ta), c.trans);
    EXPECT_EQ(finalsText(p.ta), finalsText(r.ta));
    EXPECT_EQ(epsText(p.ta), epsText(r.ta));
    EXPECT_EQ(p.signature, r.signature);
  }
}

TEST(Project, ArityTableTakesTheLastDeclarationAndOnlyKeptEntriesAreLookedUp) {
  // h is declared with one argument and then with two; the later one counts, so [p,q,o] is cut to
  // [p,q]. c takes none and loses its p. x is undeclared, which matters only once track 1 is kept.
  SRel r{2,
         {{"h", {"s"}, "s"}, {"h", {"s", "s"}, "s"}, {"c", {}, "s"}},
         RTA{{}, {{TS{"h", "x"}, {"p", "q", "o"}, "q"}, {TS{"c", "x"}, {"p"}, "q"}}, {}}};
  EXPECT_EQ(transText(project({0}, r).ta), (Strings{"[h][p,q]->q", "[c][]->q"}));
  EXPECT_EQ(fatalText([&] { project({1}, r); }), "RRn.project: symbol not in signature");
  // Fewer arguments than the kept width: the list stays whole.
  SRel shortArgs{1, {{"h", {"s", "s"}, "s"}}, RTA{{}, {{TS{"h"}, {"p"}, "q"}}, {}}};
  EXPECT_EQ(transText(project({0, 0}, shortArgs).ta), (Strings{"[h,h][p]->q"}));
}

TEST(Project, HoldsTheProjectedTuplesOfProductiveRelations) {
  const auto small = termsUpTo(abfg(), 1);
  const auto witnesses = termsUpTo(abfg(), 2);
  // Every state of both sides accepts a term of height at most two.
  const SGTT g{STA{{}, {{"a", {}, "q"}, {"f", {"q"}, "p"}, {"g", {"q", "q"}, "p"}, {"b", {}, "u"}}, {{"p", "w"}}},
               STA{{}, {{"b", {}, "x"}, {"g", {"x", "x"}, "q"}, {"f", {"x"}, "w"}, {"a", {}, "u"}}, {}}};
  // A cut argument state is no longer asked for. If no term reached it, the projection would
  // accept tuples that have no full tuple behind them, hence the trimming before.
  const auto bin = rrnRenumber(rrnTrim(gttToRR2(sortedSig(abfg()), g)));
  const auto ter = rrnRenumber(prod(unary(hasATA()), prod(unary(finiteTA()), unary(rootFTA()))));
  TupleRunner inBin(bin);
  TupleRunner inTer(ter);
  struct Case {
    Idx idx;
    bool ternary;
  };
  const std::vector<Case> cases = {{{0}, false},   {{1}, false}, {{1, 0}, false},  {{0, 0}, false},
                                   {{2, 0}, true}, {{1}, true},  {{0, 2, 0}, true}};
  for (const auto& c : cases) {
    const std::size_t n = c.ternary ? 3 : 2;
    const auto& inInput = c.ternary ? inTer : inBin;
    const auto p = project(c.idx, c.ternary ? ter : bin);
    TupleRunner run(p);
    // Existence of a full tuple, the dropped tracks filled from `witnesses`.
    int hits = 0;
    for (const auto& u : tuplesOf(small, c.idx.size())) {
      bool expected = false;
      // Starts as one tuple with n blank slots; the kept terms fill some of them, and the loop
      // below multiplies it out over the others.
      std::vector<std::vector<STerm>> partial{std::vector<STerm>(n)};
      std::vector<bool> fixed(n, false);
      bool clash = false;
      for (std::size_t k = 0; k < c.idx.size(); ++k) {
        auto i = static_cast<std::size_t>(c.idx[k]);
        // A repeated index must get the same term each time: {0,0} with u = (a,b) asks track 0 to
        // be both, so no full tuple exists and the expected answer stays false.
        if (fixed[i] && !(partial[0][i] == u[k])) clash = true;
        partial[0][i] = u[k];
        fixed[i] = true;
      }
      if (!clash) {
        for (std::size_t i = 0; i < n; ++i) {
          if (fixed[i]) continue;
          // Each dropped track multiplies the candidates by the number of witnesses, so {1} on the
          // ternary relation tries every pair of witnesses.
          std::vector<std::vector<STerm>> next;
          for (const auto& t : partial)
            for (const auto& w : witnesses) {
              auto v = t;
              v[i] = w;
              next.push_back(std::move(v));
            }
          partial = std::move(next);
        }
        for (const auto& t : partial) expected = expected || inInput.holds(t);
      }
      hits += expected;
      ASSERT_EQ(run.holds(u), expected) << show(u);
    }
    EXPECT_GT(hits, 0);
  }
}

namespace {

// The worked example: a related to every term over a, f.
RTA relatesAToAll(bool loop) {
  // State r reads the part where only the right term goes on. Without the loop it accepts just a,
  // so a is related to a and f(a); with it r accepts a, f(a), f(f(a)) and so on.
  RTA a{{"q"}, {{TS{"a", "a"}, {}, "q"}, {TS{"a", "f"}, {"r"}, "q"}, {TS{N, "a"}, {}, "r"}}, {}};
  if (loop) a.trans.push_back({TS{N, "f"}, {"r"}, "r"});
  return a;
}

}  // namespace

TEST(RrnInfinite, WorkedExample) {
  const SRel r{2, sortedSig({{"a", 0}, {"f", 1}}), relatesAToAll(true)};
  auto inf = rrnInfinite(r);
  EXPECT_EQ(inf.arity, 1);
  EXPECT_EQ(inf.signature, r.signature);
  // Two transitions of the input lead to q, but one [a] entry remains: only [a,f] has the looping
  // r below it. Its argument is gone because a, the kept entry, has arity 0.
  EXPECT_EQ(transText(inf.ta), (Strings{"[-][]->R(r)", "[-][]->R(r)", "[a][]->R(q)"}));
  EXPECT_EQ(finalsText(inf.ta), (Strings{"R(q)"}));
  EXPECT_TRUE(inf.ta.eps.empty());
  EXPECT_TRUE(holds(inf, {T("a")}));
  EXPECT_FALSE(holds(inf, {T("f", {T("a")})}));

  // Without the loop a has two partners only.
  const SRel bounded{2, r.signature, relatesAToAll(false)};
  // No final state means that no term is accepted, which is stronger than trying a few terms.
  EXPECT_TRUE(rrnInfinite(bounded).ta.finals.empty());
}

TEST(RrnInfinite, EmptyWithoutAPumpableRightOnlyRegion) {
  const auto sig = sortedSig(abfg());
  // The identity has no right-only transitions.
  EXPECT_TRUE(rrnInfinite(rrnDiag(unary(allTermsTA()))).ta.finals.empty());
  // A right-only cycle through epsilon transitions alone pumps nothing.
  const SRel epsCycle{2, sig,
                      RTA{{"q"}, {{TS{"a", "f"}, {"r"}, "q"}, {TS{N, "a"}, {}, "r"}}, {{"r", "s"}, {"s", "r"}}}};
  // Going round r and s reads no symbol, so f(a) stays the only partner of a.
  EXPECT_TRUE(rrnInfinite(epsCycle).ta.finals.empty());
  // Pumpable p and u reached only through the epsilon from v: never marked.
  const SRel viaEps{2, sig,
                    RTA{{"q"},
                        {{TS{"a", "f"}, {"p"}, "q"}, {TS{N, "a"}, {}, "v"}, {TS{N, "f"}, {"p"}, "u"}},
                        {{"v", "p"}, {"u", "p"}}}};
  EXPECT_TRUE(rrnInfinite(viaEps).ta.finals.empty());
  // Relations of other arities hold no two-entry symbol.
  for (std::int64_t n : {1, 3}) {
    const SRel other{n, sig, RTA{{"q"}, {{TS(static_cast<std::size_t>(n), std::string("a")), {}, "q"}}, {}}};
    EXPECT_TRUE(rrnInfinite(other).ta.finals.empty()) << n;
  }
  const SRel zero{0, {}, RTA{{"q"}, {{TS{}, {}, "q"}}, {}}};
  // The result is projected to track 0, which a relation without tracks lacks, so the stop carries
  // the text of project.
  EXPECT_EQ(fatalText([&] { rrnInfinite(zero); }), "RRn.project: index out of range ([0],0)");
}

TEST(RrnInfinite, AgreesWithPartnerCountsOnSmallTerms) {
  // Each relation here gives a term either partners of unbounded height or
  // only partners at most one level taller than itself, so "infinitely many"
  // shows as a partner two levels taller.
  const auto sig = sortedSig(abfg());
  const auto small = termsUpTo(abfg(), 1);
  // Left terms have height at most 1, so a partner two levels taller has height at most 3 at the
  // least such height and is within reach here.
  const auto tall = termsUpTo(abfg(), 3);
  // aToF relates a to f(a) alone, which adds one level; the cycle on state 1 in aToFs relates a to
  // every stack of f over a.
  const SGTT aToF{STA{{}, {{"a", {}, "1"}}, {}}, STA{{}, {{"a", {}, "x"}, {"f", {"x"}, "1"}}, {}}};
  const SGTT aToFs{STA{{}, {{"a", {}, "1"}}, {}}, STA{{}, {{"a", {}, "1"}, {"f", {"1"}, "1"}}, {}}};
  using Rel = RRn<std::string, std::string, tarn::ta::StateId>;
  // Epsilons are removed first because rrnInfinite does not mark states through them, as viaEps
  // above shows. Renumbering last gives all the relations one state type, so they fit in one
  // vector.
  auto clean = [](const auto& r) { return rrnRenumber(rrnTrim(rrnRemoveEpsilons(r))); };
  const std::vector<Rel> rels = {
      clean(prod(unary(hasATA()), unary(allTermsTA()))),
      clean(prod(unary(hasATA()), unary(finiteTA()))),
      clean(prod(unary(allTermsTA()), unary(rootFTA()))),
      clean(parallel(Pos_step::PAny, Ext_step::ESingle, gttToRR2(sig, aToF))),
      clean(parallel(Pos_step::PAny, Ext_step::EParallel, gttToRR2(sig, aToFs))),
  };
  for (std::size_t i = 0; i < rels.size(); ++i) {
    const auto inf = rrnInfinite(rels[i]);
    TupleRunner inR(rels[i]);
    TupleRunner inInf(inf);
    int infinite = 0;
    for (const auto& s : small) {
      bool expected = false;
      for (const auto& t : tall)
        if (height(t) >= height(s) + 2 && inR.holds({s, t})) {
          expected = true;
          break;
        }
      infinite += expected;
      EXPECT_EQ(inInf.holds({s}), expected) << i << " " << show(s);
    }
    // Pins which relations have such terms at all, so that both outcomes are known to occur.
    EXPECT_EQ(infinite > 0, i == 0 || i == 2 || i == 4) << i;
  }
}
