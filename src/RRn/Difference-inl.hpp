// The bodies of RRn/Difference.hpp.
#pragma once

#include "RRn/Difference.hpp"

#include "TA/Subset-inl.hpp"

namespace tarn::rrn {

template <class CmpS, class CmpF, class CmpP, class F, class S, class P>
RRn<F, S, ta::SubsetPair<P>> rrnDifference(const RRn<F, S, P>& r1, const RRn<F, S, ta::StateId>& r2, CmpS cmpS,
                                           CmpF cmpF, CmpP cmpP) {
  return rrnLiftBinary(
      [&](const auto& a, const auto& b) { return ta::differenceTA(a, b, TupleLess<CmpF>{cmpF}, cmpP); }, r1, r2, cmpS,
      cmpF);
}

template <class CmpS, class CmpF, class CmpP, class F, class S, class P>
RRn<F, S, ta::StateId> rrnDifferenceNumbered(const RRn<F, S, P>& r1, const RRn<F, S, ta::StateId>& r2, CmpS cmpS,
                                             CmpF cmpF, CmpP cmpP) {
  return rrnLiftBinary(
      [&](const auto& a, const auto& b) { return ta::differenceTANumbered(a, b, TupleLess<CmpF>{cmpF}, cmpP); }, r1, r2,
      cmpS, cmpF);
}

template <class CmpF, class CmpP, class F, class S, class P>
bool rrnSubset(const RRn<F, S, P>& r1, const RRn<F, S, ta::StateId>& r2, CmpF cmpF, CmpP cmpP) {
  return ta::isSubsetTA(r1.ta, r2.ta, TupleLess<CmpF>{cmpF}, cmpP);
}

}  // namespace tarn::rrn
