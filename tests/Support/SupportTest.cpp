/*
 * Checks the test-support helpers against small results worked out by hand, since other tests use
 * them as their reference. Terms are built with two short constructors and passed to the
 * enumeration, matching, text and automaton helpers, mostly from tables of cases. The tests share
 * no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Support/CaseNames.hpp"
#include "Support/GroundTerms.hpp"
#include "Support/Runs.hpp"
#include "Support/SystemText.hpp"

using namespace tarn;
using tarn::support::Arities;
using tarn::util::STerm;

namespace {

STerm c(const std::string& f) { return STerm::Fun(f); }
// Takes the arguments by value so that a braced list at the call can be moved into the term.
STerm fn(const std::string& f, std::vector<STerm> args) { return STerm::Fun(f, std::move(args)); }

// Heights 0, 1, 2 over a, f/1, g/2: 1, then f(a) and g(a,a), then f over
// the 3 lower terms and g over the 9 pairs, less the 3 that are not taller.
TEST(GroundTerms, EnumeratesEachTermOnceLowerHeightsFirst) {
  struct Case {
    Arities sig;
    std::size_t height;
    std::size_t count;
  };
  // The fourth row counts 2 constants and the 4 pairs under g, 6 in all.
  const Case cases[] = {
      {{{"a", 0}, {"f", 1}, {"g", 2}}, 0, 1},
      {{{"a", 0}, {"f", 1}, {"g", 2}}, 1, 3},
      {{{"a", 0}, {"f", 1}, {"g", 2}}, 2, 13},
      {{{"a", 0}, {"b", 0}, {"g", 2}}, 1, 6},
      {{{"f", 1}}, 3, 0},  // no constant, no ground term
  };
  for (const Case& k : cases) {
    const auto ts = support::termsUpTo(k.sig, k.height);
    EXPECT_EQ(ts.size(), k.count) << k.height;
    // A set drops repeats, so equal sizes mean that no term was listed twice.
    EXPECT_EQ(std::set<STerm>(ts.begin(), ts.end()).size(), ts.size());
    for (std::size_t i = 1; i < ts.size(); ++i) EXPECT_LE(support::height(ts[i - 1]), support::height(ts[i]));
    for (const auto& t : ts) EXPECT_LE(support::height(t), k.height);
  }
  // With one constant and one unary symbol there is a single term per height, so the whole
  // sequence can be compared.
  EXPECT_EQ(support::termsUpTo({{"a", 0}, {"f", 1}}, 2),
            (std::vector<STerm>{c("a"), fn("f", {c("a")}), fn("f", {fn("f", {c("a")})})}));
}

TEST(GroundTerms, TuplesVaryTheLastComponentFastest) {
  const std::vector<STerm> ts{c("a"), c("b")};
  const std::vector<std::vector<STerm>> want{{c("a"), c("a")}, {c("a"), c("b")}, {c("b"), c("a")}, {c("b"), c("b")}};
  EXPECT_EQ(support::tuplesOf(ts, 2), want);
  // Length 0 gives one empty tuple, not an empty list: there is exactly one way to choose no
  // arguments.
  EXPECT_EQ(support::tuplesOf(ts, 0), (std::vector<std::vector<STerm>>{{}}));
}

// Each variable occurrence is a wildcard of its own: f(x, x) is not linear
// matching, and f(a, b) is an instance.
TEST(GroundTerms, MatchingTakesVariablesAsWildcards) {
  const STerm x = STerm::Var("x");
  struct Case {
    STerm pattern, t;
    bool match;
  };
  // The last two rows fail for different reasons: f(x) has one argument against two, and in
  // f(f(x)) the inner f meets the constant a.
  const Case cases[] = {
      {x, fn("g", {c("a"), c("b")}), true},
      {c("a"), c("a"), true},
      {c("a"), c("b"), false},
      {fn("f", {x, c("a")}), fn("f", {c("b"), c("a")}), true},
      {fn("f", {x, c("a")}), fn("f", {c("b"), c("b")}), false},
      {fn("f", {x, x}), fn("f", {c("a"), c("b")}), true},
      {fn("f", {x}), fn("f", {c("a"), c("a")}), false},
      {fn("f", {fn("f", {x})}), fn("f", {c("a")}), false},
  };
  for (const Case& k : cases) EXPECT_EQ(support::matches(k.pattern, k.t), k.match) << k.t.symbol();
}

TEST(SystemText, SystemsAsTheirRulesCompactWithVariablesByName) {
  EXPECT_EQ(support::showSystem({}), "(no rules)");
  EXPECT_EQ(support::showSystem({{fn("f", {c("a"), fn("g", {STerm::Var("x")})}), STerm::Var("y")}}), "f(a,g(x)) -> y");
  EXPECT_EQ(support::showSystem({{fn("f", {STerm::Var("x")}), c("a")}, {c("a"), c("b")}}), "f(x) -> a, a -> b");
}

// Arity must match, every argument state must be reached by its child, and
// epsilon transitions chain (1 -> 2 -> 3) from a state the term reaches.
TEST(CaseNames, WordsJoinedByOneUnderscore) {
  // The last row shows that the bytes of a non-ASCII letter separate words just as the hyphen
  // does, and that nothing is left of a separator at the start.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"keyword in lower case", "keyword_in_lower_case"},
      {"a->b is one name", "a_b_is_one_name"},
      {"->b is one name", "b_is_one_name"},
      {"no VAR block: every name a symbol", "no_VAR_block_every_name_a_symbol"},
      {"arity 65536 (one too many) ", "arity_65536_one_too_many"},
      {"ε-rule", "rule"},
  };
  for (const auto& [description, name] : cases) EXPECT_EQ(support::caseName(description), name) << description;
}

TEST(Runs, ReachedStatesFollowTheDefinition) {
  ta::TA<std::string, ta::StateId> a;
  a.finals = {3};
  // State 0 is reached by a and 4 by b. For g(a,b) the children give {0} and {4}, so 5 is reached
  // and 5 -> 0 adds 0; g(b,a) has them swapped and reaches nothing. Because {0,5} contains 0,
  // f(g(a,b)) reaches 1 and then 2 and the final 3.
  a.trans = {{"a", {}, 0}, {"b", {}, 4}, {"f", {0}, 1}, {"f", {0, 0}, 5}, {"g", {0, 4}, 5}};
  a.eps = {{1, 2}, {2, 3}, {5, 0}};
  struct Case {
    STerm t;
    std::set<ta::StateId> states;
    bool accepted;
  };
  const Case cases[] = {
      {c("a"), {0}, false},
      {fn("f", {c("a")}), {1, 2, 3}, true},
      {fn("f", {c("b")}), {}, false},
      {fn("g", {c("a"), c("b")}), {0, 5}, false},
      {fn("g", {c("b"), c("a")}), {}, false},
      {fn("f", {fn("g", {c("a"), c("b")})}), {1, 2, 3}, true},
      {c("c"), {}, false},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(support::reachedStates(a, k.t), k.states);
    EXPECT_EQ(support::accepts(a, k.t), k.accepted);
  }
}

}  // namespace
