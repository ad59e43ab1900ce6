// Putting automata side by side.
//
//   TaggedState<P, Q>: Left(p) or Right(q); every Left before every Right,
//                      same tags by their contents (so renumbering gives the
//                      first operand the lower numbers)
//   unionTA(a, b)         disjoint union over TaggedState: a's lists tagged
//                         Left, followed by b's tagged Right
//   appendTA(a, b)        field-wise concatenation over one state type
//                         (equal names become one state)
//   concatTA(tas)         appendTA over a list, in list order
//   normalizedConcatTA(tas)   canonical form of concatTA
//   unionRenumbered(tas)  disjoint union of many automata over StateId, renumbered
// Nothing is sorted or deduplicated except by normalizedConcatTA.
#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <utility>
#include <variant>
#include <vector>

#include <boost/container_hash/hash.hpp>

#include "TA/Normalize.hpp"
#include "TA/Renumber.hpp"
#include "TA/Type.hpp"
#include "Util/Order.hpp"

namespace tarn::ta {

template <class P, class Q>
class TaggedState {
 public:
  static TaggedState Left(P p) { return TaggedState(std::in_place_index<0>, std::move(p)); }
  static TaggedState Right(Q q) { return TaggedState(std::in_place_index<1>, std::move(q)); }

  bool isLeft() const { return v_.index() == 0; }
  bool isRight() const { return v_.index() == 1; }
  // Only meaningful for the matching tag.
  const P& left() const { return std::get<0>(v_); }
  const Q& right() const { return std::get<1>(v_); }

  friend bool operator==(const TaggedState&, const TaggedState&) = default;
  friend std::weak_ordering operator<=>(const TaggedState& a, const TaggedState& b) {
    if (a.v_.index() != b.v_.index()) return a.v_.index() <=> b.v_.index();
    if (a.isLeft()) return util::weakCompare(a.left(), b.left());
    return util::weakCompare(a.right(), b.right());
  }
  friend std::size_t hash_value(const TaggedState& s) {
    std::size_t seed = s.v_.index();
    if (s.isLeft())
      boost::hash_combine(seed, s.left());
    else
      boost::hash_combine(seed, s.right());
    return seed;
  }

 private:
  template <std::size_t I, class T>
  TaggedState(std::in_place_index_t<I> i, T&& x) : v_(i, std::forward<T>(x)) {}
  std::variant<P, Q> v_;
};

template <class F, class P, class Q>
TA<F, TaggedState<P, Q>> unionTA(const TA<F, P>& a, const TA<F, Q>& b);

template <class F, class Q>
TA<F, Q> appendTA(const TA<F, Q>& a, const TA<F, Q>& b);

template <class F, class Q>
TA<F, Q> concatTA(const std::vector<TA<F, Q>>& tas);

// The disjoint union of the automata, each one's distinct states numbered in
// ascending order after all those of the automata before it, the lists
// concatenated in operand order. For two or more operands this is what
// folding unionTA from the left and renumbering after
// every step gives, at a cost linear in the total size instead of the square.
template <class F>
TA<F, StateId> unionRenumbered(const std::vector<const TA<F, StateId>*>& tas);

template <class F, class Q>
TA<F, Q> normalizedConcatTA(const std::vector<TA<F, Q>>& tas);

}  // namespace tarn::ta
