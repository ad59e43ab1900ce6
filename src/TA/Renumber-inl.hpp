// The bodies of TA/Renumber.hpp.
#pragma once

#include "TA/Renumber.hpp"

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <functional>
#include <numeric>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <boost/container_hash/hash.hpp>
#include <boost/unordered/unordered_flat_map.hpp>

namespace tarn::ta {

namespace renumber_detail {
using boost::hash_value;
template <class Q>
concept HasHashValue = requires(const Q& a, const Q& b) {
  hash_value(a);
  { a == b } -> std::convertible_to<bool>;
};

// Whether boost::hash<Q> compiles: a declared hash_value of a template may
// still fail for its arguments, so those are checked too (the standard
// containers by their element types only).
template <class Q>
struct Hashed : std::bool_constant<HasHashValue<Q>> {};
template <template <class...> class T, class... A>
struct Hashed<T<A...>> : std::bool_constant<HasHashValue<T<A...>> && (Hashed<A>::value && ...)> {};
template <class T, class A>
struct Hashed<std::vector<T, A>> : Hashed<T> {};
template <class T>
struct Hashed<std::optional<T>> : Hashed<T> {};
template <class A, class B>
struct Hashed<std::pair<A, B>> : std::bool_constant<Hashed<A>::value && Hashed<B>::value> {};
template <class... A>
struct Hashed<std::variant<A...>> : std::bool_constant<(Hashed<A>::value && ...)> {};
template <class C, class T, class A>
struct Hashed<std::basic_string<C, T, A>> : std::true_type {};
}  // namespace renumber_detail

template <class F, class Q>
TA<F, StateId> renumberStates(const TA<F, Q>& ta) {
  if constexpr (!renumber_detail::Hashed<Q>::value) {
    // The numbering is the sorted array of distinct states, searched by bisection.
    const std::vector<Q> numbering = util::nubSorted(states(ta));
    const auto number = [&](const Q& q) -> StateId {
      return std::lower_bound(numbering.begin(), numbering.end(), q) - numbering.begin();
    };
    return mapTA([](const F& f) -> const F& { return f; }, number, ta);
  } else {
    // Most occurrences repeat a state: the distinct states are found by hashing
    // (states are compared by reference, never copied) and only they are
    // sorted. Each occurrence keeps the slot of its state, in the order in which
    // the output is written.
    struct ByValue {
      std::size_t operator()(const Q* q) const { return boost::hash<Q>{}(*q); }
      bool operator()(const Q* a, const Q* b) const { return *a == *b; }
    };
    boost::unordered_flat_map<const Q*, std::size_t, ByValue, ByValue> slotOf;
    std::vector<const Q*> distinct;
    std::vector<std::size_t> slots;
    std::size_t n = ta.finals.size() + 2 * ta.eps.size();
    for (const auto& t : ta.trans) n += 1 + t.args.size();
    slots.reserve(n);
    const auto see = [&](const Q& q) {
      const auto [it, fresh] = slotOf.try_emplace(&q, distinct.size());
      if (fresh) distinct.push_back(&q);
      slots.push_back(it->second);
    };
    for (const Q& q : ta.finals) see(q);
    for (const auto& t : ta.trans) {
      for (const Q& q : t.args) see(q);
      see(t.target);
    }
    for (const auto& e : ta.eps) {
      see(e.source);
      see(e.target);
    }

    // States equivalent under the order share a number.
    std::vector<std::size_t> order(distinct.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return *distinct[a] < *distinct[b]; });
    std::vector<StateId> number(distinct.size());
    StateId next = -1;
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (i == 0 || *distinct[order[i - 1]] < *distinct[order[i]]) ++next;
      number[order[i]] = next;
    }

    TA<F, StateId> out;
    std::size_t pos = 0;
    const auto take = [&]() { return number[slots[pos++]]; };
    out.finals.reserve(ta.finals.size());
    for (std::size_t i = 0; i < ta.finals.size(); ++i) out.finals.push_back(take());
    out.trans.reserve(ta.trans.size());
    for (const auto& t : ta.trans) {
      std::vector<StateId> args;
      args.reserve(t.args.size());
      for (std::size_t i = 0; i < t.args.size(); ++i) args.push_back(take());
      const StateId target = take();
      out.trans.push_back(Transition<F, StateId>{t.symbol, std::move(args), target});
    }
    out.eps.reserve(ta.eps.size());
    for (std::size_t i = 0; i < ta.eps.size(); ++i) {
      const StateId source = take();
      out.eps.push_back(EpsilonTransition<StateId>{source, take()});
    }
    return out;
  }
}

}  // namespace tarn::ta
