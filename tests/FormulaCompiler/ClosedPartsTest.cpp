// How closed formulas come apart into the parts a decision settles one at a
// time (their meaning is checked in MeaningTest.cpp and by the decision
// tests).
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "FormulaCompiler/ClosedParts.hpp"
#include "FormulaCompiler/ClosedPartsWalk.hpp"
#include "FormulaCompiler/Decision.hpp"
#include "FormulaCompiler/FormulaCompilerFixtures.hpp"
#include "FormulaCompiler/Passes.hpp"
#include "FormulaLanguage/Parse.hpp"
#include "FormulaLanguage/SmallStack.hpp"
#include "Util/OpenTerms.hpp"

namespace tarn::formula {
namespace {

Formula parse(const std::string& text) {
  auto r = parseFormula(util::freshConstantCount, {0}, text);
  if (const auto* f = std::get_if<Formula>(&r)) return *f;
  ADD_FAILURE() << "does not parse: " << text;
  return FFalse();
}

// The parts below i, written out.
std::string shape(const ClosedParts& parts, std::size_t i) {
  using K = ClosedPart::Kind;
  const ClosedPart& p = parts.part(i);
  const auto list = [&](const char* name) {
    std::string out = name;
    out += "(";
    for (std::size_t k = 0; k < p.operands.size(); ++k) out += (k ? ", " : "") + shape(parts, p.operands[k]);
    return out + ")";
  };
  switch (p.kind) {
    case K::Truth: return p.value ? "true" : "false";
    case K::Not: return list("Not");
    case K::And: return list("And");
    case K::Or: return list("Or");
    case K::Extend: {
      std::string n;
      for (Int c : p.counts) n += "+" + std::to_string(c);
      return list(("Extend" + n).c_str());
    }
    case K::Inhabited: return "Inhabited";
    case K::Holds: return "Holds";
    case K::Differs: return p.body == FTrue() ? "Differs(all)" : "Differs";
  }
  return "?";
}

std::string shapeOf(const std::string& text) {
  const ClosedParts parts(decisionForm(parse(text)));
  return shape(parts, parts.root());
}

TEST(ClosedParts, ClosedFormulasComeApart) {
  struct Case {
    const char* formula;
    const char* shape;
  };
  const std::vector<Case> cases = {
      {"CR & ~WCR", "And(Extend+1(Not(Differs)), Extend+1(Differs))"},
      {"CR | [0] GWCR", "Or(Extend+1(Not(Differs)), Not(Differs))"},
      {"~ GWCR & WN", "And(Differs, Not(Differs(all)))"},
      {"WN => SN", "Or(Differs(all), And(Not(Holds), Not(Holds)))"},
      {"exists a, b, c, d (a -> b & c -> d)", "And(Holds, Holds)"},
      {"exists x, y (x -> y | NF(x))", "Or(Holds, Holds)"},
      {"exists x (x -> x | CR)", "Or(Holds, And(Inhabited, Extend+1(Not(Differs))))"},
      {"exists x (x -> x & CR)", "And(Holds, Extend+1(Not(Differs)))"},
      {"exists x, y (x -> y & ~ NF(x) & ~ y ->* x)", "Differs"},
      {"exists x, y (x -> y & ~ NF(y) & NF(x))", "Differs"},
      {"forall x (exists y (x -> y))", "Not(Differs(all))"},
      {"exists x, y (x -> y & y -> x)", "Holds"},
      {"{+1} {+2} (CR & exists x (NF(x)))", "Extend+1+2(And(Extend+1(Not(Differs)), Holds))"},
      {"exists x ({+1} (NF(x) & CR))", "Holds"},
      // Renumbered bodies are temporaries: each keeps its own part.
      {"exists x, y (~ NF(x) | x = x)", "Or(Differs(all), Holds)"},
      {"exists y, w, v (y = y & ~ w = w & ~ v -> v & v ->* y)", "And(Differs, Differs(all))"},
      {"exists u, v (SCR(v) & ~ v ->e v & u -> u)", "And(Differs(all), Holds)"},
  };
  for (const auto& tc : cases) EXPECT_EQ(shapeOf(tc.formula), tc.shape) << tc.formula;
}

// Groups of variables that are renumbered alike are one formula, which a
// decision compiles once.
TEST(ClosedParts, EqualGroupsAreOneFormula) {
  const ClosedParts parts(decisionForm(parse("exists a, b, c, d, e, f (a -> b & c -> d & f -> e)")));
  const ClosedPart& root = parts.part(parts.root());
  ASSERT_EQ(root.kind, ClosedPart::Kind::And);
  ASSERT_EQ(root.operands.size(), 3u);
  const Formula first = parts.part(root.operands[0]).body;
  EXPECT_EQ(parts.part(root.operands[1]).body, first);
  EXPECT_NE(parts.part(root.operands[2]).body, first);  // f -> e: the other way round
  EXPECT_EQ(freeVars(first), (VarSet{0, 1}));
}

// Equivalences repeat their operands: the parts follow the formula's nodes,
// not its written-out tree (2^40 leaves here), and each is decided once.
TEST(ClosedParts, RecurringSubformulasAreOnePart) {
  const Formula cr = parse("CR"), wcr = parse("WCR");
  Formula f = cr;
  for (int i = 0; i < 40; ++i) f = fIff(f, i % 2 ? cr : wcr);
  const ClosedParts parts(decisionForm(f));
  EXPECT_LT(parts.size(), 40u * 12u);
  const DecisionSignature sig = {{"a", 0}, {"b", 0}};
  const DecisionSystem ab = {util::SRule{util::STerm::Fun("a"), util::STerm::Fun("b")}};
  const DecisionSystem fork = {util::SRule{util::STerm::Fun("a"), util::STerm::Fun("b")},
                               util::SRule{util::STerm::Fun("a"), util::STerm::Fun("a")}};
  for (const DecisionSystem& s : {DecisionSystem{}, ab, fork})
    EXPECT_EQ(
        Decision(f, sig).decide({s}),
        Decision(f, sig, {}, {.closedParts = false, .sharedRelations = false, .derivedForms = false}).decide({s}));
}

// A closed formula nested deeper than the parts go is decided whole below
// that depth, on a small stack.
void deepClosedFormula() {
  Formula f = parse("WN");
  for (int i = 0; i < 5000; ++i) f = i % 2 ? FAnd({parse("exists x (NF(x))"), f}) : FOr({FNot(f), FFalse()});
  const Formula normal = decisionForm(f);
  const ClosedParts parts(normal);
  EXPECT_LT(parts.size(), 4u * ClosedParts::kMaxDepth);
  const DecisionSignature sig = {{"a", 0}, {"f", 1}};
  const DecisionSystem loop = {util::SRule{util::STerm::Fun("a"), util::STerm::Fun("f", {util::STerm::Fun("a")})}};
  for (const DecisionSystem& s : {DecisionSystem{}, loop})
    EXPECT_EQ(
        Decision(f, sig).decide({s}),
        Decision(f, sig, {}, {.closedParts = false, .sharedRelations = false, .derivedForms = false}).decide({s}));
}

TEST(ClosedParts, DeepFormulasNeedNoDeepStack) { onSmallStack(deepClosedFormula); }

// The operands of a connective are tried as written until each has been
// measured, then by their expected time to settle it: time / settle rate.
TEST(OperandOrder, WrittenFirstThenQuickestToSettle) {
  const ClosedParts parts(decisionForm(parse("CR & ~WCR & WN")));
  const std::size_t root = parts.root();
  ASSERT_EQ(parts.part(root).operands.size(), 3u);
  OperandOrder order(parts);
  std::vector<std::size_t> got;
  order.order(root, got);
  EXPECT_EQ(got, (std::vector<std::size_t>{0, 1, 2}));
  // Operand 0 slow and never settling, 1 quick and settling half the time,
  // 2 quick and always settling; 2 not yet measured enough.
  for (std::uint64_t i = 0; i < OperandOrder::kTrials; ++i) {
    order.record(root, 0, 10000, false);
    order.record(root, 1, 100, i % 2 == 0);
    if (i > 0) order.record(root, 2, 100, true);
  }
  order.order(root, got);
  EXPECT_EQ(got, (std::vector<std::size_t>{2, 1, 0}));
  order.record(root, 2, 100, true);
  order.order(root, got);
  EXPECT_EQ(got, (std::vector<std::size_t>{2, 1, 0}));
  // Settling rarely makes a quick operand worth less than a slower one that
  // always settles.
  for (int i = 0; i < 200; ++i) order.record(root, 0, 10000, true);
  for (int i = 0; i < 1000; ++i) order.record(root, 2, 100, false);
  order.order(root, got);
  EXPECT_EQ(got, (std::vector<std::size_t>{1, 0, 2}));
}

// Values of chosen parts, as a decision's shortcuts would know them, each
// the only value its part may give; keeps the parts asked, each with the
// number of fresh constants in force.
class KnownParts final : public PartShortcuts {
 public:
  explicit KnownParts(std::map<std::size_t, bool> values) : values_(std::move(values)) {}
  std::optional<bool> value(std::size_t part, std::size_t freshConstants) const override {
    asked.emplace_back(part, freshConstants);
    const auto it = values_.find(part);
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }
  bool mayGive(std::size_t part, bool v) const override {
    const auto it = values_.find(part);
    return it != values_.end() && it->second == v;
  }
  mutable std::vector<std::pair<std::size_t, std::size_t>> asked;

