// Random closed formulas over random small systems: every setting of the
// decision gets the answer of the whole compilation (every setting off), and
// a formula gets the answer of its miniscoped form, in which each group of
// independent variables has a quantifier block of its own.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <variant>
#include <vector>

#include "FormulaCompiler/Decision.hpp"
#include "FormulaLanguage/Parse.hpp"
#include "Support/RandomFormulas.hpp"
#include "Support/SystemText.hpp"
#include "Util/OpenTerms.hpp"
#include "Util/Term.hpp"

namespace tarn::formula {
namespace {

using support::FormulaTree;
using support::RandomFormulas;
using util::STerm;

const DecisionSignature kSig = {{"a", 0}, {"b", 0}, {"f", 1}};
constexpr int kSystems = 2;

Formula parse(const std::string& text) {
  auto r = parseFormula(util::freshConstantCount, {0, 1}, text);
  if (const auto* f = std::get_if<Formula>(&r)) return *f;
  ADD_FAILURE() << "does not parse: " << text;
  return FFalse();
}

const DecisionSettings kNone{
    .closedParts = false, .sharedRelations = false, .derivedForms = false, .learnedOrder = false, .usablePairs = false};
const std::vector<DecisionSettings> kSettings = {
    {},
    {.closedParts = false},
    {.sharedRelations = false},
    {.derivedForms = false},
    {.learnedOrder = false},
    {.joins = DecisionSettings::Joins::Compositions},
    {.joins = DecisionSettings::Joins::Transducers},
    {.closedParts = true, .sharedRelations = false, .derivedForms = false},
    {.usablePairs = false},
};

STerm T(const std::string& f, std::vector<STerm> args = {}) { return STerm::Fun(f, std::move(args)); }

// Up to two rules as the search makes them: a linear left side of depth at
// most one, a ground right side.
DecisionSystem randomSystem(std::mt19937& rng) {
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  const std::vector<STerm> lefts = {T("a"), T("b"), T("f", {T("a")}), T("f", {T("b")}), T("f", {STerm::Var("x0")})};
  const std::vector<STerm> rights = {T("a"), T("b"), T("f", {T("a")}), T("f", {T("b")})};
  DecisionSystem s;
  for (int i = pick(3); i > 0; --i)
    s.push_back({lefts[static_cast<std::size_t>(pick(5))], rights[static_cast<std::size_t>(pick(4))]});
  return s;
}

std::string show(const std::vector<DecisionSystem>& ss) {
  std::string out;
  for (std::size_t i = 0; i < ss.size(); ++i) {
    out += "system " + std::to_string(i) + ":";
    for (const auto& r : ss[i]) out += " " + util::ruleText(r) + ";";
    out += "\n";
  }
  return out;
}

bool decide(const std::string& text, const std::vector<DecisionSystem>& ss, DecisionSettings settings) {
  return Decision(parse(text), kSig, {}, settings).decide(ss);
}

// Each formula over several pairs of systems, one prepared formula per
// setting, so that the learned order of its parts changes as it goes.
TEST(RandomClosedFormulas, EverySettingGetsTheAnswerOfTheWholeCompilation) {
  RandomFormulas gen(20261227, kSystems);
  std::mt19937 rng(7);
  int held = 0, decided = 0;
  for (int round = 0; round < 150; ++round) {
    const std::string text = written(gen.formula(1 + gen.pick(4)));
    const Formula f = parse(text);
    std::vector<DecisionFormula> prepared;
    for (const DecisionSettings& s : kSettings) prepared.emplace_back(f, s);
    for (int pair = 0; pair < 6; ++pair) {
      const std::vector<DecisionSystem> ss = {randomSystem(rng), randomSystem(rng)};
      const bool want = Decision(f, kSig, {}, kNone).decide(ss);
      held += want ? 1 : 0;
      ++decided;
      for (std::size_t i = 0; i < kSettings.size(); ++i) {
        const DecisionSettings& s = kSettings[i];
        ASSERT_EQ(Decision(prepared[i], kSig).decide(ss), want)
            << text << "\n"
            << show(ss) << "closed parts " << s.closedParts << ", shared relations " << s.sharedRelations
            << ", derived forms " << s.derivedForms << ", learned order " << s.learnedOrder << ", joins "
            << static_cast<int>(s.joins) << ", usable pairs " << s.usablePairs;
      }
    }
  }
  // Both answers are common.
  EXPECT_GT(held, decided / 5);
  EXPECT_LT(held, decided - decided / 5);
}

TEST(RandomClosedFormulas, MiniscopedFormsGetTheSameAnswer) {
  RandomFormulas gen(1227, kSystems);
  std::mt19937 rng(11);
  int changed = 0;
  for (int round = 0; round < 400; ++round) {
    const FormulaTree f = gen.formula(1 + gen.pick(4));
    const std::string text = written(f), split = written(support::miniscoped(f));
    changed += text != split ? 1 : 0;
    const std::vector<DecisionSystem> ss = {randomSystem(rng), randomSystem(rng)};
    for (const DecisionSettings& s : {DecisionSettings{}, kNone})
      ASSERT_EQ(decide(text, ss, s), decide(split, ss, s)) << text << "\n miniscoped: " << split << "\n"
                                                           << show(ss) << "closed parts " << s.closedParts;
  }
  EXPECT_GT(changed, 100);
}

// Independent groups of variables, and variables that the body does not use,
// over the empty system: each answer is plain from the formula.
TEST(RandomClosedFormulas, IndependentGroupsKeepTheirMeaning) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"forall x, y (SN(x) & ~ SN(x))", false},
      {"exists y, w, v (y = y & ~ w = w & ~ v -> v & v ->* y)", false},
      {"exists x, y (SN(x) => SN(x))", true},
      {"exists x, y (~ NF(x) | x = x)", true},
      {"exists u, v (SCR(v) & ~ v ->e v & u -> u)", false},
      {"exists x, y (~ NF(x) | y = y)", true},
      {"exists x, y (NF(x) & ~ y = y)", false},
      {"forall x, y (~ NF(x) | y = y)", true},
  };
  const std::vector<DecisionSystem> empty = {{}, {}};
  for (const auto& [text, want] : cases) {
    for (const DecisionSettings& s : kSettings) EXPECT_EQ(decide(text, empty, s), want) << text;
    EXPECT_EQ(decide(text, empty, kNone), want) << text;
  }
}

}  // namespace
}  // namespace tarn::formula
