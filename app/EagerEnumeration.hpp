// The enumeration of the candidate search as complete lists, depth by depth:
// the same terms, rules, systems and candidates in the same order as the
// streams of Enumeration.hpp, which the search uses, produce on demand; each
// list here is such a stream run to its end.
//
//   extendGenState(state, terms, rules, systems)   the lists of the next depth
//   newTerms(signature, vars, allTerms, previousNewTerms)   newTermStream
//   newRules(lv, newTerms, oldTerms)               newRuleStream
//   newSystems(newRules, state, min, max, d)       SystemCombinations
//   candidateTuples(n, newSystems, oldSystems)     CandidateTuples
//   systemTuples(n, systems)                       allTuples(n, systems); the
//                                                  one empty tuple for n <= 0
//   variableTerms(k)                               x0 .. x(k-1)
//   isLinearTerm(t)                                no variable twice in t
//   reachesDepth(d, system)                        some rule reaches depth d
#pragma once

#include <cstdint>
#include <vector>

#include "Type.hpp"
#include "Util/RankedSignature.hpp"

namespace tarn::app {

GenState extendGenState(const GenState& state, const std::vector<Term>& newTerms, const std::vector<Rule>& newRules,
                        const std::vector<System>& newSystems);

// The previous new terms are the last entries of allTerms.
std::vector<Term> newTerms(const util::RankedSignature& signature, std::int64_t vars, const std::vector<Term>& allTerms,
                           const std::vector<Term>& previousNewTerms);
std::vector<Rule> newRules(bool lv, const std::vector<Term>& newTerms, const std::vector<Term>& oldTerms);
std::vector<System> newSystems(const std::vector<Rule>& newRules, const GenState& state, std::int64_t minNumRules,
                               std::int64_t maxNumRules, std::int64_t d);
std::vector<Candidate> candidateTuples(std::int64_t n, const std::vector<System>& newSystems,
                                       const std::vector<System>& oldSystems);
std::vector<Candidate> systemTuples(std::int64_t n, const std::vector<System>& systems);

std::vector<Term> variableTerms(std::int64_t k);
bool isLinearTerm(const Term& t);
bool reachesDepth(std::int64_t d, const System& system);

}  // namespace tarn::app
