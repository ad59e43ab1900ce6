/*
 * Decides by one-way matching, with an explicit stack in place of recursion, whether one
 * substitution turns the general rule into the given one.
 */
#include "InstanceRules.hpp"

#include <string>
#include <utility>

#include <boost/container/small_vector.hpp>

namespace tarn::app {

bool isInstanceOf(const Rule& rule, const Rule& general) {
  // The variables bound so far, each to the subterm it stands for; the pairs
  // of pattern and term still to match.
  boost::container::small_vector<std::pair<const std::string*, const Term*>, 8> bound;
  // Both sides share the bindings, so f(x0) -> x0 does not cover f(a) -> b; the left side, pushed
  // last, is matched first.
  boost::container::small_vector<std::pair<const Term*, const Term*>, 16> todo = {{&general.rhs, &rule.rhs},
                                                                                  {&general.lhs, &rule.lhs}};
  while (!todo.empty()) {
    const auto [pattern, term] = todo.back();
    todo.pop_back();
    if (pattern->isVar()) {
      const std::string& x = pattern->var();
      bool known = false;
      for (const auto& [name, value] : bound)
        if (*name == x) {
          // A repeated variable must meet equal subterms: f(x0, x0) covers f(a, a), not f(a, b).
          if (!(*value == *term)) return false;
          known = true;
          break;
        }
      if (!known) bound.emplace_back(&x, term);
      continue;
    }
    // Variables of rule are never bound, so one facing a function symbol or constant fails.
    if (term->isVar() || pattern->symbol() != term->symbol() || pattern->args().size() != term->args().size())
      return false;
    // Pushed in reverse, so the leftmost argument is popped first.
    for (std::size_t i = pattern->args().size(); i-- > 0;) todo.emplace_back(&pattern->args()[i], &term->args()[i]);
  }
  return true;
}

}  // namespace tarn::app
