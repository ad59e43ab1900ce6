/*
 * Checks the relation type itself: renaming with mapRRn, the text form, membership of pairs of
 * unequal shape, and the comparison orders. Renaming and printing are compared with complete
 * expected results, while the overlays are tested through holds. The orders run on components that
 * count their comparisons, so each expectation gives both the outcome and the number of component
 * comparisons it may cost.
 */
#include "RRn/Type.hpp"

#include <gtest/gtest.h>

#include <string>

#include "RRn/Fixtures.hpp"
#include "RRn/Internal.hpp"
#include "RRn/Lift.hpp"
#include "RRn/Membership.hpp"
#include "RRn/Parallel.hpp"
#include "RRn/Show.hpp"
#include "TA/CountingOrder.hpp"

using namespace tarn::rrn;
using namespace tarn::rrn::testing;
using TS = TupleSymbol<std::string>;
using RTA = SRel::Automaton;

namespace {
const std::nullopt_t N = std::nullopt;
// The int is ignored, so a name reads the same wherever it is printed.
auto showSym = [](const std::string& s, int) { return s; };
auto showSort = [](const std::string& s, int) { return s; };
std::string parens(const std::string& s) { return std::string("(").append(s).append(")"); }
auto showState = [](const std::string& s) { return s; };
}  // namespace

TEST(RRnType, MapRenamesSortsSymbolsAndStatesKeepingDuplicates) {
  const SRel r{
      2,
      {{"a", {}, "s"}, {"b", {"s"}, "t"}},
      RTA{{"q", "q"}, {{TS{"a", N}, {}, "q"}, {TS{"b", "a"}, {"q"}, "p"}, {TS{N, "b"}, {"p"}, "q"}}, {{"p", "q"}}}};
  // The functions rename sorts, symbols and states in that order. Sending every symbol to c makes
  // the declarations of a and b collide, yet both stay; absent entries stay absent. States become
  // character codes, q giving 113 and p giving 112.
  auto m = mapRRn([](const std::string& s) { return s + "'"; }, [](const std::string&) { return std::string("c"); },
                  [](const std::string& q) { return static_cast<int>(q[0]); }, r);
  EXPECT_EQ(m.arity, 2);
  EXPECT_EQ(m.signature, (tarn::util::SortedSignature<std::string, std::string>{{"c", {}, "s'"}, {"c", {"s'"}, "t'"}}));
  EXPECT_EQ(transText(m.ta), (Strings{"[c,-][]->113", "[c,c][113]->112", "[-,c][112]->113"}));
  EXPECT_EQ(finalsText(m.ta), (Strings{"113", "113"}));
  EXPECT_EQ(epsText(m.ta), (Strings{"112->113"}));
}

TEST(RRnType, TextFormOfARelation) {
  const SRel zero{0, {}, {}};
  const std::string body = "RRn {arity = 0, signature = [], ta = TA {finals = [], trans/eps =\n}}";
  EXPECT_EQ(showRRn(showSym, showSort, showState, zero), body);
  EXPECT_EQ(showRRn(showSym, showSort, showState, zero, 10), body);
  // Parentheses appear from precedence 11 on; 10 and the default leave them out.
  EXPECT_EQ(showRRn(showSym, showSort, showState, zero, 11), parens(body));

  // Printing does not check the relation: the arity is -1 while the symbol has two entries.
  // Transitions come before epsilons.
  const SRel r{-1, {{"g", {"s", "t"}, "s"}, {"a", {}, "s"}}, RTA{{"q"}, {{TS{"a", N}, {}, "q"}}, {{"q", "p"}}}};
  EXPECT_EQ(showRRn(showSym, showSort, showState, r),
            "RRn {arity = -1, signature = [(g,[s,t],s),(a,[],s)], ta = TA {finals = [q], trans/eps =\n"
            "  [Just a,Nothing][] -> q\n"
            "  q -> p\n"
            "}}");
  EXPECT_EQ(showRRnList(showSym, showSort, showState, std::vector<SRel>{}), "[]");
  EXPECT_EQ(showRRnList(showSym, showSort, showState, std::vector<SRel>{zero, zero}),
            std::string("[").append(body).append(",").append(body).append("]"));
}

