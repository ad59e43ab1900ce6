// The bodies of TA/Normalize.hpp.
#pragma once

#include "TA/Normalize.hpp"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace tarn::ta {

template <class F, class Q>
TA<F, Q> normalizeTA(TA<F, Q> ta) {
  util::sortUnique(ta.finals);
  util::sortUnique(ta.trans);
  util::sortUnique(ta.eps);
  return ta;
}

}  // namespace tarn::ta
