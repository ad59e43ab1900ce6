/*
 * Checks the operations on relations over tuples of terms: merging signatures, truth values,
 * conversion from a plain automaton, union, clean-ups, products and diagonals. A relation carries
 * an arity, a signature and an automaton whose symbols are tuples with one entry per track. Small
 * cases compare the exact transition, epsilon and final lists as text. Larger ones run the result
 * on a universe of small terms and compare membership with plain runs of the operand automata.
 */
#include "RRn/Lift-inl.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RRn/Fixtures.hpp"
#include "RRn/Membership.hpp"
#include "RRn/Show.hpp"
#include "TA/CountingOrder.hpp"
#include "Util/Error.hpp"

using namespace tarn::rrn;
using namespace tarn::rrn::testing;
using tarn::ta::StateId;
using Sig = tarn::util::SortedSignature<std::string, std::string>;

TEST(RRnBasics, SignatureMergeSortsAndKeepsEachDeclarationOnce) {
  const Sig s1 = {{"g", {"s"}, "s"}, {"a", {}, "s"}};
  const Sig s2 = {{"a", {}, "s"}};
  EXPECT_EQ(mergeSignatures(s1, s2), (Sig{{"a", {}, "s"}, {"g", {"s"}, "s"}}));
  // Argument sorts before result sort; a proper prefix first.
  const Sig s3 = {{"h", {"s", "t"}, "s"}, {"h", {"s"}, "u"}, {"h", {"s"}, "t"}};
  // The result sort is compared last: h(s,t)->s ends the list although its result s is the
  // smallest, because its argument list (s,t) follows its prefix (s).
  EXPECT_EQ(mergeSignatures(s3, Sig{}), (Sig{{"h", {"s"}, "t"}, {"h", {"s"}, "u"}, {"h", {"s", "t"}, "s"}}));
  // Symbols in their own order: here backwards.
  using RSig = tarn::util::SortedSignature<tarn::counting::Reversed<std::string>, std::string>;
  EXPECT_EQ(mergeSignatures(RSig{{"a", {}, "s"}, {"g", {"s"}, "s"}}, RSig{{"a", {}, "s"}}),
            (RSig{{"g", {"s"}, "s"}, {"a", {}, "s"}}));
}

TEST(RRnBasics, TruthValuesAreRelationsOfArityZero) {
  auto t = rrnFromBool<std::string, std::string>(true);
  auto f = rrnFromBool<std::string, std::string>(false);
  EXPECT_EQ(t.arity, 0);
  EXPECT_TRUE(t.signature.empty());
  EXPECT_EQ(transText(t.ta).size(), 1u);
  // The overlay of the empty tuple has no tracks, hence an empty symbol and no children. This one
  // transition reads it and lets the run reach the final state.
  EXPECT_TRUE(t.ta.trans[0].symbol.empty() && t.ta.trans[0].args.empty());
  EXPECT_EQ(t.ta.finals.size(), 1u);
  EXPECT_TRUE(holds(t, {}));
  EXPECT_EQ(f.arity, 0);
  EXPECT_TRUE(f.ta.finals.empty() && f.ta.trans.empty() && f.ta.eps.empty());
  EXPECT_FALSE(holds(f, {}));
}

TEST(RRnBasics, FromTAKeepsTheSignatureAndEveryList) {
  const Sig sig = {{"b", {}, "0"}, {"a", {}, "0"}, {"b", {}, "0"}};
  auto r = rrnFromTA(sig, rootFTA());
  EXPECT_EQ(r.arity, 1);
  // The signature is taken as given, neither sorted nor freed of its repeated b, unlike the result
  // of a merge.
  EXPECT_EQ(r.signature, sig);
  EXPECT_EQ(transText(r.ta), (Strings{"[a][]->x", "[b][]->x", "[f][x]->x", "[g][x,x]->x", "[f][x]->r"}));
  EXPECT_EQ(epsText(r.ta), (Strings{"r->acc"}));
  EXPECT_EQ(finalsText(r.ta), (Strings{"acc"}));
  EXPECT_EQ(rr1Symbol(std::string("f")), (TupleSymbol<std::string>{"f"}));
  // Transitions come from the automaton alone; symbols that occur only in the signature add none.
  EXPECT_TRUE(rrnFromTA(sig, STA{{"q"}, {}, {}}).ta.trans.empty());
}

