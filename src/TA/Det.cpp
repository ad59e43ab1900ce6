/*
 * Tests macro states against state lists and closes them under epsilon transitions, using a
 * successor table that the constructor prepares once and each application only reads.
 */
#include "TA/Det.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "Util/Set.hpp"

namespace tarn::ta {

bool macroMeets(const MacroState& m, const std::vector<StateId>& qs) {
  for (StateId q : qs)
    if (macroContains(m, q)) return true;
  return false;
}

MacroClosure::MacroClosure(const std::vector<EpsilonTransition<StateId>>& eps) {
  if (eps.empty()) return;
  util::Relation<StateId> rel;
  rel.reserve(eps.size());
  for (const auto& e : eps) rel.emplace_back(e.source, e.target);
  closures_.emplace(util::rtranclSuccessors(std::move(rel)));
  // Build the table now, so that applying the closure never mutates it.
  (void)closures_->find(eps.front().source);
}

MacroState MacroClosure::operator()(MacroState hits) const {
  util::sortUnique(hits);
  if (!closures_) return hits;
  MacroState out;
  bool grew = false;
  for (StateId x : hits) {
    if (const std::vector<StateId>* up = closures_->find(x)) {
      out.insert(out.end(), up->begin(), up->end());
      grew = true;
    } else {
      out.push_back(x);
    }
  }
  // If nothing was looked up successfully, hits is already the sorted answer. Otherwise the
  // appended closures may interleave or overlap: with 1->3, hits {1,2} gives 1, 3, 2 before
  // sorting.
  if (!grew) return hits;
  util::sortUnique(out);
  return out;
}

}  // namespace tarn::ta
