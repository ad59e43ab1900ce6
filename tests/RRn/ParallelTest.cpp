/*
 * Checks the lifting of a binary relation to pairs of terms that share a context and differ in
 * holes filled by related pairs. One mode says where holes may lie (root, below the root,
 * anywhere), the other how many there are (one, any number, at least one). The lifted automaton
 * keeps the input's states as inner states I(..) and adds context states F(..) of three flags,
 * entered by an epsilon transition at the hole. Some tests pin the exact lists; others run the
 * automaton on small terms and compare with hand-listed pairs or with a direct recursive
 * definition.
 */
#include "RRn/Parallel-inl.hpp"

#include <gtest/gtest.h>

#include <new>
#include <set>
#include <string>
#include <vector>

#include "RRn/GTT-inl.hpp"
#include "RRn/Membership.hpp"
#include "RRn/Show.hpp"
#include "TA/CountingOrder.hpp"
#include "Util/Error.hpp"

using namespace tarn::rrn;
using namespace tarn::rrn::testing;
using SRel = RRn<std::string, std::string, std::string>;
using STA = tarn::ta::TA<std::string, std::string>;
using RTA = SRel::Automaton;
using SGTT = tarn::gtt::GTT<std::string, std::string>;
using Padded = PaddedPairState<std::string, std::string>;

namespace {

// Skips two leading characters and keeps the three T or F letters.
std::string flagsText(const ContextFlags& c) { return txt(c).substr(2, 3); }

std::vector<std::string> flagList(const std::vector<ContextFlags>& cs) {
  std::vector<std::string> out;
  for (const auto& c : cs) out.push_back(flagsText(c));
  return out;
}

// These two arrays drive the loops over all nine mode pairs.
const Pos_step kPos[] = {Pos_step::PRoot, Pos_step::PNonRoot, Pos_step::PAny};
const Ext_step kExt[] = {Ext_step::ESingle, Ext_step::EParallel, Ext_step::EStrictParallel};

// The relation {(a, b)} over the signature a, b, g/2.
SRel aToB(const Arities& sig) { return SRel{2, sortedSig(sig), RTA{{"q"}, {{{"a", "b"}, {}, "q"}}, {}}}; }

}  // namespace

TEST(Parallel, ContextStatesHoleAndFinalsPerModePair) {
  struct Case {
    Pos_step p;
    Ext_step e;
    Strings states;
    std::string hole;
    Strings finals;
  };
  // Under PNonRoot the hole state starts with T and the final with F, so a pair placed at the root
  // is not accepted until a context symbol is read above it. Under PRoot the hole state is itself
  // the final, and under PAny the two also coincide.
  const std::vector<Case> cases = {
      {Pos_step::PRoot, Ext_step::ESingle, {"TFT"}, "TFT", {"TFT"}},
      {Pos_step::PRoot, Ext_step::EParallel, {"FFF", "TFF"}, "TFF", {"TFF"}},
      {Pos_step::PRoot, Ext_step::EStrictParallel, {"TFF"}, "TFF", {"TFF"}},
      {Pos_step::PNonRoot, Ext_step::ESingle, {"FFT", "FTF", "TFT"}, "TFT", {"FFT"}},
      {Pos_step::PNonRoot, Ext_step::EParallel, {"FFF", "TFF"}, "TFF", {"FFF"}},
      {Pos_step::PNonRoot, Ext_step::EStrictParallel, {"FFF", "FTF", "TFF"}, "TFF", {"FFF"}},
      {Pos_step::PAny, Ext_step::ESingle, {"FFT", "FTF"}, "FFT", {"FFT"}},
      {Pos_step::PAny, Ext_step::EParallel, {"FFF"}, "FFF", {"FFF"}},
      {Pos_step::PAny, Ext_step::EStrictParallel, {"FFF", "FTF"}, "FFF", {"FFF"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.p) << "/" << int(c.e));
    EXPECT_EQ(flagList(contextStates(c.p, c.e)), c.states);
    EXPECT_EQ(flagsText(holeState(c.p, c.e)), c.hole);
    // The automaton agrees: its finals, and the target of the final input
    // state's epsilon transition.
    auto r = parallel(c.p, c.e, aToB({{"a", 0}}));
    // Collected in list order, so the comparison also fixes how many finals there are.
    Strings finals;
    for (const auto& q : r.ta.finals) finals.push_back(flagsText(q.flags()));
    EXPECT_EQ(finals, c.finals);
    EXPECT_EQ(epsText(r.ta), (Strings{std::string("I(q)->F(").append(c.hole).append(")")}));
  }
}