TEST(RRnBasics, LiftedOperationsTakeTheFirstArityAndMergeSignatures) {
  SRel r1{1, {{"b", {}, "0"}}, {}};
  SRel r2{2, {{"a", {}, "0"}, {"b", {}, "0"}}, {}};
  int calls = 0;
  // Returns its first argument unchanged, so whatever differs in the result comes from the lifting
  // itself. The counter is read before the second lift below raises it.
  auto op = [&](const auto& x, const auto&) {
    ++calls;
    return x;
  };
  auto r = rrnLiftBinary(op, r1, r2);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(r.arity, 1);
  EXPECT_EQ(r.signature, (Sig{{"a", {}, "0"}, {"b", {}, "0"}}));
  // With the operands swapped the arity is 2, so it follows position and is neither a sum nor a
  // minimum.
  EXPECT_EQ(rrnLiftBinary(op, r2, r1).arity, 2);
  auto u = rrnLiftUnary([](const auto& x) { return x; }, r2);
  EXPECT_EQ(u.arity, 2);
  EXPECT_EQ(u.signature, r2.signature);
}

TEST(RRnBasics, UnionWithItselfKeepsBothCopies) {
  auto r = unary(finiteTA());
  // A repeated declaration inside one operand must also vanish when the union merges the
  // signatures.
  r.signature.push_back(r.signature.front());
  auto u = rrnUnion(r, r);
  EXPECT_EQ(u.ta.trans.size(), 2 * r.ta.trans.size());
  // States are tagged by operand, so the two copies of the same automaton cannot mix their runs.
  // The left copy's transitions are listed first.
  EXPECT_TRUE(u.ta.trans.front().target.isLeft());
  EXPECT_TRUE(u.ta.trans.back().target.isRight());
  EXPECT_EQ(u.signature, mergeSignatures(sortedSig(abfg()), {}));
}

TEST(RRnBasics, CleanUpsKeepArityAndSignatureAndTheRelation) {
  const auto terms = termsUpTo(abfg(), 2);
  SRel r = unary(rootFTA());
  r.ta.trans.push_back({{"g"}, {"dead", "x"}, "x"});  // an unproductive state
  // Taken after the extra transition is added. No transition leads to "dead", so g(dead,x) can
  // never fire and the relation is that of rootFTA.
  const auto expected = unaryMembership(r, terms);

  auto noEps = rrnRemoveEpsilons(r);
  EXPECT_TRUE(noEps.ta.eps.empty());
  EXPECT_EQ(unaryMembership(noEps, terms), expected);

  auto trimmed = rrnTrim(r);
  for (const auto& t : trimmed.ta.trans)
    for (const auto& q : t.args) EXPECT_NE(q, "dead");
  EXPECT_EQ(unaryMembership(trimmed, terms), expected);

  auto numbered = rrnRenumber(r);
  // Numbers follow the ascending order of the states, so the final acc, the smallest, becomes 0.
  EXPECT_EQ(finalsText(numbered.ta), (Strings{"0"}));  // acc < dead < r < x
  EXPECT_EQ(unaryMembership(numbered, terms), expected);

  auto normal = rrnNormalize(r);
  // Transitions come out ordered by symbol, then arguments, then target, so f(x)->r precedes
  // f(x)->x. The one that reads "dead" stays: normalising does not trim.
  EXPECT_EQ(transText(normal.ta),
            (Strings{"[a][]->x", "[b][]->x", "[f][x]->r", "[f][x]->x", "[g][dead,x]->x", "[g][x,x]->x"}));
  EXPECT_EQ(unaryMembership(normal, terms), expected);

  // The result is compared with runs of the untouched automaton, so a fault in any of the three
  // steps shows up here.
  auto small = rrnMinimize(rrnRenumber(rrnTrim(unary(hasATA()))));
  EXPECT_EQ(unaryMembership(small, terms), taMembership(hasATA(), terms));

  for (const auto* x : {&noEps, &trimmed, &normal}) {
    EXPECT_EQ(x->arity, 1);
    EXPECT_EQ(x->signature, r.signature);
  }
  EXPECT_EQ(numbered.signature, r.signature);
  EXPECT_EQ(small.arity, 1);
}

