// The library's decision against the program: a system of the decided class
// given to formula::Decision gets the answer that the program gives for the
// same system in a problem file, the keywords' fresh-constant counts chosen
// as the program chooses them (those of -l when a rule has a variable on its
// right side or is a variable on its left).
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "FormulaCompiler/Decision.hpp"
#include "FormulaLanguage/Parse.hpp"
#include "Support/Draw.hpp"
#include "Util/OpenTerms.hpp"
#include "Util/RuleClass.hpp"
#include "app/RunProgram.hpp"

namespace tarn {
namespace {

namespace fs = std::filesystem;
using T = util::STerm;

using support::Draw;

const formula::DecisionSignature kSig = {{"a", 0}, {"b", 0}, {"f", 1}, {"g", 2}, {"h", 3}};

// A term of depth at most depth; each variable it takes is a new one named
// prefix and a number (linear), and only where vars says so.
T term(Draw& d, std::size_t depth, bool vars, std::vector<std::string>& names, const std::string& prefix) {
  const std::size_t pick = d.below(vars ? 6 : 5);
  if (pick == 5) {
    names.push_back(prefix + std::to_string(names.size()));
    return T::Var(names.back());
  }
  if (pick < 2 || depth == 0) return T::Fun(pick % 2 == 0 ? "a" : "b");
  const auto& [name, arity] = kSig[pick];
  std::vector<T> args;
  for (std::int64_t i = 0; i < arity; ++i) args.push_back(term(d, depth - 1, vars, names, prefix));
  return T::Fun(name, std::move(args));
}

enum class Shape { Ground, RightGround, OpenRight };

formula::DecisionSystem randomSystem(Draw& d, Shape shape) {
  formula::DecisionSystem rules;
  const std::size_t n = 1 + d.below(3);
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<std::string> left, right;
    T l = term(d, 2, shape != Shape::Ground, left, "x");
    // A variable left side only where right sides are open too.
    if (shape == Shape::OpenRight && d.below(6) == 0) l = T::Var("x");
    if (l.isVar() && shape != Shape::OpenRight) l = T::Fun("a");
    rules.push_back({std::move(l), term(d, 2, shape == Shape::OpenRight, right, "y")});
  }
  return rules;
}

bool open(const formula::DecisionSystem& s) {
  for (const auto& r : s) {
    if (r.lhs.isVar() || !util::isGround(r.rhs)) return true;
  }
  return false;
}

std::string problemFile(const formula::DecisionSystem& s) {
  std::string text = "(VAR x0 x1 x2 x3 x4 x5 x6 x7 x8 y0 y1 y2 y3 y4 y5 y6 y7 y8 x)\n(SIG";
  for (const auto& [name, arity] : kSig) text += " (" + name + " " + std::to_string(arity) + ")";
  text += ")\n(RULES\n";
  for (const auto& r : s) text += "  " + util::ruleText(r) + "\n";
  return text + ")\n";
}

// A fresh directory for a test's problem files.
fs::path scratchDirectory(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("tarn-" + name + "-" + std::to_string(getpid()));
  fs::create_directories(dir);
  return dir;
}

// The program's answer for the formula over the problem files in dir, with
// -S kSig, no candidate rules and the options given first.
bool programHolds(std::vector<std::string> args, const std::string& formula, const std::vector<std::string>& files,
                  const fs::path& dir) {
  std::string signature;
  for (const auto& [name, arity] : kSig) signature += name + " " + std::to_string(arity) + " ";
  args.insert(args.end(), {"-S", signature, "-R", "0", "-D", "0", formula});
  args.insert(args.end(), files.begin(), files.end());
  const auto run = app::testing::runTarngen(args, std::chrono::seconds(60), app::testing::Streams::Separate, dir);
  EXPECT_EQ(run.status, 0) << formula << "\n" << run.err;
  return run.out.find("Successfully found TRSs:") != std::string::npos;
}

TEST(LibraryAndProgram, SystemsOfTheClassGetTheProgramsAnswer) {
  const fs::path dir = scratchDirectory("agreement");
  const std::vector<std::string> formulas = {"[1] CR", "[1] WCR", "[1] UNC", "[1] NFP & ~[1] SN",
                                             "[1] (exists x (~ NF(x)))"};
  Draw d(20261227);
  std::size_t held = 0, decided = 0;
  for (const Shape shape : {Shape::Ground, Shape::RightGround, Shape::OpenRight})
    for (int i = 0; i < 8; ++i) {
      const formula::DecisionSystem system = randomSystem(d, shape);
      const std::string text = problemFile(system);
      SCOPED_TRACE(text);
      std::ofstream(dir / "system.trs") << text;
      const auto constants = open(system) ? util::freshConstantCountLV : util::freshConstantCount;
      for (const auto& written : formulas) {
        const auto parsed = formula::parseFormula(constants, {0, 1}, written);
        ASSERT_TRUE(std::holds_alternative<formula::Formula>(parsed)) << written;
        const auto& f = std::get<formula::Formula>(parsed);
        // System 1 decided, and held fixed.
        const bool library = formula::Decision(f, kSig).decide({{}, system});
        EXPECT_EQ(formula::Decision(f, kSig, {system}).decide({formula::DecisionSystem{}}), library) << written;
        EXPECT_EQ(library, programHolds({}, written, {"system.trs"}, dir)) << written;
        held += library;
        ++decided;
      }
    }
  fs::remove_all(dir);
  // Both answers occur.
  EXPECT_GT(held, 0u);
  EXPECT_LT(held, decided);
}

// Two systems in two files, each a system of the decision either decided or
// fixed, under formulas that relate them; with -l the keywords take the
// counts of -l whatever the rules.
TEST(LibraryAndProgram, SeveralSystemsDecidedOrFixedGetTheProgramsAnswer) {
  const fs::path dir = scratchDirectory("agreement-pair");
  const std::vector<std::string> formulas = {"COM([1],[2])", "[1,2] CR", "NE([1],[2])", "[1] SN & ~[2] UNC",
                                             "forall x, y ([1] (x -> y) => [2] (x <->* y))"};
  Draw d(20261228);
  std::size_t held = 0, decided = 0;
  const std::vector<std::pair<Shape, Shape>> shapes = {
      {Shape::Ground, Shape::Ground}, {Shape::RightGround, Shape::OpenRight}, {Shape::OpenRight, Shape::Ground}};
  for (const auto& [first, second] : shapes)
    for (int i = 0; i < 3; ++i) {
      const formula::DecisionSystem s1 = randomSystem(d, first), s2 = randomSystem(d, second);
      SCOPED_TRACE(problemFile(s1) + problemFile(s2));
      std::ofstream(dir / "one.trs") << problemFile(s1);
      std::ofstream(dir / "two.trs") << problemFile(s2);
      for (const bool lv : {false, true}) {
        const auto constants = lv || open(s1) || open(s2) ? util::freshConstantCountLV : util::freshConstantCount;
        for (const auto& written : formulas) {
          const auto parsed = formula::parseFormula(constants, {0, 1, 2}, written);
          ASSERT_TRUE(std::holds_alternative<formula::Formula>(parsed)) << written;
          const auto& f = std::get<formula::Formula>(parsed);
          const formula::DecisionSystem none;
          const bool library = formula::Decision(f, kSig).decide({none, s1, s2});
          EXPECT_EQ(formula::Decision(f, kSig, {s1, s2}).decide({none}), library) << written;
          EXPECT_EQ(formula::Decision(f, kSig, {s2}).decide({none, s1}), library) << written;
          const std::vector<std::string> options = lv ? std::vector<std::string>{"-l"} : std::vector<std::string>{};
          EXPECT_EQ(library, programHolds(options, written, {"one.trs", "two.trs"}, dir)) << written << " lv " << lv;
          held += library;
          ++decided;
        }
      }
    }
  fs::remove_all(dir);
  EXPECT_GT(held, 0u);
  EXPECT_LT(held, decided);
}

}  // namespace
}  // namespace tarn