TEST(Parallel, FieldFormMatchesTheRecordForm) {
  const SRel r = aToB({{"a", 0}, {"g", 2}});
  auto x = parallel(Pos_step::PNonRoot, Ext_step::EStrictParallel, r);
  auto y = parallel(Pos_step::PNonRoot, Ext_step::EStrictParallel, r.arity, r.signature, r.ta);
  EXPECT_EQ(transText(x.ta), transText(y.ta));
  EXPECT_EQ(epsText(x.ta), epsText(y.ta));
  EXPECT_EQ(finalsText(x.ta), finalsText(y.ta));
  // The arity passed here is 1 although r itself is binary, so the field form must check its own
  // argument.
  EXPECT_EQ(fatalText([&] { parallel(Pos_step::PAny, Ext_step::EParallel, 1, r.signature, r.ta); }),
            "RRn.parallel: expect binary relation");
}

TEST(Parallel, OnlyBinaryRelationsAreAccepted) {
  for (std::int64_t n : {0, 1, 3}) {
    // All lists are empty, so only the arity can cause the refusal.
    SRel r{n, {}, {}};
    try {
      parallel(Pos_step::PAny, Ext_step::ESingle, r);
      // Reached only if the call returns normally, which is a failure for these arities.
      ADD_FAILURE() << n;
    } catch (const tarn::util::FatalError& e) {
      EXPECT_STREQ(e.what(), "RRn.parallel: expect binary relation");
    }
  }
}

TEST(Parallel, TransitionsOfTheInputThenContextTransitionsPerSymbol) {
  // The input keeps its lists (finals dropped, states inner); a nullary
  // symbol gets one context transition, a unary one one per context state.
  SRel r{2, sortedSig({{"c", 0}, {"h", 1}}), RTA{{"q", "q"}, {{{"c", std::nullopt}, {}, "q"}}, {{"q", "p"}}}};
  auto out = parallel(Pos_step::PAny, Ext_step::ESingle, r);
  EXPECT_EQ(out.arity, 2);
  EXPECT_EQ(out.signature, r.signature);
  // This mode pair has the context states FFT and FTF. A constant contributes no hole and reaches
  // FTF; the unary h passes on the state of its argument, so FFT stands for one hole below and FTF
  // for none.
  EXPECT_EQ(transText(out.ta), (Strings{
                                   "[c,-][]->I(q)",
                                   "[c,c][]->F(FTF)",
                                   "[h,h][F(FFT)]->F(FFT)",
                                   "[h,h][F(FTF)]->F(FTF)",
                               }));
  // The input's own epsilon comes first, lifted to inner states. Then each entry of the finals
  // list gives one epsilon into the hole state, so q listed twice gives two equal ones.
  EXPECT_EQ(epsText(out.ta), (Strings{"I(q)->I(p)", "I(q)->F(FFT)", "I(q)->F(FFT)"}));
}

