// The bodies of RRn/Difference.hpp.
#pragma once

#include "RRn/Difference.hpp"

#include "TA/Subset-inl.hpp"

namespace tarn::rrn {

template <class F, class S, class P>
RRn<F, S, ta::SubsetPair<P>> rrnDifference(const RRn<F, S, P>& r1, const RRn<F, S, ta::StateId>& r2) {
  return rrnLiftBinary([&](const auto& a, const auto& b) { return ta::differenceTA(a, b); }, r1, r2);
}

// The first operand may be over any state type P, but the result is over StateId, so it can itself
// serve as the second operand of a later difference or inclusion, which the SubsetPair states of
// rrnDifference cannot.
template <class F, class S, class P>
RRn<F, S, ta::StateId> rrnDifferenceNumbered(const RRn<F, S, P>& r1, const RRn<F, S, ta::StateId>& r2) {
  return rrnLiftBinary([&](const auto& a, const auto& b) { return ta::differenceTANumbered(a, b); }, r1, r2);
}

template <class F, class S, class P>
bool rrnSubset(const RRn<F, S, P>& r1, const RRn<F, S, ta::StateId>& r2) {
  return ta::isSubsetTA(r1.ta, r2.ta);
}

}  // namespace tarn::rrn
