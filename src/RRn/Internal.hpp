// The padded pair product: one automaton that reads two terms side by side
// over their overlay, the left term with the first automaton and the right term
// with the second. Where one term has no node its side is padding: an absent
// symbol and an absent state. No pair is absent on both sides but the root
// state that usablePairProduct may add.
//
// These pairs of optional values are a different thing from the plain pairs of
// the ordinary product (ta::PairState), hence the longer names.
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <boost/container_hash/hash.hpp>

#include "TA/Type.hpp"
#include "Util/Order.hpp"
#include "Util/Set.hpp"

namespace tarn::rrn {

template <class F, class G>
struct PaddedPairSymbol {
  std::optional<F> left;
  std::optional<G> right;

  friend bool operator==(const PaddedPairSymbol&, const PaddedPairSymbol&) = default;
  friend auto operator<=>(const PaddedPairSymbol&, const PaddedPairSymbol&) = default;
  friend std::size_t hash_value(const PaddedPairSymbol& s) {
    std::size_t h = boost::hash<std::optional<F>>{}(s.left);
    boost::hash_combine(h, s.right);
    return h;
  }
};

// Ordered by the left side, then the right; absent before present.
template <class P, class Q>
struct PaddedPairState {
  std::optional<P> left;
  std::optional<Q> right;

  friend bool operator==(const PaddedPairState&, const PaddedPairState&) = default;
  friend auto operator<=>(const PaddedPairState&, const PaddedPairState&) = default;
  friend std::size_t hash_value(const PaddedPairState& s) {
    std::size_t h = boost::hash<std::optional<P>>{}(s.left);
    boost::hash_combine(h, s.right);
    return h;
  }
};

template <class P, class Q>
PaddedPairState<P, Q> leftOnly(const P& x) {
  return {x, std::nullopt};
}

template <class P, class Q>
PaddedPairState<P, Q> rightOnly(const Q& y) {
  return {std::nullopt, y};
}

// Pairs position by position, padding the shorter list with absent entries.
template <class XS, class YS, class P = typename XS::value_type, class Q = typename YS::value_type>
std::vector<PaddedPairState<P, Q>> zipPadded(const XS& xs, const YS& ys);

// Every transition of a is combined with every transition of b, whatever
// their symbols; no final states are chosen (each caller sets its own).
template <class F, class G, class P, class Q>
ta::TA<PaddedPairSymbol<F, G>, PaddedPairState<P, Q>> pairProduct(const ta::TA<F, P>& a, const ta::TA<G, Q>& b);

// The part of pairProduct(a, b) that an accepting run from the start pairs
// can use, built top-down from them: a pair state is built only where both
// its present sides are productive, which in a product that combines every
// transition of a with every one of b is exactly where the pair state is
// productive. Without
// a root state it is trimTA of pairProduct(a, b) with the start pairs as
// finals (the same transitions and finals, in another order; the start
// pairs that are not productive dropped), at the cost of what it keeps.
//
// With a root state (the pair absent on both sides, which the product never
// has), the start pairs' transitions and epsilon transitions go into the
// root instead, each once, and the root is the one final: the same language,
// and where many start pairs read the same pairs of terms (a transducer's
// closure reaches one pair of terms through many interface states) each is
// read once. A start pair is then built only where a transition or an
// epsilon transition uses it, and the root only where a start pair is
// productive.
template <class F, class G, class P, class Q>
ta::TA<PaddedPairSymbol<F, G>, PaddedPairState<P, Q>> usablePairProduct(const ta::TA<F, P>& a, const ta::TA<G, Q>& b,
                                                                        const std::vector<std::pair<P, Q>>& start,
                                                                        bool root);

}  // namespace tarn::rrn