TEST(Parallel, ContextTargetsMayLeaveTheStateList) {
  // Two holes under ESingle: the target (F,F,F) is no context state.
  auto out = parallel(Pos_step::PAny, Ext_step::ESingle, aToB({{"g", 2}}));
  // Two context states and arity 2 give 2 * 2 = 4 rows, with the last argument varying fastest.
  // One FFT among the arguments keeps the count at one hole. Two lead to FFF, which is neither
  // final nor read by any row, so a run with two holes ends there.
  EXPECT_EQ(transText(out.ta), (Strings{
                                   "[a,b][]->I(q)",
                                   "[g,g][F(FFT),F(FFT)]->F(FFF)",
                                   "[g,g][F(FFT),F(FTF)]->F(FFT)",
                                   "[g,g][F(FTF),F(FFT)]->F(FFT)",
                                   "[g,g][F(FTF),F(FTF)]->F(FTF)",
                               }));
  // Under PRoot a nullary context symbol gets a target outside the list.
  auto root = parallel(Pos_step::PRoot, Ext_step::ESingle, aToB({{"c", 0}, {"c", 0}}));
  // The signature lists c twice and each entry gets its own transition; repeats are not merged.
  EXPECT_EQ(transText(root.ta), (Strings{"[a,b][]->I(q)", "[c,c][]->F(FTF)", "[c,c][]->F(FTF)"}));
  auto nonRoot = parallel(Pos_step::PNonRoot, Ext_step::EParallel, aToB({{"c", 0}}));
  // With any number of holes allowed, none is enough: the constant goes straight to FFF, the final
  // state of this mode pair, so (c,c) is accepted.
  EXPECT_EQ(transText(nonRoot.ta), (Strings{"[a,b][]->I(q)", "[c,c][]->F(FFF)"}));
}

TEST(Parallel, LiftedStatesPutFlagsBeforeInnerStates) {
  using L = LiftedState<int>;
  const std::vector<L> ascending = {L::flags({false, false, false}),
                                    L::flags({false, false, true}),
                                    L::flags({false, true, false}),
                                    L::flags({true, false, true}),
                                    L::inner(-3),
                                    L::inner(2)};
  // Flags are compared from the first one on, false before true, and any flags precede any inner
  // state, even a negative one.
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    EXPECT_LT(ascending[i], ascending[i + 1]) << i;
    EXPECT_FALSE(ascending[i + 1] < ascending[i]) << i;
  }
  // Inner states in their own order, flags still first.
  using R = LiftedState<tarn::counting::Reversed<int>>;
  EXPECT_LT(R::inner(2), R::inner(-3));
  EXPECT_LT(R::flags({true, true, true}), R::inner(2));
  // Equal states must hash alike; nothing is asked of unequal ones.
  EXPECT_EQ(boost::hash<L>{}(L::inner(7)), boost::hash<L>{}(L::inner(7)));
}

namespace {

// Hole counts (0, 1, or 2 for two or more) with which (s, t) splits as
// C[s1..sk], C[t1..tk] with every (si, ti) in R; the root may be a hole only
// when rootHole is set.
std::set<int> holeCounts(const std::function<bool(const STerm&, const STerm&)>& inR, const STerm& s, const STerm& t,
                         bool rootHole) {
  // Stays empty when the pair cannot be split at all. This differs from {0}, which means equal
  // terms with no hole.
  std::set<int> out;
  // The whole pair taken as one hole. The branch below is still tried, since the same pair may
  // also split further down.
  if (rootHole && inR(s, t)) out.insert(1);
  if (s.symbol() == t.symbol() && s.args().size() == t.args().size()) {
    // Starting from {0} lets a pair of equal constants, which have no arguments to loop over,
    // yield zero holes.
    std::set<int> acc{0};
    for (std::size_t i = 0; i < s.args().size(); ++i) {
      std::set<int> next;
      // Adds each count for this argument to each count so far, capped at 2. With (a,b) in R,
      // g(a,a) against g(b,b) goes {0}, {1}, {2}. An argument pair that cannot be split leaves
      // next empty, and acc then stays empty. The arguments pass true because the ban on a root
      // hole concerns only the outermost pair.
      for (int k : holeCounts(inR, s.args()[i], t.args()[i], true))
        for (int j : acc) next.insert(std::min(2, j + k));
      acc = std::move(next);
    }
    out.insert(acc.begin(), acc.end());
  }
  return out;
}

bool closureHolds(Pos_step p, Ext_step e, const std::function<bool(const STerm&, const STerm&)>& inR, const STerm& s,
                  const STerm& t) {
  // At the root there is exactly one hole, which meets all three counting modes, so e plays no
  // part.
  if (p == Pos_step::PRoot) return inR(s, t);
  // An empty set of counts skips the loop and gives false, also under EParallel, which accepts any
  // count it does find.
  for (int k : holeCounts(inR, s, t, p == Pos_step::PAny)) {
    if (e == Ext_step::ESingle && k == 1) return true;
    if (e == Ext_step::EParallel) return true;
    if (e == Ext_step::EStrictParallel && k >= 1) return true;
  }
  return false;
}

}  // namespace