TEST(RRnType, OverlaysPadTheShorterTerms) {
  // The root [a, g] with children [absent, b] and [absent, c], and the mirror.
  const SRel r{2,
               {},
               RTA{{"q"},
                   {{TS{N, "b"}, {}, "x"},
                    {TS{N, "c"}, {}, "y"},
                    {TS{"a", "g"}, {"x", "y"}, "q"},
                    {TS{"b", N}, {}, "x"},
                    {TS{"c", N}, {}, "y"},
                    {TS{"g", "a"}, {"x", "y"}, "q"}},
                   {}}};
  // For (a, g(b,c)) the children read [-,b] to x and [-,c] to y, then the root [a,g] reaches the
  // final q. The pair of gbc with itself would need a root [g,g], which has no transition.
  const STerm gbc = T("g", {T("b"), T("c")});
  EXPECT_TRUE(holds(r, {T("a"), gbc}));
  EXPECT_TRUE(holds(r, {gbc, T("a")}));
  EXPECT_FALSE(holds(r, {gbc, gbc}));
  // A transition over an all-absent symbol changes nothing.
  SRel more = r;
  // An overlay has a position only where at least one term has a node, so this symbol is never
  // read, even though its target is final.
  more.ta.trans.push_back({TS{N, N}, {}, "q"});
  for (const auto& s : termsUpTo({{"a", 0}, {"b", 0}, {"c", 0}, {"g", 2}}, 1))
    for (const auto& t : termsUpTo({{"a", 0}, {"b", 0}, {"c", 0}, {"g", 2}}, 1))
      EXPECT_EQ(holds(more, {s, t}), holds(r, {s, t})) << show({s, t});
}

// The orders of tuple symbols, padded pairs, lifted states and declarations
// ask each component once, through its three-way form.
TEST(RRnOrders, EachComponentIsComparedOnceInOrder) {
  using W = std::weak_ordering;
  using tarn::counting::expectComparison;
  using Name = tarn::counting::Counted<std::string>;
  using Num = tarn::counting::Counted<int>;
  {
    using CT = TupleSymbol<Name>;
    // Two counts for f and g; a pair of absent entries costs none.
    expectComparison(CT{"f", N, "g"}, CT{"f", N, "g"}, W::equivalent, 2);
    // Absent sorts before present, so no name is compared.
    expectComparison(CT{N, "a"}, CT{"a", N}, W::less, 0);
    expectComparison(CT{"f", "b"}, CT{"f", "a", N}, W::greater, 2);
    // A proper prefix is smaller: after one count for f, the length decides.
    expectComparison(CT{"f", N}, CT{"f", N, N}, W::less, 1);
  }
  {
    using P = PaddedPairState<Num, Num>;
    expectComparison(P{Num(1), Num(2)}, P{Num(1), Num(2)}, W::equivalent, 2);
    // The absent left component decides, and the right one is not looked at.
    expectComparison(P{N, Num(2)}, P{Num(0), N}, W::less, 0);
    expectComparison(P{Num(1), Num(3)}, P{Num(1), Num(2)}, W::greater, 2);
  }
  {
    using L = LiftedState<Num>;
    expectComparison(L::inner(4), L::inner(4), W::equivalent, 1);
    // Flags sort before inner states, whatever the values.
    expectComparison(L::flags({true, false, false}), L::inner(0), W::less, 0);
    expectComparison(L::flags({false, true, false}), L::flags({false, false, true}), W::greater, 0);
  }
  {
    using D = tarn::util::SymbolDecl<Name, Name>;
    expectComparison(D{"f", {"s", "t"}, "u"}, D{"f", {"s", "t"}, "u"}, W::equivalent, 4);
    // Two counts, for f and s; the shorter argument list then decides before the result sorts,
    // where u against a would say the opposite.
    expectComparison(D{"f", {"s"}, "u"}, D{"f", {"s", "t"}, "a"}, W::less, 2);
    expectComparison(D{"f", {"s"}, "u"}, D{"f", {"s"}, "t"}, W::greater, 3);
  }
}
