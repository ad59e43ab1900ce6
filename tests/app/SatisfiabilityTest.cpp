// The program's deciders: what they answer, and that they stand on their own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "FormulaLanguage/Parse.hpp"
#include "Satisfiability.hpp"
#include "Support/FatalText.hpp"

using namespace tarn::app;

namespace {

Term F(const std::string& f, std::vector<Term> as = {}) { return Term::Fun(f, std::move(as)); }

tarn::formula::Formula parsed(const std::string& text) {
  auto p = tarn::formula::parseFormula(tarn::util::freshConstantCount, {0, 1}, text);
  EXPECT_TRUE(std::holds_alternative<tarn::formula::Formula>(p)) << text;
  return std::get<tarn::formula::Formula>(p);
}

}  // namespace

// A helper can still be deciding a candidate that the walk has abandoned when
// the run unwinds past the factory (a stop, or the first system found): its
// decider keeps the formula and the fixed systems. The sanitizer build sees
// any read of the factory's memory.
TEST(CandidateDeciders, OutliveTheirFactory) {
  const tarn::util::RankedSignature sig = {{"a", 0}, {"b", 0}, {"c", 0}};
  const System fixed = {{F("a"), F("c")}};
  const CandidateRef toB = {std::make_shared<const System>(System{{F("a"), F("b")}})};
  const CandidateRef none = {std::make_shared<const System>()};
  struct Row {
    std::string formula;
    CandidateRef candidate;
    bool holds;
  };
  for (const Row& row : {Row{"[0] CR", toB, true}, Row{"[0,1] CR", toB, false}, Row{"[0,1] CR", none, true},
                         Row{"COM([0],[1])", toB, false}, Row{"COM([0],[1])", none, true}}) {
    auto factory = makeDeciderFactory(parsed(row.formula), {fixed});
    const auto decider = factory->forSignature(sig);
    factory.reset();
    EXPECT_EQ(decider->decide(row.candidate), row.holds) << row.formula;
  }
  // The stop for a system beyond the last, made before the decision is.
  auto factory = makeDeciderFactory(parsed("[1] CR"), {});
  const auto decider = factory->forSignature(sig);
  factory.reset();
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(tarn::support::fatalText([&] { decider->decide(toB); }),
              "TRS index 1 out of bounds (0..<1)\nCallStack (from HasCallStack):\n  error, called at "
              "src/Formula/Automata:74:39 in tarnlib-1.1-inplace:Formula.Automata");
}