TEST(RRnBasics, TupleSymbolsOrderAbsentFirstAndPrefixFirst) {
  using TS = TupleSymbol<std::string>;
  const std::vector<TS> ascending = {{},         {std::nullopt}, {std::nullopt, "a"}, {"a"}, {"a", std::nullopt},
                                     {"a", "a"}, {"b"}};
  // The strict comparison is checked in both directions for neighbours, so neither equality nor a
  // two-way "less" passes.
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    EXPECT_FALSE(ascending[i + 1] < ascending[i]) << i;
    EXPECT_LT(ascending[i], ascending[i + 1]) << i;
  }
  // Entries in their own order, absent still first.
  using RS = TupleSymbol<tarn::counting::Reversed<std::string>>;
  EXPECT_LT((RS{"b"}), (RS{"a"}));
  EXPECT_LT((RS{std::nullopt}), (RS{"a"}));
}

TEST(RRnProd, WorkedExample) {
  SRel r1{1, {}, {{"p1"}, {{{"a"}, {}, "p1"}}, {}}};
  SRel r2{1, {}, {{"q2"}, {{{"b"}, {}, "q1"}, {{"g"}, {"q1"}, "q2"}}, {}}};
  auto r = prod(r1, r2);
  EXPECT_EQ(r.arity, 2);
  // Symbols are concatenated, and a one-sided transition fills the other operand's track with an
  // absent entry. The order is left-only, right-only, then paired.
  EXPECT_EQ(transText(r.ta), (Strings{
                                 "[a,-][]->(p1,-)",
                                 "[-,b][]->(-,q1)",
                                 "[-,g][(-,q1)]->(-,q2)",
                                 "[a,b][]->(p1,q1)",
                                 "[a,g][(-,q1)]->(p1,q2)",
                             }));
  EXPECT_EQ(finalsText(r.ta), (Strings{"(p1,q2)"}));
  // The root overlay is [a,g] with the single child [-,b]. The child reaches (-,q1), and [a,g]
  // then reaches (p1,q2), which is final.
  EXPECT_TRUE(holds(r, {T("a"), T("g", {T("b")})}));
  // The overlay [a,b] reaches only (p1,q1), and q1 is not final in r2.
  EXPECT_FALSE(holds(r, {T("a"), T("b")}));
}

TEST(RRnProd, FinalsPairInListOrderAndEmptyOperandsGiveNone) {
  SRel r1{1, {}, {{"p1", "p2"}, {}, {}}};
  SRel r2{1, {}, {{"q1"}, {}, {}}};
  EXPECT_EQ(finalsText(prod(r1, r2).ta), (Strings{"(p1,q1)", "(p2,q1)"}));
  SRel none{1, {}, {{}, {{{"a"}, {}, "q"}}, {}}};
  auto p = prod(unary(allTermsTA()), none);
  EXPECT_TRUE(p.ta.finals.empty());
  // 4 left-only, 1 right-only and 4 * 1 paired transitions remain even though no final pair
  // exists.
  EXPECT_EQ(p.ta.trans.size(), 4u + 1u + 4u);
}

