// The bodies of TA/Normalize.hpp.
#pragma once

#include "TA/Normalize.hpp"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace tarn::ta {

template <class CmpF, class CmpQ, class F, class Q>
TA<F, Q> normalizeTA(TA<F, Q> ta, CmpF cmpF, CmpQ cmpQ) {
  util::sortUnique(ta.finals, cmpQ);
  util::sortUnique(ta.trans, TransitionLess<CmpF, CmpQ>{cmpF, cmpQ});
  util::sortUnique(ta.eps, EpsilonLess<CmpQ>{cmpQ});
  return ta;
}

}  // namespace tarn::ta