 private:
  std::map<std::size_t, bool> values_;
};

// The Differs part below part i through negations and extensions, and
// whether an odd number of negations lies on the way.
std::pair<std::size_t, bool> differsBelow(const ClosedParts& parts, std::size_t i) {
  bool negated = false;
  while (parts.part(i).kind != ClosedPart::Kind::Differs) {
    const ClosedPart& p = parts.part(i);
    EXPECT_TRUE(p.kind == ClosedPart::Kind::Not || p.kind == ClosedPart::Kind::Extend);
    if (p.kind == ClosedPart::Kind::Not) negated = !negated;
    i = p.operands.at(0);
  }
  return {i, negated};
}

// With a learned order, the operands that the shortcuts may settle are asked
// before any operand is compiled, and one that they settle settles its
// connective; the others are asked where the order reaches them. The order
// learns from the operands that compiled some part only. A -> b: every
// keyword below holds.
TEST(OperandOrder, OperandsTheShortcutsMaySettleComeFirstAndOnlyCompiledOnesAreMeasured) {
  using namespace fixtures;
  const Sig sig = {constant("a"), constant("b")};
  const std::vector<SystemS> systems = {{rule(c("a"), c("b"))}};
  const Supply supply = freshSupply();
  const Compiler compiler(false, sig, supply, systems);
  struct Case {
    const char* formula;
    std::map<std::size_t, bool> known;  // operand position -> its value
    bool holds;
    // Whether a known part is the first one asked.
    bool knownFirst;
    // The order after the decisions; all as written when none was measured.
    std::vector<std::size_t> order;
  };
  const std::vector<Case> cases = {
      {"WN & SN & ~WCR", {{2, false}}, false, true, {0, 1, 2}},
      {"~WN | ~SN | WCR", {{2, true}}, true, true, {0, 1, 2}},
      {"CR | WCR | ~WN", {{0, true}}, true, true, {0, 1, 2}},
      // All known, none settling: the connective's own value.
      {"CR & WCR", {{0, true}, {1, true}}, true, true, {0, 1}},
      {"~CR | ~WCR", {{0, false}, {1, false}}, false, true, {0, 1}},
      // Known, not settling: asked after WN, which is compiled and measured;
      // the operands not measured come first.
      {"WN & WCR", {{1, true}}, true, false, {1, 0}},
      {"WN & CR & WCR", {{1, true}, {2, true}}, true, false, {1, 2, 0}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.formula);
    const ClosedParts parts(decisionForm(parse(tc.formula)));
    const ClosedPart& root = parts.part(parts.root());
    ASSERT_TRUE(root.kind == ClosedPart::Kind::And || root.kind == ClosedPart::Kind::Or);
    std::map<std::size_t, bool> values;
    for (const auto& [position, value] : tc.known) {
      const auto [differs, negated] = differsBelow(parts, root.operands.at(position));
      values[differs] = value != negated;
    }
    const KnownParts known(values);
    OperandOrder order(parts);
    for (std::uint64_t i = 0; i < 2 * OperandOrder::kTrials; ++i)
      EXPECT_EQ(decideClosedParts(compiler, supply, parts, &order, &known), tc.holds);
    EXPECT_EQ(decideClosedParts(compiler, supply, parts), tc.holds);
    std::vector<std::size_t> got;
    order.order(parts.root(), got);
    EXPECT_EQ(got, tc.order);
    ASSERT_FALSE(known.asked.empty());
    EXPECT_EQ(values.contains(known.asked.front().first), tc.knownFirst);
    // The known parts are asked with the fresh constant of their keyword.
    for (const auto& entry : values) {
      std::size_t times = 0;
      for (const auto& [asked, fresh] : known.asked)
        if (asked == entry.first) {
          ++times;
          EXPECT_EQ(fresh, 1u);
        }
      EXPECT_GT(times, 0u);
    }
  }
}

// A part that recurs under another signature is decided again there: "all
// terms are equal" holds over one constant and fails once a fresh constant
// joins it, so that a value kept per part alone would answer these wrongly.
// Decided with and without a learned order, and as a whole formula.
TEST(ClosedPartsWalk, ARecurringPartIsSettledOncePerSignature) {
  using namespace fixtures;
  const Supply supply = freshSupply();
  const std::vector<SystemS> systems = {{}};
  const std::string all = "(forall x, y (x = y))", notAll = "(~" + all + ")";
  struct Case {
    std::string formula;
    Sig sig;
    bool holds;
  };
  const std::vector<Case> cases = {
      {all + " & {+1} " + notAll, {constant("a")}, true},
      {"~" + all + " | {+1} " + all, {constant("a")}, false},
      {all + " & {+1} " + notAll, {constant("a"), constant("b")}, false},
      {"{+1} " + all + " | {+2} " + all + " | " + all, {constant("a")}, true},
      {"{+1} " + notAll + " & " + all, {constant("a")}, true},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.formula);
    const Formula f = decisionForm(parse(tc.formula));
    const ClosedParts parts(f);
    const Compiler compiler(false, tc.sig, supply, systems);
    EXPECT_EQ(decideNormalForm(compiler, supply, f), tc.holds);
    EXPECT_EQ(decideClosedParts(compiler, supply, parts), tc.holds);
    OperandOrder order(parts);
    for (std::uint64_t i = 0; i < 2 * OperandOrder::kTrials; ++i)
      EXPECT_EQ(decideClosedParts(compiler, supply, parts, &order), tc.holds);
  }
}

}  // namespace
}  // namespace tarn::formula
