// The candidate search: terms, rules, systems and candidate tuples of each
// depth, produced front first on demand, and the depth loop that decides the
// candidates in parallel and reports the first one, in enumeration order,
// for which the formula holds.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ArgumentParser.hpp"
#include "Enumeration.hpp"
#include "Formula/Type.hpp"
#include "Lazy.hpp"
#include "Output.hpp"
#include "TermList.hpp"
#include "Type.hpp"
#include "Util/Odometer.hpp"

namespace tarn::app {

// ------------------------------------------------------------ signatures

// (k div sigStep) mod (maxArity + 1), floored; a zero divisor is the fatal
// stop "divide by zero".
std::int64_t arityOfSymbol(const Options& options, std::int64_t k);
// k = 0: [("s0", 0)]; otherwise the signature followed by ("s<k>", arity).
util::RankedSignature defaultSignature(const Options& options, const util::RankedSignature& signature, std::int64_t k);

// ------------------------------------------------------------------ terms

std::vector<Term> variableTerms(std::int64_t k);
bool isFunctionSymbol(const util::RankedSymbol& entry);

// The terms new at the current depth, given every earlier term (the terms
// new at the previous depth being its last prevNewCount entries).
std::shared_ptr<TermStream> newTermStream(const util::RankedSignature& signature, std::int64_t vars,
                                          std::shared_ptr<const TermList> allTerms, std::size_t prevNewCount);
std::vector<Term> newTerms(const util::RankedSignature& signature, std::int64_t vars, const std::vector<Term>& allTerms,
                           const std::vector<Term>& previousNewTerms);

// ------------------------------------------------------------------ rules

bool isLinearTerm(const Term& t);
std::shared_ptr<LazyList<Rule>> newRuleStream(bool lv, std::shared_ptr<TermStream> newTerms,
                                              std::shared_ptr<const TermList> oldTerms);
std::vector<Rule> newRules(bool lv, const std::vector<Term>& newTerms, const std::vector<Term>& oldTerms);

// ---------------------------------------------------------------- systems

// All k-element sublists in list order, those holding earlier elements first.
template <class T>
std::vector<std::vector<T>> combinations(std::int64_t k, const std::vector<T>& list) {
  std::vector<std::vector<T>> out;
  if (k < 0) return out;
  const std::size_t n = list.size(), kk = static_cast<std::size_t>(k);
  if (kk > n) return out;
  std::vector<std::size_t> idx(kk);
  for (std::size_t i = 0; i < kk; ++i) idx[i] = i;
  do {
    std::vector<T> c;
    c.reserve(kk);
    for (auto i : idx) c.push_back(list[i]);
    out.push_back(std::move(c));
  } while (util::nextCombination(idx, [n](std::size_t i) { return i < n; }));
  return out;
}

bool reachesDepth(std::int64_t d, const System& system);
Generator<SystemPtr> newSystemGenerator(std::shared_ptr<LazyList<Rule>> newRules,
                                        std::shared_ptr<const std::vector<Rule>> allRules, std::int64_t minNumRules,
                                        std::int64_t maxNumRules, std::int64_t d);
std::vector<System> newSystems(const std::vector<Rule>& newRules, const GenState& state, std::int64_t minNumRules,
                               std::int64_t maxNumRules, std::int64_t d);

// ------------------------------------------------------------- candidates

// Every n-tuple over old followed by new that holds a new system, in the
// lexicographic order of positions (the first position slowest).
Generator<CandidateRef> candidateGenerator(std::int64_t n, std::shared_ptr<LazyList<SystemPtr>> newSystems,
                                           std::shared_ptr<const std::vector<SystemPtr>> oldSystems);
std::vector<Candidate> candidateTuples(std::int64_t n, const std::vector<System>& newSystems,
                                       const std::vector<System>& oldSystems);
std::vector<Candidate> systemTuples(std::int64_t n, const std::vector<System>& systems);

// -------------------------------------------------------------- the loop

// The depth loop from depth d with next generated symbol index k; returns
// after a result or the exhausted-search message. jobs threads decide, the
// caller's thread among them.
void runSearch(const Options& options, std::int64_t jobs, util::RankedSignature working, const DeciderFactory& deciders,
               std::int64_t num, std::int64_t d, std::int64_t k, GenState state, std::vector<Term> previousNewTerms,
               std::ostream& out);

// The search for the parsed formula with the fixed systems after the candidates.
void synthesize(const Options& options, std::int64_t jobs, const util::RankedSignature& working,
                const formula::Formula& formula, std::int64_t num, std::int64_t d, std::int64_t k, GenState state,
                std::vector<Term> previousNewTerms, const std::vector<System>& fixedSystems);

}  // namespace tarn::app
