// The product of two automata restricted to the pairs that some ground term
// reaches: exactly
//
//   restrictStates(productTA(a, b), productiveStates(productTA(a, b)))
//
// (the same lists in the same order), found without listing the pairs that
// no term reaches. Two automata with a few hundred transitions each can have
// millions of product transitions of which a few thousand are productive.
//
//   productiveProductTA(a, b)         -> TA<F, PairState<StateId, StateId>>
//
// With epsilon transitions on either side the product is built whole and
// then restricted.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "TA/Product.hpp"
#include "TA/Reachability.hpp"
#include "TA/Type.hpp"
#include "Util/Order.hpp"

namespace tarn::ta {

template <class F>
TA<F, PairState<StateId, StateId>> productiveProductTA(const TA<F, StateId>& a, const TA<F, StateId>& b);

}  // namespace tarn::ta