TEST(RRnProd, HoldsExactlyTheConcatenatedTuples) {
  const auto terms = termsUpTo(abfg(), 1);
  const auto sig = sortedSig(abfg());
  const SRel u1 = unary(hasATA()), u2 = unary(rootFTA()), u3 = unary(finiteTA());
  const auto p12 = prod(u1, u2);
  const auto p123 = prod(p12, u3);
  const auto p312 = prod(u3, p12);
  // Under the product the true relation is neutral and the false one absorbing; both have arity 0
  // and so add no track.
  const auto yes = rrnFromBool<std::string, std::string>(true);
  const auto no = rrnFromBool<std::string, std::string>(false);
  const auto withYes = prod(yes, p12);
  const auto withNo = prod(p12, no);
  EXPECT_EQ(p123.arity, 3);
  EXPECT_EQ(withYes.arity, 2);
  EXPECT_EQ(withYes.signature, mergeSignatures(sig, {}));
  EXPECT_EQ(prod(yes, yes).arity, 0);
  EXPECT_TRUE(holds(prod(yes, yes), {}));
  EXPECT_FALSE(holds(prod(yes, no), {}));

  // Plain runs of the three operands give the expected answer without using any product. The
  // runners are built once, ahead of the loops over all pairs and triples.
  Runner<std::string> a1(hasATA()), a2(rootFTA()), a3(finiteTA());
  TupleRunner r12(p12);
  TupleRunner rYes(withYes);
  TupleRunner rNo(withNo);
  TupleRunner r123(p123);
  TupleRunner r312(p312);
  for (const auto& s : terms)
    for (const auto& t : terms) {
      const bool in12 = a1.accepts(s) && a2.accepts(t);
      EXPECT_EQ(r12.holds({s, t}), in12) << show({s, t});
      EXPECT_EQ(rYes.holds({s, t}), in12) << show({s, t});
      EXPECT_FALSE(rNo.holds({s, t}));
      for (const auto& u : terms) {
        EXPECT_EQ(r123.holds({s, t, u}), in12 && a3.accepts(u)) << show({s, t, u});
        EXPECT_EQ(r312.holds({u, s, t}), in12 && a3.accepts(u)) << show({u, s, t});
      }
    }
}

TEST(RRnDiag, HoldsThePairsOfEqualTerms) {
  const auto terms = termsUpTo(abfg(), 2);
  const SRel u = unary(hasATA());
  const auto d = rrnDiag(u);
  EXPECT_EQ(d.arity, 2);
  EXPECT_EQ(d.signature, u.signature);
  Runner<std::string> a(hasATA());
  TupleRunner<std::string, std::string> run(d);
  // Besides three fixed terms, t also takes the value s, so the equal pair is tried for each s and
  // not only for those that match a fixed term.
  for (const auto& s : terms)
    for (const auto& t : {T("a"), T("f", {T("a")}), T("g", {T("b"), T("a")}), s})
      EXPECT_EQ(run.holds({s, t}), s == t && a.accepts(s)) << show({s, t});
}

TEST(RRnDiag, OnlyOnePresentEntryConverts) {
  using TS = TupleSymbol<std::string>;
  EXPECT_EQ(diagSymbol(TS{"f"}), (TS{"f", "f"}));
  // An empty symbol, an absent entry and two entries are the three ways to miss the rule. The
  // relation declares arity 1 each time, so the refusal comes from the symbol itself.
  for (const TS& bad : {TS{}, TS{std::nullopt}, TS{"f", "f"}}) {
    SRel r{1, {}, {{"q"}, {{bad, {}, "q"}}, {}}};
    try {
      rrnDiag(r);
      // Reached only when nothing was thrown; the symbol's length tells which case it was.
      ADD_FAILURE() << bad.size();
    } catch (const tarn::util::FatalError& e) {
      EXPECT_STREQ(e.what(), "RRn.diagSymbol: expect one present entry");
    }
  }
}
