#include "Enumeration.hpp"

#include <algorithm>

namespace tarn::app {

GenState extendGenState(const GenState& state, const std::vector<Term>& newTerms,
                        const std::vector<Rule>& newRules, const std::vector<System>& newSystems) {
  GenState next = state;
  next.allTerms.insert(next.allTerms.end(), newTerms.begin(), newTerms.end());
  next.allRules.insert(next.allRules.end(), newRules.begin(), newRules.end());
  next.allSystems.insert(next.allSystems.end(), newSystems.begin(), newSystems.end());
  return next;
}

std::vector<std::string> variablesOfTerms(const std::vector<Term>& ts) {
  std::vector<std::string> out;
  for (const auto& t : ts) util::appendVars(t, out);
  return out;
}

std::vector<Term> canonicalVariableList(std::int64_t n) {
  std::vector<Term> out;
  for (std::int64_t i = 0; i < n; ++i) out.push_back(Term::Var("x" + std::to_string(i)));
  return out;
}

bool hasCanonicalVariables(const std::vector<Term>& ts) {
  const auto vars = variablesOfTerms(ts);
  for (std::size_t i = 0; i < vars.size(); ++i)
    if (vars[i] != "x" + std::to_string(i)) return false;
  return true;
}

std::int64_t termDepth(const Term& t) {
  if (t.isVar() || t.args().empty()) return 0;
  std::int64_t d = 0;
  for (const auto& a : t.args()) d = std::max(d, termDepth(a));
  return d + 1;
}

}  // namespace tarn::app
