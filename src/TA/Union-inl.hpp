// The bodies of TA/Union.hpp.
#pragma once

#include "TA/Union.hpp"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <functional>
#include <utility>
#include <variant>
#include <vector>

#include <boost/container_hash/hash.hpp>

#include "TA/Normalize-inl.hpp"
#include "TA/Renumber-inl.hpp"

namespace tarn::ta {

// The Left and Right tags keep the two state sets apart even where P and Q are the same type, so
// no run mixes transitions of a and b. The lists of a come first.
template <class F, class P, class Q>
TA<F, TaggedState<P, Q>> unionTA(const TA<F, P>& a, const TA<F, Q>& b) {
  using S = TaggedState<P, Q>;
  const auto id = [](const F& f) -> const F& { return f; };
  TA<F, S> out = mapTA(
      id, [](const P& p) { return S::Left(p); }, a);
  TA<F, S> right = mapTA(
      id, [](const Q& q) { return S::Right(q); }, b);
  out.finals.insert(out.finals.end(), std::make_move_iterator(right.finals.begin()),
                    std::make_move_iterator(right.finals.end()));
  out.trans.insert(out.trans.end(), std::make_move_iterator(right.trans.begin()),
                   std::make_move_iterator(right.trans.end()));
  out.eps.insert(out.eps.end(), std::make_move_iterator(right.eps.begin()), std::make_move_iterator(right.eps.end()));
  return out;
}

// States are not renamed: a state that occurs in both is one state of the result, and runs may
// combine transitions of both. Disjoint states are enough for the result to accept just the union
// of the two languages.
template <class F, class Q>
TA<F, Q> appendTA(const TA<F, Q>& a, const TA<F, Q>& b) {
  TA<F, Q> out = a;
  out.finals.insert(out.finals.end(), b.finals.begin(), b.finals.end());
  out.trans.insert(out.trans.end(), b.trans.begin(), b.trans.end());
  out.eps.insert(out.eps.end(), b.eps.begin(), b.eps.end());
  return out;
}

template <class F, class Q>
TA<F, Q> concatTA(const std::vector<TA<F, Q>>& tas) {
  TA<F, Q> out;
  // Summed first so that each list is allocated once. An empty tas gives an automaton without
  // final states.
  std::size_t nf = 0, nt = 0, ne = 0;
  for (const auto& t : tas) {
    nf += t.finals.size();
    nt += t.trans.size();
    ne += t.eps.size();
  }
  out.finals.reserve(nf);
  out.trans.reserve(nt);
  out.eps.reserve(ne);
  for (const auto& t : tas) {
    out.finals.insert(out.finals.end(), t.finals.begin(), t.finals.end());
    out.trans.insert(out.trans.end(), t.trans.begin(), t.trans.end());
    out.eps.insert(out.eps.end(), t.eps.begin(), t.eps.end());
  }
  return out;
}

template <class F>
TA<F, StateId> unionRenumbered(const std::vector<const TA<F, StateId>*>& tas) {
  TA<F, StateId> out;
  std::size_t nf = 0, nt = 0, ne = 0;
  for (const auto* t : tas) {
    nf += t->finals.size();
    nt += t->trans.size();
    ne += t->eps.size();
  }
  out.finals.reserve(nf);
  out.trans.reserve(nt);
  out.eps.reserve(ne);
  StateId offset = 0;
  for (const auto* t : tas) {
    // The pointers must not be null. Renumbering first keeps the numbers dense whatever ids the
    // input used.
    TA<F, StateId> dense = renumberStates(*t);
    StateId count = 0;
    const auto shifted = [&](StateId q) {
      // Tracks one past the highest number seen, before shifting. After an automaton on 0, 1, 2
      // the offset grows by 3, so the next one's 0 becomes 3; one without states leaves the offset
      // unchanged.
      count = std::max(count, q + 1);
      return q + offset;
    };
    for (const StateId q : dense.finals) out.finals.push_back(shifted(q));
    for (auto& tr : dense.trans) {
      for (auto& q : tr.args) q = shifted(q);
      tr.target = shifted(tr.target);
      out.trans.push_back(std::move(tr));
    }
    for (const auto& e : dense.eps) {
      const StateId source = shifted(e.source);
      out.eps.push_back(EpsilonTransition<StateId>{source, shifted(e.target)});
    }
    offset += count;
  }
  return out;
}

template <class F, class Q>
TA<F, Q> normalizedConcatTA(const std::vector<TA<F, Q>>& tas) {
  // Normalises once, over the joined lists, rather than each input by itself.
  return normalizeTA(concatTA(tas));
}

}  // namespace tarn::ta
