// The parts that critical pairs settle, how they are recognised, and their
// verdicts: against hand-worked systems, against the automata on random
// left-linear right-ground systems (binary and ternary symbols, two lists,
// fixed systems), and the decision with them against the decision without,
// with the join search's bound large and tiny and in the learned order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <new>
#include <random>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "FormulaCompiler/ClosedParts.hpp"
#include "FormulaCompiler/CriticalPairs.hpp"
#include "FormulaCompiler/Decision.hpp"
#include "FormulaCompiler/DecisionInternal.hpp"
#include "FormulaLanguage/Parse.hpp"
#include "Support/FatalText.hpp"
#include "Support/SystemText.hpp"
#include "Util/OpenTerms.hpp"
#include "Util/Signature.hpp"

namespace tarn::formula {
namespace {

using util::SRule;
using util::STerm;
using System = std::vector<SRule>;

Formula parse(const std::string& text, std::size_t systems) {
  std::vector<Int> inForce;
  for (std::size_t i = 0; i < systems; ++i) inForce.push_back(static_cast<Int>(i));
  auto r = parseFormula(util::freshConstantCount, inForce, text);
  if (const auto* f = std::get_if<Formula>(&r)) return *f;
  ADD_FAILURE() << "does not parse: " << text;
  return FFalse();
}

STerm T(const std::string& f, std::vector<STerm> args = {}) { return STerm::Fun(f, std::move(args)); }
STerm V(const std::string& x) { return STerm::Var(x); }
SRule rule(STerm l, STerm r) { return {std::move(l), std::move(r)}; }

// ---------------------------------------------------------------- recognition

using Peak = std::tuple<bool, std::vector<Int>, std::vector<Int>>;  // local, left, right

std::vector<Peak> peaksOf(const decision_detail::Form& form) {
  std::vector<Peak> out;
  if (form.peaks)
    for (const PeakPart& p : form.peaks->all()) out.emplace_back(p.local, p.left, p.right);
  std::sort(out.begin(), out.end());
  return out;
}

void expectPeaks(const Formula& f, std::vector<Peak> want, const std::string& name) {
  std::sort(want.begin(), want.end());
  const DecisionFormula prepared(f);
  for (std::size_t i = 0; i < prepared.prepared().forms.size(); ++i)
    EXPECT_EQ(peaksOf(prepared.prepared().forms[i]), want) << name << " form " << i;
  // Switched off, or without closed parts: none.
  for (const DecisionSettings off :
       {DecisionSettings{.criticalPairs = false}, DecisionSettings{.closedParts = false}}) {
    const DecisionFormula without(f, off);
    for (const decision_detail::Form& form : without.prepared().forms) EXPECT_EQ(form.peaks, nullptr) << name;
  }
}

// The keywords that say a local peak joins, and those of many-step peaks,
// recognised in every compiled form; the others are not.
TEST(PeakParts, KeywordsAreRecognisedInEveryForm) {
  struct Case {
    const char* formula;
    std::size_t systems;
    std::vector<Peak> peaks;
  };
  const std::vector<Case> cases = {
      {"WCR", 1, {{true, {0}, {0}}}},
      {"~WCR", 1, {{true, {0}, {0}}}},
      {"GWCR", 1, {{true, {0}, {0}}}},
      {"{+2} WCR", 1, {{true, {0}, {0}}}},
      {"CR", 1, {{false, {0}, {0}}}},
      {"CR & ~WCR", 1, {{false, {0}, {0}}, {true, {0}, {0}}}},
      {"WCR", 2, {{true, {0, 1}, {0, 1}}}},
      {"[1] WCR | [0,1] CR", 2, {{true, {1}, {1}}, {false, {0, 1}, {0, 1}}}},
      {"LCOM([0],[1])", 2, {{true, {1}, {0}}}},
      {"LCom([2,0],[1])", 3, {{true, {1}, {0, 2}}}},
      {"GLCOM([1],[0])", 2, {{true, {0}, {1}}}},
      {"COM([0],[1])", 2, {{false, {1}, {0}}}},
      {"SCR", 1, {}},
      {"UNC & UNR & NFP & SN & WN", 1, {}},
      {"CE([0],[1]) | NE([0],[1])", 2, {}},
      {"forall x, y (exists z (x ->* z & y ->* z))", 1, {}},
      {"forall x, y, z (z -> x & z -> y => x join y)", 1, {}},
  };
  for (const auto& tc : cases) expectPeaks(parse(tc.formula, tc.systems), tc.peaks, tc.formula);
}

// Written out as formulas: the peak and the join in other spellings, and
// shapes that are no peak against its join.
TEST(PeakParts, SpellingsOfThePeakAndItsJoin) {
  const auto step = [](std::vector<Trs> ts) { return R2Step(std::move(ts)); };
  const auto steps = [](std::vector<Trs> ts) { return R2StepsEq(std::move(ts)); };
  // Σ+[1] forall forall (~ x P y | x' Q y').
  const auto part = [](RR2_rel p, Int x, Int y, RR2_rel q, Int qx, Int qy) {
    return FExtendSig(FForall(FForall(FOr({FNot(FRR2(std::move(p), x, y)), FRR2(std::move(q), qx, qy)}))), 1);
  };
  const RR2_rel peak = R2Comp(R2Inv(step({Fwd(0)})), step({Fwd(0)}));
  const RR2_rel join = R2Comp(steps({Fwd(0)}), R2Inv(steps({Fwd(0)})));
  struct Case {
    const char* name;
    Formula f;
    std::vector<Peak> peaks;
  };
  const std::vector<Case> cases = {
      {"as the keyword", part(peak, 0, 1, join, 0, 1), {{true, {0}, {0}}}},
      {"the join's arguments swapped", part(peak, 0, 1, join, 1, 0), {{true, {0}, {0}}}},
      {"the join as R2Join", part(peak, 1, 0, R2Join({Fwd(0)}), 1, 0), {{true, {0}, {0}}}},
      {"backward references", part(R2Comp(step({Bwd(0)}), step({Fwd(0)})), 0, 1, join, 0, 1), {{true, {0}, {0}}}},
      {"an inverse of a composition",
       part(R2Inv(R2Comp(R2Inv(step({Fwd(1)})), step({Fwd(0)}))), 0, 1,
            R2Inv(R2Comp(steps({Fwd(0)}), R2Inv(steps({Fwd(1)})))), 0, 1),
       {{true, {0}, {1}}}},
      {"lists unsorted and repeated",
       part(R2Comp(R2Inv(step({Fwd(1), Fwd(0), Fwd(1)})), step({Fwd(0), Fwd(1)})), 0, 1, R2Join({Fwd(1), Fwd(0)}), 0,
            1),
       {{true, {0, 1}, {0, 1}}}},
      {"many steps on the left",
       part(R2Comp(R2Inv(steps({Fwd(0)})), step({Fwd(0)})), 0, 1, join, 0, 1),
       {{false, {0}, {0}}}},
      {"a join over another list", part(peak, 0, 1, R2Join({Fwd(1)}), 0, 1), {}},
      {"the join's lists exchanged",
       part(R2Comp(R2Inv(step({Fwd(1)})), step({Fwd(0)})), 0, 1, R2Comp(steps({Fwd(1)}), R2Inv(steps({Fwd(0)}))), 0, 1),
       {}},
      {"steps in both directions", part(R2Comp(R2Inv(step({Fwd(0), Bwd(0)})), step({Fwd(0)})), 0, 1, join, 0, 1), {}},
      {"a meet for the join", part(peak, 0, 1, R2Meet({Fwd(0)}), 0, 1), {}},
      {"a reflexive step for the join", part(peak, 0, 1, R2Comp(R2StepEq({Fwd(0)}), R2Inv(steps({Fwd(0)}))), 0, 1), {}},
      {"the peak of one term", part(peak, 0, 0, join, 0, 0), {}},
      {"three steps", part(R2Comp(peak, step({Fwd(0)})), 0, 1, join, 0, 1), {}},
      {"no system", part(R2Comp(R2Inv(step({})), step({})), 0, 1, R2Join({}), 0, 1), {}},
  };
  for (const auto& tc : cases) expectPeaks(tc.f, tc.peaks, tc.name);
}

// ---------------------------------------------------------------- verdicts by hand

const DecisionSignature kAF = {{"a", 0}, {"b", 0}, {"c", 0}, {"f", 1}};
const DecisionSignature kAG = {{"a", 0}, {"b", 0}, {"c", 0}, {"g", 2}};
const DecisionSignature kAH = {{"a", 0}, {"b", 0}, {"c", 0}, {"h", 3}};

// The verdict on the peaks t <-left s ->right u, the unions of left's and of
// right's systems, as a decision asks for it: the systems numbered from 0,
// left's first, then right's unless the lists are one, their symbols ranked
// by their places in sig. The rules are of the class a decision takes.
PeakVerdict peakVerdict(const DecisionSignature& sig, const std::vector<System>& left, const std::vector<System>& right,
                        std::size_t bound) {
  util::SortedSignature<DecisionSymbol, UnitSort> ranked;
  std::map<std::string, std::int64_t> rank;
  for (const auto& [name, arity] : sig) {
    rank.emplace(name, static_cast<std::int64_t>(ranked.size()));
    ranked.push_back({DecisionSymbol::programSymbol(static_cast<std::int64_t>(ranked.size())),
                      std::vector<UnitSort>(static_cast<std::size_t>(arity)), UnitSort{}});
  }
  const bool one = left == right;
  std::vector<RankedSystem> candidates;
  std::vector<Int> y, x;
  for (const auto* list : {&left, &right}) {
    if (list == &right && one) break;
    for (const System& s : *list) {
      (list == &left ? y : x).push_back(static_cast<Int>(candidates.size()));
      RankedSystem r;
      for (const SRule& rl : s)
        r.push_back(util::mapRule(
            rl, [&](const std::string& f) { return DecisionSymbol::programSymbol(rank.at(f)); },
            [](const std::string& v) { return v; }));
      candidates.push_back(std::move(r));
    }
  }
  if (one) x = y;
  const ClosedParts none(FTrue());
  const PeakParts peaks(none);
  const PairRules rules(ranked, {});
  return PeakJoins(peaks, rules, candidates, bound).verdict(y, x);
}

TEST(PeakVerdict, HandWorkedSystems) {
  const STerm a = T("a"), b = T("b"), c = T("c"), x = V("x"), y = V("y");
  const auto f = [](STerm t) { return T("f", {std::move(t)}); };
  const auto f40 = [&](STerm t) {
    for (int i = 0; i < 40; ++i) t = f(std::move(t));
    return t;
  };
  struct Case {
    const char* name;
    DecisionSignature sig;
    std::vector<System> left, right;
    std::size_t bound;
    PeakVerdict verdict;
  };
  using PV = PeakVerdict;
  const std::vector<Case> cases = {
      {"no rules", kAF, {{}}, {{}}, 64, PV::Join},
      {"a fork of normal forms", kAF, {{rule(a, b), rule(a, c)}}, {{rule(a, b), rule(a, c)}}, 64, PV::Apart},
      {"a fork that joins",
       kAF,
       {{rule(a, b), rule(a, c), rule(b, c)}},
       {{rule(a, b), rule(a, c), rule(b, c)}},
       64,
       PV::Join},
      {"a root overlap with a variable",
       kAF,
       {{rule(f(x), a), rule(f(x), b)}},
       {{rule(f(x), a), rule(f(x), b)}},
       64,
       PV::Apart},
      {"a rule inside a variable's subterm",
       kAG,
       {{rule(T("g", {x, y}), a), rule(b, c)}},
       {{rule(T("g", {x, y}), a), rule(b, c)}},
       64,
       PV::Join},
      {"an overlap below the root, stuck on the fresh constant",
       kAH,
       {{rule(T("h", {x, b, y}), a), rule(b, c)}},
       {{rule(T("h", {x, b, y}), a), rule(b, c)}},
       64,
       PV::Apart},
      // g(a,b) has a redex at each argument: a -> a leaves the first pair
      // (c, g(a,b)) joined, b -> d the second (c, g(a,d)) apart.
      {"pairs at two positions of one left side, the second apart",
       {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}, {"g", 2}},
       {{rule(T("g", {a, b}), c), rule(a, a), rule(b, T("d"))}},
       {{rule(T("g", {a, b}), c), rule(a, a), rule(b, T("d"))}},
       64,
       PV::Apart},
      // f(f(a)) <- f(a) -> a: f(f(a)) -> f(a) -> a.
      {"a join through a growing term",
       kAF,
       {{rule(f(a), a), rule(a, f(a))}},
       {{rule(f(a), a), rule(a, f(a))}},
       64,
       PV::Join},
      {"the same with a bound of one",
       kAF,
       {{rule(f(a), a), rule(a, f(a))}},
       {{rule(f(a), a), rule(a, f(a))}},
       1,
       PV::Open},
      // f(a) <- a -> b: f(a) reaches only f(...) terms, infinitely many.
      {"infinitely many reducts",
       kAF,
       {{rule(a, f(a)), rule(a, b), rule(f(x), f(f(a)))}},
       {{rule(a, f(a)), rule(a, b), rule(f(x), f(f(a)))}},
       64,
       PV::Open},
      // LCOM([0],[1]) with 0: a -> b, 1: a -> c; left is [1].
      {"two lists apart", kAF, {{rule(a, c)}}, {{rule(a, b)}}, 64, PV::Apart},
      {"two lists that commute", kAF, {{rule(a, c), rule(b, c)}}, {{rule(a, b)}}, 64, PV::Join},
      // c <-left a ->right b joins by c ->right* v *<-left b only.
      {"a join in the lists' own directions", kAF, {{rule(a, c)}}, {{rule(a, b), rule(c, b)}}, 64, PV::Join},
      {"a join that needs the other list", kAF, {{rule(a, c), rule(c, b)}}, {{rule(a, b)}}, 64, PV::Apart},
      // The right rule strictly below the left one's root.
      {"a right step below a left root", kAF, {{rule(f(a), b)}}, {{rule(a, c)}}, 64, PV::Apart},
      {"a left step below a right root", kAF, {{rule(a, c)}}, {{rule(f(a), b)}}, 64, PV::Apart},
      {"a left step below a right root that joins",
       kAF,
       {{rule(a, c)}},
       {{rule(f(a), b), rule(f(c), b)}},
       64,
       PV::Join},
      // f^40(a) <- a -> b, f^40(a) growing by 40 symbols a step: the search
      // stops at its largest term, whatever the bound.
      {"a term that outgrows what a search keeps",
       kAF,
       {{rule(a, f40(a)), rule(a, b)}},
       {{rule(a, f40(a)), rule(a, b)}},
       std::size_t{1} << 40,
       PV::Open},
      {"a variable on a right side", kAF, {{rule(f(x), y)}}, {{rule(f(x), y)}}, 64, PV::Open},
      {"a variable as a left side", kAF, {{rule(x, a)}}, {{rule(x, a)}}, 64, PV::Open},
  };
  for (const auto& tc : cases) EXPECT_EQ(peakVerdict(tc.sig, tc.left, tc.right, tc.bound), tc.verdict) << tc.name;
}

// Rules outside the class never reach the pairs: the decision stops on them
// before it asks for a verdict, as it does without the pairs.
TEST(PeakVerdict, RulesOutsideTheClassStopBeforeThePairs) {
  const STerm a = T("a"), b = T("b"), x = V("x");
  struct Case {
    DecisionSignature sig;
    SRule rule;
    std::string why;
  };
  const std::vector<Case> cases = {
      {kAG, rule(T("g", {x, x}), a), "g(x,x) -> a is not linear: variable x occurs twice in its left-hand side"},
      {kAF, rule(a, T("d")), "a -> d uses symbol d, which its system's signature does not declare"},
      {kAF, rule(T("f", {a, a}), b),
       "f(a,a) -> b uses symbol f with 2 arguments, but its system's signature declares arity 1"},
  };
  for (const auto& tc : cases) {
    const System s = {tc.rule};
    for (const DecisionSettings settings : {DecisionSettings{}, DecisionSettings{.criticalPairs = false}})
      EXPECT_EQ(support::fatalText([&] { Decision(parse("WCR", 1), tc.sig, {}, settings).decide({s}); }),
                "decision: system 0: rule " + tc.why);
  }
}

// The pairs of one verdict share a budget of pairs and terms, a multiple of
// the bound: many pairs that each join in one step leave the verdict open
// when they need more, and the automata decide as without the pairs.
TEST(PeakVerdict, ManyPairsShareOneBudget) {
  DecisionSignature sig = {{"a", 0}, {"d", 0}};
  System fork;
  for (int i = 0; i < 30; ++i) {
    const std::string ci = "c" + std::to_string(i);
    sig.emplace_back(ci, 0);
    fork.push_back(rule(T("a"), T(ci)));
    fork.push_back(rule(T(ci), T("d")));
  }
  // 435 pairs (ci, cj) of the root overlaps, two terms each: 1305 of 2048
  // with the bound 64, of 512 with 16.
  EXPECT_EQ(peakVerdict(sig, {fork}, {fork}, 64), PeakVerdict::Join);
  EXPECT_EQ(peakVerdict(sig, {fork}, {fork}, 16), PeakVerdict::Open);
  for (const DecisionSettings settings : {DecisionSettings{}, DecisionSettings{.pairReducts = 16}})
    EXPECT_TRUE(Decision(parse("WCR", 1), sig, {}, settings).decide({fork}));
}

// A pair whose fresh instance does not join refutes WCR over Σ+[1], while
// every ground peak of Σ joins: the pairs leave GWCR to the automata.
TEST(PeakVerdict, APairApartNeedsItsFreshConstant) {
  const DecisionSignature sig = {{"a", 0}, {"b", 0}, {"c", 0}, {"g", 2}};
  const STerm a = T("a"), b = T("b"), c = T("c"), x = V("x"), y = V("y");
  const auto g = [](STerm l, STerm r) { return T("g", {std::move(l), std::move(r)}); };
  // g(◇, c) is stuck, g(t, c) -> b for every ground t.
  const System s = {rule(g(x, a), b), rule(a, c),       rule(g(a, c), b),
                    rule(g(b, c), b), rule(g(c, c), b), rule(g(g(x, y), c), b)};
  EXPECT_EQ(peakVerdict(sig, {s}, {s}, 64), PeakVerdict::Apart);
  for (const DecisionSettings settings : {DecisionSettings{}, DecisionSettings{.criticalPairs = false}}) {
    EXPECT_FALSE(Decision(parse("WCR", 1), sig, {}, settings).decide({s}));
    EXPECT_TRUE(Decision(parse("GWCR", 1), sig, {}, settings).decide({s}));
    EXPECT_TRUE(Decision(parse("{+0} GWCR", 1), sig, {}, settings).decide({s}));
    EXPECT_FALSE(Decision(parse("{+1} GWCR", 1), sig, {}, settings).decide({s}));
  }
}

// ---------------------------------------------------------------- random systems

// Left sides linear, of depth at most two, no variable; right sides ground, of
// depth at most one; one to three rules; over sig's symbols.
class Systems {
 public:
  Systems(const DecisionSignature& sig, unsigned seed) : sig_(sig), rng_(seed) {}

