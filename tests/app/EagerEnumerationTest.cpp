#include "EagerEnumeration.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Enumeration.hpp"

using namespace tarn::app;
using tarn::util::RankedSignature;

namespace {

// One depth of the enumeration, as lists.
struct Depth {
  std::vector<Term> terms;
  std::vector<Rule> rules;
  std::vector<System> systems;
  std::vector<Candidate> candidates;
};

// The complete lists of depths 0..maxDepth, depth by depth from the eager forms.
std::vector<Depth> eagerDepths(const RankedSignature& sig, std::int64_t vars, bool lv, std::int64_t minRules,
                               std::int64_t maxRules, std::int64_t n, std::int64_t maxDepth) {
  std::vector<Depth> out;
  GenState state;
  std::vector<Term> previous;
  for (std::int64_t d = 0; d <= maxDepth; ++d) {
    Depth x;
    x.terms = newTerms(sig, vars, state.allTerms, previous);
    x.rules = newRules(lv, x.terms, state.allTerms);
    x.systems = newSystems(x.rules, state, minRules, maxRules, d);
    x.candidates = candidateTuples(n, x.systems, state.allSystems);
    state = extendGenState(state, x.terms, x.rules, x.systems);
    previous = x.terms;
    out.push_back(std::move(x));
  }
  return out;
}

// The same depths from the streams, driven as the search drives them: the
// candidates are drawn one at a time, each pulling the systems, rules and
// terms it needs; the lists are read once the candidates have run out.
std::vector<Depth> streamedDepths(const RankedSignature& sig, std::int64_t vars, bool lv, std::int64_t minRules,
                                  std::int64_t maxRules, std::int64_t n, std::int64_t maxDepth) {
  std::vector<Depth> out;
  auto allTerms = std::make_shared<const TermList>();
  auto allRules = std::make_shared<std::vector<Rule>>();
  std::vector<SystemPtr> oldSystems;
  std::size_t prevNew = 0;
  for (std::int64_t d = 0; d <= maxDepth; ++d) {
    Depth x;
    auto terms = newTermStream(sig, vars, allTerms, prevNew);
    auto rules = newRuleStream(lv, terms, allTerms);
    SystemCombinations combinations(rules, allRules, minRules, maxRules, d);
    std::vector<SystemPtr> fresh;
    bool more = true;
    const auto exists = [&](std::size_t i) {
      if (i < oldSystems.size()) return true;
      while (more && fresh.size() <= i - oldSystems.size()) {
        more = combinations.next();
        if (more) fresh.push_back(combinations.make());
      }
      return i - oldSystems.size() < fresh.size();
    };
    CandidateTuples tuples(static_cast<std::size_t>(n), oldSystems.size());
    while (tuples.next(exists)) {
      CandidateRef c;
      for (auto i : tuples.positions())
        c.push_back(i < oldSystems.size() ? oldSystems[i] : fresh[i - oldSystems.size()]);
      x.candidates.push_back(toCandidate(c));
    }
    while (exists(oldSystems.size() + fresh.size())) {
    }
    x.terms = terms->all().toVector();
    x.rules = rules->all();
    for (const auto& s : fresh) x.systems.push_back(*s);

    auto nextTerms = std::make_shared<TermList>(*allTerms);
    nextTerms->append(terms->all());
    allTerms = std::move(nextTerms);
    auto nextRules = std::make_shared<std::vector<Rule>>(*allRules);
    nextRules->insert(nextRules->end(), x.rules.begin(), x.rules.end());
    allRules = std::move(nextRules);
    oldSystems.insert(oldSystems.end(), fresh.begin(), fresh.end());
    prevNew = x.terms.size();
    out.push_back(std::move(x));
  }
  return out;
}

}  // namespace

