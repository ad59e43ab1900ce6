// The rule class has one definition, util::ruleClassViolation over terms,
// and two walks of their own that decide it faster where rules are read: the
// problem files' walk over packed rules (Problem/Check.cpp) and the decision's
// ranking of a system's rules (FormulaCompiler/Decision.cpp), which checks
// fixed systems when a decision is made and a call's systems when it decides.
// Random rules, inside the class and outside it for each reason, get from
// every walk the reason of the definition, word for word, or none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "FormulaCompiler/Decision.hpp"
#include "FormulaLanguage/Parse.hpp"
#include "Problem/Check.hpp"
#include "Problem/Packed.hpp"
#include "Support/Draw.hpp"
#include "Support/FatalText.hpp"
#include "Util/OpenTerms.hpp"
#include "Util/RuleClass.hpp"

namespace tarn {
namespace {

using util::SRule;
using util::STerm;
using System = std::vector<SRule>;

using support::Draw;

// h is wide enough for sides with more variables than the walks scan pairwise.
const util::RankedSignature kSignature = {{"a", 0}, {"b", 0}, {"f", 1}, {"g", 2}, {"h", 9}};

// Rules over the signature's symbols and d, which it lacks; a symbol takes
// its declared number of arguments mostly, and any of 0 to 3 otherwise.
// Variables come from a pool of 2 names (repeats are likely) or of 60.
class Rules {
 public:
  explicit Rules(std::uint64_t seed) : draw_(seed) {}

  SRule next() {
    pool_ = draw_.below(3) == 0 ? 60 : 2;
    STerm lhs = term(3);
    STerm rhs = term(3);
    return {std::move(lhs), std::move(rhs)};
  }

 private:
  STerm term(int depth) {
    if (depth == 0 || draw_.below(4) == 0) {
      if (draw_.below(2) == 0) return STerm::Var("x" + std::to_string(draw_.below(pool_)));
      depth = 0;
    }
    static const char* const kNames[] = {"a", "b", "f", "g", "h", "d"};
    const std::string name = kNames[draw_.below(depth == 0 ? 2 : 6)];
    std::size_t arity = 0;
    for (const auto& [f, n] : kSignature)
      if (f == name) arity = static_cast<std::size_t>(n);
    if (depth > 0 && draw_.below(8) == 0) arity = draw_.below(4);
    std::vector<STerm> args;
    for (std::size_t i = 0; i < arity; ++i) args.push_back(term(depth - 1));
    return STerm::Fun(name, std::move(args));
  }

  Draw draw_;
  std::size_t pool_ = 2;
};

std::optional<std::size_t> declaredArity(const std::string& f) {
  for (const auto& [g, n] : kSignature)
    if (g == f) return static_cast<std::size_t>(n);
  return std::nullopt;
}

// A problem file's record of the rules over the signature, one sort.
std::vector<problem::PackedProblem> record(const System& rules) {
  problem::SProblem p;
  p.sorts = {"s"};
  for (const auto& [f, n] : kSignature)
    p.signature.push_back({f, std::vector<std::string>(static_cast<std::size_t>(n), "s"), "s"});
  p.rules = rules;
  return problem::pack(std::vector<problem::SProblem>{p});
}

// The kind of a reason: linearity on the left or the right, separation, an
// undeclared symbol, another number of arguments.
std::string kindOf(const std::string& why) {
  for (const char* kind :
       {"left-hand side", "right-hand side", "variable-separated", "does not declare", "declares arity"})
    if (why.find(kind) != std::string::npos) return kind;
  return why;
}

formula::Formula parse(const std::string& text) {
  auto r = formula::parseFormula(util::freshConstantCount, {0, 1}, text);
  if (const auto* f = std::get_if<formula::Formula>(&r)) return *f;
  ADD_FAILURE() << "does not parse: " << text;
  return formula::FFalse();
}

TEST(RuleClassAgreement, EveryWalkGivesTheDefinitionsReason) {
  const formula::DecisionFormula cr(parse("CR"));
  const formula::Decision decision(cr, kSignature);
  // A rule outside the class for certain, after the rule drawn.
  const System outside = {{STerm::Fun("f", {STerm::Var("y"), STerm::Var("y")}), STerm::Fun("a")}};
  const std::string outsideStop =
      "decision: system 1: rule f(y,y) -> a " + util::ruleClassViolation(outside[0], declaredArity);
  Rules gen(2024);
  std::size_t inside = 0;
  std::vector<std::string> reasons;  // the kinds of reason met
  for (int n = 0; n < 20000; ++n) {
    const SRule r = gen.next();
    const System s = {r};
    const std::string why = util::ruleClassViolation(r, declaredArity);
    const std::string rule = util::ruleText(r);
    SCOPED_TRACE(rule);
    EXPECT_EQ(problem::problemClassViolation("f.trs", record(s)), why.empty() ? "" : "f.trs: rule " + rule + " " + why);
    EXPECT_EQ(support::fatalText([&] { formula::Decision(cr, kSignature, {s}); }),
              why.empty() ? "(no stop)" : "decision: fixed system 0: rule " + rule + " " + why);
    // The call stops at the second system when the first is inside, before
    // anything is compiled.
    EXPECT_EQ(support::fatalText([&] {
                decision.decide({s, outside});
              }),
              why.empty() ? outsideStop : "decision: system 0: rule " + rule + " " + why);
    if (why.empty()) {
      ++inside;
    } else {
      const std::string kind = kindOf(why);
      if (std::find(reasons.begin(), reasons.end(), kind) == reasons.end()) reasons.push_back(kind);
    }
  }
  // Both sides of the class are met, and every kind of reason.
  EXPECT_GT(inside, 1000u);
  EXPECT_GT(20000u - inside, 1000u);
  EXPECT_EQ(reasons.size(), 5u) << ::testing::PrintToString(reasons);
}

}  // namespace
}  // namespace tarn