  System next() {
    System s;
    const int rules = pick(1, 3);
    for (int i = 0; i < rules; ++i) {
      int vars = 0;
      s.push_back(rule(term(2, true, vars), term(1, false, vars)));
    }
    return s;
  }

 private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  STerm term(int depth, bool left, int& vars) {
    // A left side is never a variable; below it, a variable one time in three.
    if (left && depth < 2 && pick(0, 2) == 0) return V("x" + std::to_string(vars++));
    std::vector<std::size_t> fit;
    for (std::size_t i = 0; i < sig_.size(); ++i)
      if (depth > 0 || sig_[i].second == 0) fit.push_back(i);
    const auto& [name, arity] = sig_[fit[static_cast<std::size_t>(pick(0, static_cast<int>(fit.size()) - 1))]];
    std::vector<STerm> args;
    for (Int k = 0; k < arity; ++k) args.push_back(term(depth - 1, left, vars));
    return T(name, std::move(args));
  }

  DecisionSignature sig_;
  std::mt19937 rng_;
};

const DecisionSettings kOff{.criticalPairs = false};
const DecisionSettings kTiny{.pairReducts = 1};

// The verdicts agree with the automata: every pair joins where WCR holds
// (and GWCR), a pair apart refutes WCR and CR; and the decision gives the
// same answers with the pairs as without, bound met or not.
TEST(CriticalPairs, VerdictsAgreeWithTheAutomata) {
  const std::vector<std::string> texts = {"WCR", "CR", "GWCR", "CR & ~WCR", "~CR | WCR"};
  for (const DecisionSignature& sig : {kAG, kAH, kAF}) {
    std::vector<DecisionFormula> with, off, tiny;
    for (const auto& t : texts) {
      with.emplace_back(parse(t, 1));
      off.emplace_back(parse(t, 1), kOff);
      tiny.emplace_back(parse(t, 1), kTiny);
    }
    Systems gen(sig, 7);
    std::size_t seen[3][2] = {};  // verdict, bound large or tiny
    for (int n = 0; n < 120; ++n) {
      const System s = gen.next();
      SCOPED_TRACE(support::showSystem(s));
      std::vector<bool> answers;
      for (std::size_t i = 0; i < texts.size(); ++i) {
        answers.push_back(Decision(off[i], sig).decide({s}));
        EXPECT_EQ(Decision(with[i], sig).decide({s}), answers[i]) << texts[i];
        EXPECT_EQ(Decision(tiny[i], sig).decide({s}), answers[i]) << texts[i] << " with a bound of one";
      }
      const bool wcr = answers[0], cr = answers[1], gwcr = answers[2];
      for (const std::size_t bound : {std::size_t{64}, std::size_t{1}}) {
        const PeakVerdict v = peakVerdict(sig, {s}, {s}, bound);
        ++seen[static_cast<int>(v)][bound == 1];
        if (v == PeakVerdict::Join) {
          EXPECT_TRUE(wcr && gwcr) << bound;
        }
        if (v == PeakVerdict::Apart) {
          EXPECT_FALSE(wcr || cr) << bound;
        }
      }
    }
    // Each verdict is met, and the tiny bound leaves pairs open.
    for (int v = 0; v < 3; ++v) EXPECT_GT(seen[v][0] + seen[v][1], 0u) << sig.back().first << " verdict " << v;
    EXPECT_GT(seen[static_cast<int>(PeakVerdict::Open)][1], seen[static_cast<int>(PeakVerdict::Open)][0]);
  }
}

// Two lists: a candidate and a fixed system (LCOM both ways, COM, the union's
// WCR and CR), and two candidates; the verdict of LCOM([0],[1]) is that of
// the peaks [1] <- . -> [0].
TEST(CriticalPairs, TwoListsAndFixedSystemsAgreeWithTheAutomata) {
  const std::vector<std::string> texts = {"LCOM([0],[1])", "LCOM([1],[0])", "COM([0],[1])",
                                          "WCR",           "CR & ~[0] WCR", "[1] WCR & ~LCOM([0],[0,1])"};
  for (const DecisionSignature& sig : {kAG, kAH}) {
    std::vector<DecisionFormula> with, off, tiny;
    for (const auto& t : texts) {
      with.emplace_back(parse(t, 2));
      off.emplace_back(parse(t, 2), kOff);
      tiny.emplace_back(parse(t, 2), kTiny);
    }
    Systems gen(sig, 11);
    std::size_t seen[3] = {};
    for (int n = 0; n < 60; ++n) {
      const System fixed = gen.next(), candidate = gen.next();
      SCOPED_TRACE(support::showSystem(candidate) + " with fixed " + support::showSystem(fixed));
      const std::vector<System> both = {candidate, fixed};
      for (std::size_t i = 0; i < texts.size(); ++i) {
        const bool want = Decision(off[i], sig, {fixed}).decide({candidate});
        EXPECT_EQ(Decision(with[i], sig, {fixed}).decide({candidate}), want) << texts[i];
        EXPECT_EQ(Decision(tiny[i], sig, {fixed}).decide({candidate}), want) << texts[i] << " with a bound of one";
        // Both as candidates.
        EXPECT_EQ(Decision(with[i], sig).decide(both), want) << texts[i] << " as candidates";
      }
      const bool lcom = Decision(off[0], sig, {fixed}).decide({candidate});
      const bool com = Decision(off[2], sig, {fixed}).decide({candidate});
      const PeakVerdict v = peakVerdict(sig, {fixed}, {candidate}, 64);
      ++seen[static_cast<int>(v)];
      if (v == PeakVerdict::Join) {
        EXPECT_TRUE(lcom);
      }
      if (v == PeakVerdict::Apart) {
        EXPECT_FALSE(lcom || com);
      }
    }
    EXPECT_GT(seen[static_cast<int>(PeakVerdict::Join)], 0u);
    EXPECT_GT(seen[static_cast<int>(PeakVerdict::Apart)], 0u);
  }
}

// Connectives of several peak parts and of other parts, each formula
// deciding many systems in the order that it learns: the parts that the
// pairs may settle are asked before anything is compiled, the others where
// the order reaches them, and the answers are those without the pairs.
TEST(CriticalPairs, ConnectivesOfPeaksInTheLearnedOrder) {
  const std::vector<std::string> texts = {"WCR & [1] WCR", "~CR | ~[1] WCR", "WN & CR & ~[1] WCR",
                                          "SN | ~WCR | LCOM([0],[1])"};
  for (const DecisionSignature& sig : {kAG, kAF}) {
    std::vector<DecisionFormula> with, off;
    for (const auto& t : texts) {
      with.emplace_back(parse(t, 2));
      off.emplace_back(parse(t, 2), kOff);
    }
    Systems gen(sig, 13);
    for (int n = 0; n < 60; ++n) {
      const System fixed = gen.next(), candidate = gen.next();
      SCOPED_TRACE(support::showSystem(candidate) + " with fixed " + support::showSystem(fixed));
      for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(Decision(with[i], sig, {fixed}).decide({candidate}),
                  Decision(off[i], sig, {fixed}).decide({candidate}))
            << texts[i];
    }
  }
}

// Systems outside the class, in a list or fixed, and symbols that the
// signature does not rank: the automata decide, as without the pairs.
TEST(CriticalPairs, RulesOutsideTheClassAreLeftToTheAutomata) {
  const STerm a = T("a"), b = T("b"), x = V("x"), y = V("y");
  const auto f = [](STerm t) { return T("f", {std::move(t)}); };
  const std::vector<System> outside = {{rule(f(x), y)}, {rule(a, y), rule(a, b)}, {rule(f(f(x)), f(a)), rule(f(x), y)}};
  const std::vector<System> inside = {{}, {rule(a, b)}, {rule(f(x), a), rule(f(x), b)}, {rule(f(a), b), rule(a, f(b))}};
  // A fixed system with a symbol that the signature lacks stops either way.
  const System unranked = {rule(a, T("d"))};
  const std::string stop =
      "decision: fixed system 0: rule a -> d uses symbol d, which its system's signature does not declare";
  for (const char* text : {"WCR", "CR", "~WCR & LCOM([0],[1])", "COM([1],[0])"}) {
    const DecisionFormula with(parse(text, 2)), off(parse(text, 2), kOff);
    for (const auto& i : inside) {
      for (const auto& o : outside) {
        EXPECT_EQ(Decision(with, kAF, {o}).decide({i}), Decision(off, kAF, {o}).decide({i}))
            << text << ": " << support::showSystem(i) << " with fixed " << support::showSystem(o);
        EXPECT_EQ(Decision(with, kAF, {i}).decide({o}), Decision(off, kAF, {i}).decide({o}))
            << text << ": " << support::showSystem(o) << " with fixed " << support::showSystem(i);
      }
      for (const DecisionFormula* form : {&with, &off})
        EXPECT_EQ(support::fatalText([&] { Decision(*form, kAF, {unranked}).decide({i}); }), stop) << text;
    }
  }
}

// Over a signature without constants the terms are those of the fresh
// constant; over none at all there is no term, and no rule.
TEST(CriticalPairs, SignaturesWithoutConstants) {
  const STerm x = V("x"), y = V("y");
  const auto f = [](STerm t) { return T("f", {std::move(t)}); };
  const DecisionSignature onlyF = {{"f", 1}}, empty = {};
  // No right side is ground there, unless the system has no rule.
  const std::vector<System> systems = {{}, {rule(f(x), y)}, {rule(f(f(x)), f(y)), rule(f(x), f(f(y)))}};
  for (const char* text : {"WCR", "GWCR", "CR", "~WCR & CR"}) {
    const DecisionFormula with(parse(text, 2)), off(parse(text, 2), kOff);
    for (const auto& s : systems)
      EXPECT_EQ(Decision(with, onlyF, {s}).decide({System{}}), Decision(off, onlyF, {s}).decide({System{}}))
          << text << ": " << support::showSystem(s);
    EXPECT_EQ(Decision(with, empty, {System{}}).decide({System{}}), Decision(off, empty, {System{}}).decide({System{}}))
        << text;
  }
}

// A symbol whose contexts are too large to build stops the decision at once,
// out of memory, before any automaton is made: so it does with the pairs,
// whichever operand they would settle, written first or in the learned order.
TEST(CriticalPairs, ContextsTooLargeToBuildStopAsWithoutThePairs) {
  const DecisionSignature wide = {{"a", 0}, {"f", 1000}};
  const STerm a = T("a");
  const std::vector<System> systems = {{}, {rule(a, a)}, {rule(T("f", std::vector<STerm>(1000, a)), a)}};
  for (const char* text : {"CR & ~WCR", "~WCR & CR", "~CR | WCR", "WCR"}) {
    const DecisionFormula with(parse(text, 1)), off(parse(text, 1), kOff);
    for (int round = 0; round < 6; ++round)
      for (const auto& s : systems) {
        EXPECT_THROW(Decision(with, wide).decide({s}), std::bad_alloc) << text << ": " << support::showSystem(s);
        EXPECT_THROW(Decision(off, wide).decide({s}), std::bad_alloc) << text << ": " << support::showSystem(s);
      }
  }
}

}  // namespace
}  // namespace tarn::formula