TEST(Parallel, AToBAmongSmallTermsPerModePair) {
  const Arities sig = {{"a", 0}, {"b", 0}, {"g", 2}};
  const auto terms = termsUpTo(sig, 1);
  const STerm a = T("a"), b = T("b");
  auto g = [](const STerm& x, const STerm& y) { return T("g", {x, y}); };
  using Pair = std::pair<STerm, STerm>;
  // The pairs with exactly one hole: (a,b) itself, and under g one argument going from a to b
  // while the other stays equal.
  const std::vector<Pair> single = {
      {a, b}, {g(a, a), g(b, a)}, {g(a, a), g(a, b)}, {g(a, b), g(b, b)}, {g(b, a), g(b, b)}};
  std::vector<Pair> identity;
  // Equal terms are the pairs with zero holes, which only EParallel admits.
  for (const auto& t : terms) identity.push_back({t, t});
  auto join = [](std::vector<Pair> x, const std::vector<Pair>& y) {
    x.insert(x.end(), y.begin(), y.end());
    return x;
  };
  auto without = [](std::vector<Pair> x, const Pair& drop) {
    std::erase(x, drop);
    return x;
  };
  // Both arguments change at once, so this pair has two holes and is missing from the ESingle
  // rows.
  const Pair two = {g(a, a), g(b, b)};
  struct Case {
    Pos_step p;
    Ext_step e;
    std::vector<Pair> pairs;
  };
  // Each row joins the groups its mode allows. PNonRoot loses (a,b), whose only hole is the root,
  // and keeps the pairs under g. PRoot is left with (a,b) in all three counting modes.
  const std::vector<Case> cases = {
      {Pos_step::PAny, Ext_step::ESingle, single},
      {Pos_step::PAny, Ext_step::EParallel, join(join(single, identity), {two})},
      {Pos_step::PAny, Ext_step::EStrictParallel, join(single, {two})},
      {Pos_step::PNonRoot, Ext_step::ESingle, without(single, {a, b})},
      {Pos_step::PNonRoot, Ext_step::EParallel, join(join(without(single, {a, b}), identity), {two})},
      {Pos_step::PNonRoot, Ext_step::EStrictParallel, join(without(single, {a, b}), {two})},
      {Pos_step::PRoot, Ext_step::ESingle, {{a, b}}},
      {Pos_step::PRoot, Ext_step::EParallel, {{a, b}}},
      {Pos_step::PRoot, Ext_step::EStrictParallel, {{a, b}}},
  };
  for (const auto& c : cases) {
    auto out = parallel(c.p, c.e, aToB(sig));
    TupleRunner<std::string, LiftedState<std::string>> run(out);
    for (const auto& s : terms)
      for (const auto& t : terms) {
        // Order inside the pair matters: (a,b) is related, (b,a) is not.
        const bool expected = std::find(c.pairs.begin(), c.pairs.end(), Pair{s, t}) != c.pairs.end();
        EXPECT_EQ(run.holds({s, t}), expected) << int(c.p) << "/" << int(c.e) << " " << show({s, t});
      }
  }
}

