// The bodies of TA/Collapse.hpp.
#pragma once

#include "TA/Collapse.hpp"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "TA/Normalize-inl.hpp"

namespace tarn::ta {

template <class F>
TA<F, StateId> collapseEpsilonClasses(TA<F, StateId> ta) {
  if (ta.eps.empty()) return ta;
  const std::vector<StateId> all = states(ta);
  // Must come before the table is built: classes are looked up by casting a state to an index, and
  // a negative state would become a huge one.
  for (StateId q : all)
    if (q < 0) util::fatal("collapseEpsilonCycles: negative state " + std::to_string(q));
  const std::vector<StateId> cls = epsilonClasses(maxStateId(all, -1), ta.eps);
  const auto classOf = [&](StateId q) { return cls[static_cast<std::size_t>(q)]; };
  return mapTA([](const F& f) -> const F& { return f; }, classOf, ta);
}

template <class F>
TA<F, StateId> collapseEpsilonCycles(TA<F, StateId> ta) {
  // Tested here as well, since normalizeTA would otherwise run on an automaton that has to come
  // back untouched.
  if (ta.eps.empty()) return ta;
  return normalizeTA(collapseEpsilonClasses(std::move(ta)));
}

}  // namespace tarn::ta
