// The binary relation of the root pairs of a ground tree transducer: (s, t)
// with one state reached by the left side on s and by the right side on t.
// Track 0 carries s, track 1 carries t.
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "GTT/Type.hpp"
#include "RRn/Internal.hpp"
#include "RRn/Type.hpp"
#include "Util/DecisionSymbol.hpp"

namespace tarn::rrn {

template <class CmpQ = std::less<>, class F, class S, class Q>
RRn<F, S, PaddedPairState<Q, Q>> gttToRR2(const util::SortedSignature<F, S>& signature, const gtt::GTT<F, Q>& g,
                                          CmpQ cmpQ = {});

// Built once, in the library (RRn/Instances.cpp).
extern template RRn<util::DecisionSymbol, util::UnitSort, PaddedPairState<ta::StateId, ta::StateId>> gttToRR2(
    const util::SortedSignature<util::DecisionSymbol, util::UnitSort>&,
    const gtt::GTT<util::DecisionSymbol, ta::StateId>&, std::less<>);

}  // namespace tarn::rrn