TEST(Parallel, EmptyRelationAndConstantOnlySignature) {
  const Arities sig = {{"a", 0}, {"f", 1}};
  const auto terms = termsUpTo(sig, 2);
  const SRel empty{2, sortedSig(sig), {}};
  const SRel constantsOnly = aToB({{"a", 0}, {"b", 0}});
  for (auto p : kPos)
    for (auto e : kExt) {
      auto out = parallel(p, e, empty);
      TupleRunner<std::string, LiftedState<std::string>> run(out);
      // With no related pairs there are no holes, so only equal terms remain, and only where zero
      // holes are allowed. PRoot asks for a hole at the root and thus holds nothing.
      const bool identity = e == Ext_step::EParallel && p != Pos_step::PRoot;
      for (const auto& s : terms)
        for (const auto& t : terms)
          EXPECT_EQ(run.holds({s, t}), identity && s == t) << int(p) << "/" << int(e) << " " << show({s, t});
      if (p != Pos_step::PNonRoot) continue;
      // Constants have nothing below the root, so under PNonRoot the pair (a,b) can never be used
      // and equal constants under EParallel are all that is left.
      auto c = parallel(p, e, constantsOnly);
      TupleRunner<std::string, LiftedState<std::string>> runC(c);
      for (const auto* x : {"a", "b"})
        for (const auto* y : {"a", "b"})
          EXPECT_EQ(runC.holds({T(x), T(y)}), e == Ext_step::EParallel && std::string(x) == y) << x << y;
    }
}

TEST(Parallel, AgreesWithTheDefinitionOnTransducerRelations) {
  // Root pairs of different shapes: a -> f(b), f(x) -> b for x in {a, b},
  // b -> g(a, a), with a shared epsilon on the right.
  const Arities sig = {{"a", 0}, {"b", 0}, {"f", 1}, {"g", 2}};
  // The two automata meet in the states 1, 2 and 3: a with f(b), f(a) or f(b) with b, and b with
  // g(a,a). The last pair reaches 3 on the right only through the epsilon 4->3.
  SGTT gtt{STA{{}, {{"a", {}, "1"}, {"a", {}, "x"}, {"b", {}, "x"}, {"f", {"x"}, "2"}, {"b", {}, "3"}}, {}},
           STA{{},
               {{"b", {}, "y"}, {"f", {"y"}, "1"}, {"b", {}, "2"}, {"a", {}, "z"}, {"g", {"z", "z"}, "4"}},
               {{"4", "3"}}}};
  auto rel = gttToRR2(sortedSig(sig), gtt);
  TupleRunner<std::string, PaddedPairState<std::string, std::string>> runR(rel);
  // The input relation's own automaton decides which pairs may fill a hole, so this test judges
  // the lifting and not the conversion from the transducer.
  auto inR = [&](const STerm& s, const STerm& t) { return runR.holds({s, t}); };
  const auto terms = termsUpTo(sig, 2);
  for (auto p : kPos)
    for (auto e : kExt) {
      auto out = parallel(p, e, rel);
      TupleRunner<std::string, LiftedState<PaddedPairState<std::string, std::string>>> run(out);
      // Counts the expected pairs, so that agreement on nothing but false cannot pass.
      int related = 0;
      for (const auto& s : terms)
        for (const auto& t : terms) {
          const bool expected = closureHolds(p, e, inR, s, t);
          related += expected;
          ASSERT_EQ(run.holds({s, t}), expected) << int(p) << "/" << int(e) << " " << show({s, t});
        }
      // Under PRoot the four related pairs are (a,f(b)), (f(a),b), (f(b),b) and (b,g(a,a)), just
      // above the bound of 3.
      EXPECT_GT(related, p == Pos_step::PRoot ? 3 : 20);
    }
}

