/*
 * Builds one-step transducers from small rule lists and checks them in two ways. The exact text of
 * both automata pins states, transitions and their order, with showRS and showLS shortening the
 * structured states. Root pairs of concrete terms are checked with isRootPair after renumberGTT
 * has replaced those states by numbers. rootStepGTT joins the two sides of a rule in a shared
 * interface state, linkedRootStepGTT by an epsilon transition from a left to a right term state,
 * and one test holds both to the same root pairs.
 */
#include "GTT/RootStep-inl.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fixtures.hpp"
#include "GTT/Transform-inl.hpp"
#include "TA/CountingOrder.hpp"
#include "Util/Error.hpp"

namespace tarn::gtt::test {
namespace {

using Sig = util::SortedSignature<Sym, std::string>;
using Rules = std::vector<util::SRule>;
using RS = RootStepState<Sym, std::string>;
using LS = LinkedState<Sym, std::string>;

// Interface states "(i,s)"; annotated terms "L:t" / "R:t", a sort standing
// for Var of that sort.
std::string showRS(const RS& q) {
  // The outer tag separates the interface pair of rule index and sort from a second tagged state,
  // whose own tag tells the side. Rule 0 at sort B prints as (0,B).
  if (q.isLeft()) {
    std::string out = "(";
    out += std::to_string(q.left().first);
    out += ",";
    out += q.left().second;
    return out + ")";
  }
  const auto& inner = q.right();
  std::string out = inner.isLeft() ? "L:" : "R:";
  out += termText(inner.isLeft() ? inner.left() : inner.right());
  return out;
}

std::string showLS(const LS& q) {
  std::string out = q.isLeft() ? "L:" : "R:";
  out += termText(q.isLeft() ? q.left() : q.right());
  return out;
}

// f: A -> B, a: A, b: B; g: B -> C.
const Sig sigABC{{"f", {"A"}, "B"}, {"a", {}, "A"}, {"b", {}, "B"}, {"g", {"B"}, "C"}};

TEST(GTTRootStep, EmptyRuleList) {
  // The signature alone brings in no transitions; the automaton for the terms of each sort appears
  // only on a side where some rule has a variable.
  const auto g = rootStepGTT()(sigABC, Rules{});
  EXPECT_EQ(sideText(g.leftTA, showRS), "finals=[] trans=[] eps=[]");
  EXPECT_EQ(sideText(g.rightTA, showRS), "finals=[] trans=[] eps=[]");
}

TEST(GTTRootStep, ShapeOfBothSides) {
  struct Case {
    const char* name;
    Rules rules;
    const char* left;
    const char* right;
  };
  // In the first case f(x) has root sort B, so both sides end in (0,B). On the left f(L:A) goes
  // there directly, while f(L:A)->L:B belongs to the sort automaton that x brings in. On the right
  // the whole side is a variable, so R:B passes its terms on by an epsilon.
  const std::vector<Case> cases = {
      {"f(x) -> x: the sort of the lhs root; a variable side is the sort state with an epsilon",
       {{fn("f", {v("x")}), v("x")}},
       "finals=[(0,B)] trans=[a->L:A, b->L:B, f(L:A)->(0,B), f(L:A)->L:B, g(L:B)->L:C] eps=[]",
       "finals=[(0,B)] trans=[a->R:A, b->R:B, f(R:A)->R:B, g(R:B)->R:C] eps=[R:B->(0,B)]"},
      {"x -> g(b): the sort of the rhs root",
       {{v("x"), fn("g", {c("b")})}},
       "finals=[(0,C)] trans=[a->L:A, b->L:B, f(L:A)->L:B, g(L:B)->L:C] eps=[L:C->(0,C)]",
       "finals=[(0,C)] trans=[b->R:b, g(R:b)->(0,C)] eps=[]"},
      {"roots of different sorts: only the lhs sort; equal terms on both sides stay apart",
       {{fn("f", {c("a")}), fn("g", {fn("f", {c("a")})})}},
       "finals=[(0,B)] trans=[a->L:a, f(L:a)->(0,B)] eps=[]",
       "finals=[(0,B)] trans=[a->R:a, f(R:a)->R:f(a), g(R:f(a))->(0,B)] eps=[]"},
      {"two rules with one lhs: two interface states, shared subterm states",
       {{fn("f", {c("a")}), c("b")}, {fn("f", {c("a")}), c("a")}},
       "finals=[(0,B),(1,B)] trans=[a->L:a, f(L:a)->(0,B), f(L:a)->(1,B)] eps=[]",
       "finals=[(0,B),(1,B)] trans=[a->(1,B), b->(0,B)] eps=[]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto g = rootStepGTT()(sigABC, c.rules);
    EXPECT_EQ(sideText(g.leftTA, showRS), c.left);
    EXPECT_EQ(sideText(g.rightTA, showRS), c.right);
  }
}

TEST(GTTRootStep, TwoVariableSidesGiveOneInterfaceStatePerSort) {
  const Sig sig{{"a", {}, "A"}, {"b", {}, "B"}, {"h", {"A"}, "A"}};
  const auto g = renumberGTT(rootStepGTT()(sig, Rules{{v("x"), v("y")}}));
  // These three terms have sort A, and b is the only ground term of sort B because h maps A to A.
  // A single interface state for the rule would also relate a with b.
  const std::vector<Term> sortA{c("a"), fn("h", {c("a")}), fn("h", {fn("h", {c("a")})})};
  for (const auto& s : sortA) {
    for (const auto& t : sortA) EXPECT_TRUE(isRootPair(g, s, t)) << termText(s) << " " << termText(t);
    EXPECT_FALSE(isRootPair(g, s, c("b")));
    EXPECT_FALSE(isRootPair(g, c("b"), s));
  }
  EXPECT_TRUE(isRootPair(g, c("b"), c("b")));
  EXPECT_EQ(sideText(rootStepGTT()(sig, Rules{{v("x"), v("y")}}).leftTA, showRS),
            "finals=[(0,A),(0,B)] trans=[a->L:A, b->L:B, h(L:A)->L:A] eps=[L:A->(0,A), L:B->(0,B)]");
}

TEST(GTTRootStep, VariablesAreAnonymous) {
  // k(x, x) -> a relates k(u, v) to a also for u != v.
  const Sig sig{{"a", {}, "S"}, {"b", {}, "S"}, {"k", {"S", "S"}, "S"}};
  // Both occurrences of x become the same sort state, which accepts every ground term of sort S
  // without remembering which one it read, so the arguments of k are checked independently.
  const auto g = renumberGTT(rootStepGTT()(sig, Rules{{fn("k", {v("x"), v("x")}), c("a")}}));
  EXPECT_TRUE(isRootPair(g, fn("k", {c("a"), c("b")}), c("a")));
  EXPECT_TRUE(isRootPair(g, fn("k", {c("b"), fn("k", {c("a"), c("a")})}), c("a")));
  EXPECT_FALSE(isRootPair(g, fn("k", {c("a"), c("b")}), c("b")));
  EXPECT_FALSE(isRootPair(g, c("a"), c("a")));
}

TEST(GTTRootStep, LastDeclarationGivesTheSort) {
  const Sig sig{{"c", {}, "A"}, {"c", {}, "B"}, {"d", {}, "B"}};
  // The later declaration of c makes the interface state (0,B), so y ranges over sort B, yet both
  // declarations still give c a transition.
  const auto g = rootStepGTT()(sig, Rules{{c("c"), v("y")}});
  EXPECT_EQ(sideText(g.rightTA, showRS), "finals=[(0,B)] trans=[c->R:A, c->R:B, d->R:B] eps=[R:B->(0,B)]");
}

TEST(GTTRootStep, UndeclaredSymbolStops) {
  try {
    rootStepGTT()(sigABC, Rules{{c("z"), c("a")}});
    FAIL() << "no fatal stop";
  } catch (const util::FatalError& e) {
    EXPECT_STREQ(e.what(), "rootStepGTT: symbol not declared in the signature");
  }
  // With a variable on the left the sort has to come from the rhs root, so this reaches the lookup
  // of that symbol instead.
  try {
    rootStepGTT()(sigABC, Rules{{v("x"), c("z")}});
    FAIL() << "no fatal stop";
  } catch (const util::FatalError& e) {
    EXPECT_STREQ(e.what(), "rootStepGTT: symbol not declared in the signature");
  }
  // Below the root the term automaton looks the symbol up itself.
  EXPECT_THROW(rootStepGTT()(sigABC, Rules{{fn("f", {fn("z", {c("a")})}), c("a")}}), util::FatalError);
}

TEST(GTTLinkedRootStep, Links) {
  struct Case {
    const char* name;
    Rules rules;
    const char* links;
  };
  // A link runs from the state of the lhs to that of the rhs. In f(x) -> x the right state is R:B
  // because a variable side takes the root sort of the other side, while the x below f has the
  // argument sort A. Variable names vanish, so g(x) and g(y) share R:g(B).
  const std::vector<Case> cases = {
      {"empty", {}, ""},
      {"f(x) -> x", {{fn("f", {v("x")}), v("x")}}, "L:f(A)->R:B"},
      {"x -> y, every sort in ascending order", {{v("x"), v("y")}}, "L:A->R:A, L:B->R:B, L:C->R:C"},
      {"a rule twice: its link twice", {{c("b"), c("a")}, {c("b"), c("a")}}, "L:b->R:a, L:b->R:a"},
      {"one rhs pattern, two lhs",
       {{c("b"), fn("g", {v("x")})}, {fn("f", {c("a")}), fn("g", {v("y")})}},
       "L:b->R:g(B), L:f(a)->R:g(B)"},
      {"x -> g(b)", {{v("x"), fn("g", {c("b")})}}, "L:C->R:g(b)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto g = linkedRootStepGTT()(sigABC, c.rules);
    const std::string text = sideText(g.leftTA, showLS);
    EXPECT_EQ(text.substr(text.find("eps=[") + 5), std::string(c.links) + "]");
  }
}

TEST(GTTLinkedRootStep, SidesAreTheNormalisedTermAutomata) {
  // The repeated rule adds no second final state or transition, but its link stays doubled. Links
  // are stored on the left side only.
  const auto g = linkedRootStepGTT()(sigABC, Rules{{c("b"), c("a")}, {c("b"), c("a")}});
  EXPECT_EQ(sideText(g.leftTA, showLS), "finals=[L:b] trans=[b->L:b] eps=[L:b->R:a, L:b->R:a]");
  EXPECT_EQ(sideText(g.rightTA, showLS), "finals=[R:a] trans=[a->R:a] eps=[]");
}

TEST(GTTLinkedRootStep, SameRootPairsAsTheRootStepTransducer) {
  const Sig sig{{"a", {}, "S"}, {"b", {}, "S"}, {"f", {"S"}, "S"}, {"k", {"S", "S"}, "S"}};
  // Two constants, two f-terms and sixteen k-terms give 20 terms, hence 400 pairs per rule set.
  std::vector<Term> terms{c("a"), c("b")};
  for (std::size_t i = 0; i < 2; ++i) terms.push_back(fn("f", {terms[i]}));
  for (std::size_t i = 0; i < 4; ++i)
    for (std::size_t j = 0; j < 4; ++j) terms.push_back(fn("k", {terms[i], terms[j]}));
  const std::vector<Rules> ruleSets = {
      {{fn("f", {v("x")}), v("x")}},
      {{v("x"), fn("k", {c("a"), v("y")})}},
      {{v("x"), v("y")}},
      {{fn("k", {v("x"), fn("f", {v("y")})}), c("b")}, {c("a"), fn("f", {fn("f", {c("b")})})}},
  };
  for (const auto& rules : ruleSets) {
    const auto direct = renumberGTT(rootStepGTT()(sig, rules));
    const auto linked = renumberGTT(linkedRootStepGTT()(sig, rules));
    for (const auto& s : terms)
      for (const auto& t : terms)
        EXPECT_EQ(isRootPair(direct, s, t), isRootPair(linked, s, t)) << termText(s) << " -> " << termText(t);
  }
}

// Interface states first, then left terms, then right terms; each state is
// compared in one walk, whatever the depth of its term.
TEST(GTTRootStepStateOrder, InterfaceStatesThenLeftThenRightTermsInOneWalk) {
  using W = std::weak_ordering;
  using Name = counting::Counted<std::string>;
  using Term = SortedTerm<Name, Name>;
  using Inner = ta::TaggedState<Term, Term>;
  using CS = RootStepState<Name, Name>;
  // Each round wraps the term in an h node and adds a leaf, so deep(d) has 2d + 1 nodes with one
  // counted name each.
  const auto deep = [](int depth) {
    Term t = Term::Var("A");
    for (int i = 0; i < depth; ++i) {
      std::vector<Term> args;
      args.push_back(std::move(t));
      args.push_back(Term::Fun("a"));
      t = Term::Fun("h", std::move(args));
    }
    return t;
  };
  const CS interface = CS::Left({1, "B"});
  const CS left = CS::Right(Inner::Left(deep(50)));
  const CS right = CS::Right(Inner::Right(deep(50)));
  // The sort is the counted leaf of an interface state (rule numbers are
  // integers); a term of depth 50 has 101 nodes.
  counting::expectComparison(interface, interface, W::equivalent, 1);
  counting::expectComparison(interface, CS::Left({0, "C"}), W::greater, 0);
  counting::expectComparison(interface, CS::Left({1, "C"}), W::less, 1);
  counting::expectComparison(interface, left, W::less, 0);
  // The last argument is the expected number of name comparisons, here one per node; walking
  // subterms once for less and again for equal would exceed it.
  counting::expectComparison(left, left, W::equivalent, 101);
  counting::expectComparison(left, right, W::less, 0);
  // The 50 outer h symbols agree; then a variable meets another h, and the kind of node decides
  // without comparing a name.
  counting::expectComparison(right, CS::Right(Inner::Right(deep(51))), W::less, 50);
  counting::expectComparison(right, right, W::equivalent, 101);
}

}  // namespace
}  // namespace tarn::gtt::test
