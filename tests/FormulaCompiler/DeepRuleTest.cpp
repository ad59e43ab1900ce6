// Rules of any depth, as a library user builds them: the decision checks,
// translates and compiles them without recursion on their depth, so that a
// deep rule is decided, or stops with its reason, on the caller's stack.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "FormulaCompiler/Decision.hpp"
#include "FormulaCompiler/FormulaCompilerFixtures.hpp"
#include "Support/FatalText.hpp"
#include "Util/Sanitizers.hpp"
#include "Util/StackThreads.hpp"

namespace tarn::formula {
namespace {

using namespace fixtures;

const DecisionSignature kSig = {{"a", 0}, {"b", 0}, {"f", 1}, {"g", 2}};
const DecisionSignature kUnary = {{"a", 0}, {"b", 0}, {"f", 1}};

// f(f(...f(leaf)...)), n levels. The lists are moved in, so that building
// stays linear.
TermS chain(std::size_t n, TermS leaf) {
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<TermS> args;
    args.push_back(std::move(leaf));
    leaf = TermS::Fun("f", std::move(args));
  }
  return leaf;
}
std::string chainText(std::size_t n, const std::string& leaf) {
  std::string out;
  out.reserve(3 * n + leaf.size());
  for (std::size_t i = 0; i < n; ++i) out += "f(";
  out += leaf;
  out.append(n, ')');
  return out;
}
TermS g(TermS x, TermS y) { return TermS::Fun("g", {std::move(x), std::move(y)}); }

// A list of one system of these rules, moved in: a copy, as from an
// initializer list, would walk every level again.
std::vector<DecisionSystem> systemOf(RuleS r) {
  std::vector<DecisionSystem> out(1);
  out[0].push_back(std::move(r));
  return out;
}
std::vector<DecisionSystem> systemOf(RuleS r, RuleS s) {
  std::vector<DecisionSystem> out = systemOf(std::move(r));
  out[0].push_back(std::move(s));
  return out;
}

// The systems of a call, or the fixed systems of the decision.
bool decide(const Formula& f, const DecisionSignature& sig, const std::vector<DecisionSystem>& systems, bool fixed) {
  if (fixed) return Decision(f, sig, systems).decide(std::vector<const DecisionSystem*>{});
  std::vector<const DecisionSystem*> held;
  for (const auto& s : systems) held.push_back(&s);
  return Decision(f, sig).decide(held);
}

// Where two texts of megabytes part, with a little of each, for a failure
// that shows what differs instead of both texts whole.
std::string firstDifference(const std::string& got, const std::string& want) {
  std::size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  const std::size_t from = i < 40 ? 0 : i - 40;
  return "texts part at " + std::to_string(i) + ": got \"" + got.substr(from, 120) + "\", want \"" +
         want.substr(from, 120) + "\"";
}

class DeepRules : public ::testing::TestWithParam<std::size_t> {};

std::string depthName(const ::testing::TestParamInfo<std::size_t>& info) {
  return "depth" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(Depths, DeepRules, ::testing::Values(10000, 100000, 1000000), depthName);

// A million levels take a few tenths of a second per decision: there each
// system is decided one way, decided and fixed by turns.
std::vector<bool> waysAt(std::size_t depth, std::size_t i) {
  if (depth < 1000000) return {false, true};
  return {i % 2 == 1};
}

TEST_P(DeepRules, RulesOfTheClassAreDecidedAmongTheCallsSystemsAndFixed) {
  const std::size_t n = GetParam();
  const Formula some = keyword("exists x (x = x)");
  std::vector<std::vector<DecisionSystem>> systems;
  systems.push_back(systemOf(rule(chain(n, c("a")), c("b"))));
  systems.push_back(systemOf(rule(c("b"), chain(n, v("y"))), rule(chain(n, v("x")), c("a"))));
  for (std::size_t i = 0; i < systems.size(); ++i)
    for (const bool fixed : waysAt(n, i)) {
      SCOPED_TRACE(std::to_string(i) + (fixed ? " fixed" : " decided"));
      EXPECT_TRUE(decide(some, kSig, systems[i], fixed));
    }
  // A formula about the system, which the critical pairs settle: no two left
  // sides overlap, so every local peak joins. Their search over the left
  // side's positions grows with the square of the depth.
  if (n <= 10000) {
    for (const bool fixed : {false, true}) EXPECT_TRUE(decide(keyword("[0] WCR"), kSig, systems[0], fixed)) << fixed;
  }
}

// Outside the class at any depth, whatever lies deepest: the rule-class stop
// with the rule's whole text, for a system of a call and for a fixed one.
TEST_P(DeepRules, RulesOutsideTheClassStopWithTheirReason) {
  const std::size_t n = GetParam();
  struct Case {
    const char* what;
    std::vector<DecisionSystem> systems;
    std::string rule;  // the text after "rule "
  };
  std::vector<Case> cases;
  cases.push_back({"undeclared leaf", systemOf(rule(chain(n, c("c")), c("b"))),
                   chainText(n, "c") + " -> b uses symbol c, which its system's signature does not declare"});
  cases.push_back({"undeclared leaf on the right, after a rule inside",
                   systemOf(rule(c("a"), c("b")), rule(c("b"), chain(n, c("c")))),
                   "b -> " + chainText(n, "c") + " uses symbol c, which its system's signature does not declare"});
  cases.push_back(
      {"wrong arity deep down", systemOf(rule(chain(n, app("g", c("a"))), c("b"))),
       chainText(n, "g(a)") + " -> b uses symbol g with 1 argument, but its system's signature declares arity 2"});
  cases.push_back({"non-linear", systemOf(rule(chain(n, g(v("x"), v("x"))), c("b"))),
                   chainText(n, "g(x,x)") + " -> b is not linear: variable x occurs twice in its left-hand side"});
  cases.push_back({"shared variable", systemOf(rule(chain(n, v("x")), v("x"))),
                   chainText(n, "x") + " -> x is not variable-separated: variable x occurs on both sides"});
  const Formula some = keyword("exists x (x = x)");
  for (std::size_t i = 0; i < cases.size(); ++i)
    for (const bool fixed : waysAt(n, i)) {
      const Case& tc = cases[i];
      SCOPED_TRACE(std::string(tc.what) + (fixed ? ", fixed" : ", decided"));
      const std::string want =
          std::string("decision: ") + (fixed ? "fixed system 0" : "system 0") + ": rule " + tc.rule;
      const std::string got = support::fatalText([&] { decide(some, kSig, tc.systems, fixed); });
      EXPECT_TRUE(got == want) << firstDifference(got, want);
    }
}

// Formulas whose decision builds automata of the rule: of its root steps, of
// the normal forms of its left side, and of the critical pairs, whose states
// are the rule's subterms (so that their size grows with the square of the
// depth, the normal forms' with its cube). The stack that a decision takes
// does not grow with the depth: a walk with a frame per level would take
// kilobytes more at the deeper rule. They hold whatever the settings, as
// they must for this terminating system without overlaps.
TEST(DeepRuleAutomata, TakeNoStackForTheDepthOfTheRule) {
  struct Case {
    const char* formula;
    std::size_t shallow, deep;
  };
  const std::vector<Case> cases = {
      {"exists x, y (x ->e y)", 50, 600},
      {"[0] SN", 50, 400},
      {"exists x (NF(x))", 20, 200},
      {"[0] WCR", 100, 3000},
  };
  const DecisionSettings plain{.closedParts = false,
                               .sharedRelations = false,
                               .derivedForms = false,
                               .learnedOrder = false,
                               .criticalPairs = false};
  constexpr std::size_t kStack = std::size_t{8} << 20;
  // What the sorts' recursion, logarithmic in the number of states, may add;
  // the sanitised frames are several times larger.
  constexpr std::size_t kSlack = std::size_t{util::kAddressSanitizer ? 32 : 8} << 10;
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.formula);
    const Formula f = keyword(tc.formula);
    std::size_t taken[2] = {0, 0};
    for (const std::size_t i : {0, 1}) {
      const std::vector<DecisionSystem> deep = systemOf(rule(chain(i == 0 ? tc.shallow : tc.deep, c("a")), c("b")));
      bool holds = false;
      taken[i] = tarn::testing::stackTaken(kStack, [&] { holds = decide(f, kUnary, deep, false); });
      EXPECT_TRUE(holds) << (i == 0 ? tc.shallow : tc.deep);
    }
    EXPECT_LT(taken[1], taken[0] + kSlack)
        << taken[0] << " bytes at depth " << tc.shallow << ", " << taken[1] << " at depth " << tc.deep;
    // Without any shortcut, at the smaller depth.
    EXPECT_TRUE(Decision(f, kUnary, {}, plain).decide({{rule(chain(tc.shallow, c("a")), c("b"))}}));
  }
}

}  // namespace
}  // namespace tarn::formula