// The merged root pairs of usableGttToRR2 taken as the hole: the closure
// under every mode holds what the definition says, as above. A relation whose
// final is read, or left by an epsilon transition, or that has two finals,
// is lifted as by parallel.
TEST(Parallel, TheRootStateTakenAsTheHole) {
  const Arities sig = {{"a", 0}, {"b", 0}, {"f", 1}, {"g", 2}};
  SGTT gtt{STA{{}, {{"a", {}, "1"}, {"a", {}, "x"}, {"b", {}, "x"}, {"f", {"x"}, "2"}, {"b", {}, "3"}}, {}},
           STA{{},
               {{"b", {}, "y"}, {"f", {"y"}, "1"}, {"b", {}, "2"}, {"a", {}, "z"}, {"g", {"z", "z"}, "4"}},
               {{"4", "3"}}}};
  const auto root = usableGttToRR2(sortedSig(sig), gtt);
  // The checks below rest on this shape: a single final, the merged root state (-,-), and at least
  // one epsilon transition to count.
  ASSERT_EQ(finalsText(root.ta), (Strings{"(-,-)"}));
  ASSERT_FALSE(root.ta.eps.empty());
  TupleRunner<std::string, PaddedPairState<std::string, std::string>> runR(root);
  auto inR = [&](const STerm& s, const STerm& t) { return runR.holds({s, t}); };
  const auto terms = termsUpTo(sig, 2);
  for (auto p : kPos)
    for (auto e : kExt) {
      const auto out = parallelOfRoot(p, e, root);
      // No epsilon transition enters the hole: only the root's own remain.
      EXPECT_EQ(out.ta.eps.size(), root.ta.eps.size());
      TupleRunner<std::string, LiftedState<PaddedPairState<std::string, std::string>>> run(out);
      for (const auto& s : terms)
        for (const auto& t : terms)
          ASSERT_EQ(run.holds({s, t}), closureHolds(p, e, inR, s, t)) << int(p) << "/" << int(e) << " " << show({s, t});
    }
  // Compares the two liftings list by list, order included, so true means the same automaton and
  // not merely the same relation.
  const auto same = [](const auto& r) {
    const auto a = parallelOfRoot(Pos_step::PAny, Ext_step::EParallel, r);
    const auto b = parallel(Pos_step::PAny, Ext_step::EParallel, r);
    return a.ta.finals == b.ta.finals && a.ta.trans == b.ta.trans && a.ta.eps == b.ta.eps;
  };
  auto read = root;
  // The root state (-,-) now also appears as an argument, so it no longer serves only as the end
  // of a related pair.
  read.ta.trans.push_back({TupleSymbol<std::string>{"f", "f"}, {Padded{}}, Padded{"1", "1"}});
  EXPECT_TRUE(same(read));
  auto left = root;
  // An epsilon transition now leads out of the root state to (2,2).
  left.ta.eps.push_back({Padded{}, Padded{"2", "2"}});
  EXPECT_TRUE(same(left));
  auto two = root;
  two.ta.finals.push_back(Padded{"2", "2"});
  EXPECT_TRUE(same(two));
  // The unchanged root must give a different automaton; otherwise the three equalities above would
  // also hold if parallelOfRoot merely called parallel.
  EXPECT_FALSE(same(root));
}

TEST(Parallel, ASymbolWhoseRowsCannotFitIsRefusedAtOnce) {
  // Two context states and arity 200: 2^200 rows. Arity 200 under PAny and
  // EParallel, with one context state, is one row and is built.
  auto refused = [] { parallel(Pos_step::PAny, Ext_step::ESingle, aToB({{"a", 0}, {"f", 200}})); };
  // The call must fail with the allocation error itself and not after trying to fill the rows.
  EXPECT_THROW(refused(), std::bad_alloc);
  const auto one = parallel(Pos_step::PAny, Ext_step::EParallel, aToB({{"a", 0}, {"f", 200}}));
  // One transition from the input, one context row for a, and 1^200 = 1 row for f.
  EXPECT_EQ(one.ta.trans.size(), 3u);
}
