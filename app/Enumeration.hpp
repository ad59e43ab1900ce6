// Helpers the candidate search enumerates with: the generator state carried
// between depths, argument tuples, the canonical-variable test and term depth.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Type.hpp"
#include "Util/Odometer.hpp"

namespace tarn::app {

inline GenState GenSt(std::vector<Term> terms, std::vector<Rule> rules, std::vector<System> systems) {
  return GenState{std::move(terms), std::move(rules), std::move(systems)};
}

GenState extendGenState(const GenState& state, const std::vector<Term>& newTerms,
                        const std::vector<Rule>& newRules, const std::vector<System>& newSystems);

// All lists of length n over xs, the first position varying slowest; n <= 0
// gives the one empty list.
template <class T>
std::vector<std::vector<T>> allTuples(std::int64_t n, const std::vector<T>& xs) {
  std::vector<std::vector<T>> out;
  if (n <= 0) {
    out.emplace_back();
    return out;
  }
  if (xs.empty()) return out;
  std::vector<std::size_t> idx(static_cast<std::size_t>(n), 0);
  do {
    std::vector<T> tuple;
    tuple.reserve(idx.size());
    for (auto i : idx) tuple.push_back(xs[i]);
    out.push_back(std::move(tuple));
  } while (util::nextTuple(idx, [&](std::size_t i) { return i < xs.size(); }));
  return out;
}

std::vector<std::string> variablesOfTerms(const std::vector<Term>& ts);
std::vector<Term> canonicalVariableList(std::int64_t n);
// True when the i-th variable occurrence of ts is named "x" followed by i.
bool hasCanonicalVariables(const std::vector<Term>& ts);
// 0 for variables and constants, one more than the deepest argument otherwise.
std::int64_t termDepth(const Term& t);

}  // namespace tarn::app