// Every eager form gives what the stream the search uses gives, depth by
// depth; the sizes are counted by hand (see each case).
TEST(EagerEnumeration, ListsAreTheStreamsRunToTheirEnd) {
  struct Case {
    const char* name;
    RankedSignature sig;
    std::int64_t vars;
    bool lv;
    std::int64_t minRules, maxRules, n, maxDepth;
    // Per depth: new terms, new rules, new systems, candidates.
    std::vector<std::vector<std::size_t>> sizes;
  };
  const std::vector<Case> cases = {
      // d0: a, x0; a -> a; [], [a -> a]. d1: f(a), f(x0); f(a) -> f(a), f(a) -> a,
      // f(x0) -> f(a), f(x0) -> a, a -> f(a); 5 singletons and all 15 pairs of
      // the 6 rules (one old).
      {"unary", {{"a", 0}, {"f", 1}}, 1, false, 0, 2, 1, 1, {{2, 1, 2, 2}, {2, 5, 20, 20}}},
      // Four rules over two constants, 1 + 4 + 6 systems, every pair of them.
      {"pairs of systems", {{"a", 0}, {"b", 0}}, 0, false, 0, 2, 2, 0, {{2, 4, 11, 121}}},
      // Variables on both sides: d0 a, x0, x1 and the 7 rules without a shared
      // variable; d1 g(a,a), g(a,x0), g(x0,a), g(x0,x1) and 7 + 3 + 3 + 2 + 8
      // rules, each one system.
      {"left-linear and variable sides", {{"a", 0}, {"g", 2}}, 2, true, 1, 1, 1, 1, {{3, 7, 7, 7}, {4, 23, 23, 23}}},
      // Pairs holding a new system: d1 has 2 old and 3 new systems, 25 - 4 pairs.
      {"old and new systems", {{"a", 0}, {"f", 1}}, 0, false, 0, 1, 2, 1, {{1, 1, 2, 4}, {1, 3, 3, 21}}},
      // Nothing to build from: one empty system at depth 0, nothing after it.
      {"no symbols", {}, 0, false, 0, 2, 1, 1, {{0, 0, 1, 1}, {0, 0, 0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto eager = eagerDepths(c.sig, c.vars, c.lv, c.minRules, c.maxRules, c.n, c.maxDepth);
    const auto streamed = streamedDepths(c.sig, c.vars, c.lv, c.minRules, c.maxRules, c.n, c.maxDepth);
    ASSERT_EQ(eager.size(), c.sizes.size());
    ASSERT_EQ(streamed.size(), c.sizes.size());
    for (std::size_t d = 0; d < c.sizes.size(); ++d) {
      SCOPED_TRACE("depth " + std::to_string(d));
      EXPECT_EQ(eager[d].terms, streamed[d].terms);
      EXPECT_EQ(eager[d].rules, streamed[d].rules);
      EXPECT_EQ(eager[d].systems, streamed[d].systems);
      EXPECT_EQ(eager[d].candidates, streamed[d].candidates);
      EXPECT_EQ((std::vector<std::size_t>{eager[d].terms.size(), eager[d].rules.size(), eager[d].systems.size(),
                                          eager[d].candidates.size()}),
                c.sizes[d]);
      // The candidates of depth 0 are all the tuples of its systems; at every
      // later depth each new system has a rule of that depth.
      if (d == 0) {
        EXPECT_EQ(eager[d].candidates, systemTuples(c.n, eager[d].systems));
      }
      for (const auto& s : eager[d].systems) EXPECT_TRUE(d == 0 || reachesDepth(static_cast<std::int64_t>(d), s));
      for (const auto& r : eager[d].rules) EXPECT_TRUE(isLinearTerm(r.lhs) && isLinearTerm(r.rhs));
    }
    // The generated variables follow the constants of depth 0.
    const auto& first = eager[0].terms;
    const auto vars = variableTerms(c.vars);
    ASSERT_GE(first.size(), vars.size());
    EXPECT_EQ(std::vector<Term>(first.end() - static_cast<std::ptrdiff_t>(vars.size()), first.end()), vars);
  }
}

TEST(EagerEnumeration, SystemTuplesOfNoPositionIsTheEmptyTuple) {
  const std::vector<System> systems = {{}, {Rule{Term::Fun("a"), Term::Fun("b")}}};
  EXPECT_EQ(systemTuples(0, systems), (std::vector<Candidate>{Candidate{}}));
  EXPECT_EQ(systemTuples(-2, {}), (std::vector<Candidate>{Candidate{}}));
  EXPECT_TRUE(systemTuples(1, {}).empty());
  EXPECT_EQ(systemTuples(2, systems).size(), 4u);
}

TEST(EagerEnumeration, ReachesDepthAndLinearTerms) {
  const Term a = Term::Fun("a"), x = Term::Var("x0");
  const Term fa = Term::Fun("f", {a}), gxx = Term::Fun("g", {x, x});
  EXPECT_FALSE(reachesDepth(0, {}));
  EXPECT_TRUE(reachesDepth(0, {Rule{a, a}}));
  EXPECT_FALSE(reachesDepth(1, {Rule{a, x}}));
  EXPECT_TRUE(reachesDepth(1, {Rule{a, x}, Rule{x, fa}}));
  EXPECT_FALSE(reachesDepth(2, {Rule{fa, gxx}}));
  EXPECT_TRUE(isLinearTerm(fa));
  EXPECT_TRUE(isLinearTerm(Term::Fun("g", {x, Term::Var("x1")})));
  EXPECT_FALSE(isLinearTerm(gxx));
  EXPECT_EQ(variableTerms(0), std::vector<Term>{});
  EXPECT_EQ(variableTerms(2), (std::vector<Term>{x, Term::Var("x1")}));
}

TEST(GeneratedVariables, NamesCarryTheirNumberBothWays) {
  for (std::size_t i : {0u, 1u, 9u, 10u, 12345u}) {
    EXPECT_EQ(generatedVariableIndex(generatedVariableName(i)), static_cast<std::int64_t>(i));
    EXPECT_EQ(generatedVariable(i), Term::Var(generatedVariableName(i)));
  }
  EXPECT_EQ(generatedVariableName(7), "x7");
  struct Case {
    const char* name;
    std::int64_t index;
  };
  const std::vector<Case> cases = {
      {"x0", 0},
      {"x42", 42},
      {"x", -1},
      {"x01", -1},
      {"x00", -1},
      {"y1", -1},
      {"X1", -1},
      {"x1a", -1},
      {"x-1", -1},
      {"", -1},
      {"xx1", -1},
      {"x 1", -1},
      {"x922337203685477579", 922337203685477579},
      // Too large for the number: no name of a generated variable.
      {"x99999999999999999999", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(generatedVariableIndex(c.name), c.index) << c.name;
}
