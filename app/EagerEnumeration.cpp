/*
 * Gives the steps of the enumeration as plain functions from vectors to vectors, draining the
 * streams and combination walkers until nothing is left. New terms feed new rules, rules feed
 * systems, and systems feed candidate tuples; extendGenState then appends such results to a state.
 * The functions share no state and leave their arguments unchanged, at the price of copying the
 * inputs and holding every result in memory.
 */
#include "EagerEnumeration.hpp"

#include <cstddef>
#include <memory>
#include <utility>

#include "Enumeration.hpp"
#include "Util/Term.hpp"

namespace tarn::app {

GenState extendGenState(const GenState& state, const std::vector<Term>& newTerms, const std::vector<Rule>& newRules,
                        const std::vector<System>& newSystems) {
  GenState next = state;
  // Appends behind the old elements, so positions in the old lists stay valid in the new state.
  // Duplicates are not removed.
  next.allTerms.insert(next.allTerms.end(), newTerms.begin(), newTerms.end());
  next.allRules.insert(next.allRules.end(), newRules.begin(), newRules.end());
  next.allSystems.insert(next.allSystems.end(), newSystems.begin(), newSystems.end());
  return next;
}

std::vector<Term> newTerms(const util::RankedSignature& signature, std::int64_t vars, const std::vector<Term>& allTerms,
                           const std::vector<Term>& previousNewTerms) {
  // Only the number of previous new terms is passed on, not the terms themselves.
  auto stream = newTermStream(signature, vars, std::make_shared<const TermList>(allTerms), previousNewTerms.size());
  return stream->all().toVector();
}

std::vector<Rule> newRules(bool lv, const std::vector<Term>& newTerms, const std::vector<Term>& oldTerms) {
  return newRuleStream(lv, std::make_shared<TermStream>(TermList(newTerms)), std::make_shared<const TermList>(oldTerms))
      ->all();
}

std::vector<System> newSystems(const std::vector<Rule>& newRules, const GenState& state, std::int64_t minNumRules,
                               std::int64_t maxNumRules, std::int64_t d) {
  SystemCombinations systems(std::make_shared<LazyList<Rule>>(newRules),
                             std::make_shared<const std::vector<Rule>>(state.allRules), minNumRules, maxNumRules, d);
  std::vector<System> out;
  while (systems.next()) {
    // A fresh system for each round, since the filled one is moved into the result.
    System s;
    systems.fill(s);
    out.push_back(std::move(s));
  }
  return out;
}

std::vector<Candidate> candidateTuples(std::int64_t n, const std::vector<System>& newSystems,
                                       const std::vector<System>& oldSystems) {
  const std::size_t old = oldSystems.size();
  // A negative n must become 0 before the cast, or it would turn into a huge tuple length.
  CandidateTuples tuples(n > 0 ? static_cast<std::size_t>(n) : 0, old);
  std::vector<Candidate> out;
  while (tuples.next([&](std::size_t i) { return i < old + newSystems.size(); })) {
    Candidate c;
    c.reserve(tuples.positions().size());
    // Positions count the old systems first and the new ones after them: with 3 old and 2 new,
    // position 4 is newSystems[1].
    for (auto i : tuples.positions()) c.push_back(i < old ? oldSystems[i] : newSystems[i - old]);
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<Candidate> systemTuples(std::int64_t n, const std::vector<System>& systems) {
  // There is exactly one tuple of length 0, the empty one, so the result is not an empty list.
  if (n <= 0) return {Candidate{}};
  return allTuples(n, systems);
}

std::vector<Term> variableTerms(std::int64_t k) { return canonicalVariableList(k); }

bool isLinearTerm(const Term& t) { return util::isLinear(t); }

// One rule that reaches the depth is enough; an empty system never does.
bool reachesDepth(std::int64_t d, const System& system) {
  for (const auto& r : system)
    if (ruleReachesDepth(d, r)) return true;
  return false;
}

}  // namespace tarn::app
