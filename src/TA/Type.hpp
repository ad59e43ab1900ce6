// Bottom-up tree automata with epsilon transitions, generic in the symbol type
// F and the state type Q, held as three plain lists (no invariant enforced:
// duplicates and any order allowed).
//
//   TA<F, Q>{finals, trans, eps}
//   Transition<F, Q>{symbol, args, target}       natural order: symbol, then
//                                                args (a proper prefix first),
//                                                then target
//   EpsilonTransition<Q>{source, target}         order: source, then target
//   TransitionLess<CmpF, CmpQ>, EpsilonLess<CmpQ>  the same orders under given
//                                                element orders
//   emptyTA<F, Q>()
//   states(ta)        finals; per transition target then args; per epsilon
//                     source then target (every occurrence)
//   sourceStates(ta)  transition args, then epsilon sources
//   targetStates(ta)  transition targets, then epsilon targets
//   stateSet<CmpQ>(ta), sourceStateSet<CmpQ>(ta)   as util::OrderedSet
//   mapTA(h, g, ta)   symbols through h, states through g, lists kept as they are
//   showTA(showF, showQ, ta)
//
// StateId (a signed 64-bit integer) is the state type of every automaton that
// the compilers keep; renumberStates (TA/Renumber.hpp) produces it.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Util/Order.hpp"
#include "Util/Set.hpp"

namespace tarn::ta {

using StateId = std::int64_t;

template <class F, class Q>
struct Transition {
  F symbol;
  std::vector<Q> args;
  Q target;

  friend bool operator==(const Transition&, const Transition&) = default;
  friend std::weak_ordering operator<=>(const Transition& a, const Transition& b) {
    if (auto c = util::weakCompare(a.symbol, b.symbol); c != 0) return c;
    if (auto c = util::weakCompareLists(a.args, b.args); c != 0) return c;
    return util::weakCompare(a.target, b.target);
  }
  friend std::size_t hash_value(const Transition& t) {
    std::size_t seed = boost::hash<F>{}(t.symbol);
    boost::hash_combine(seed, t.args);
    boost::hash_combine(seed, t.target);
    return seed;
  }
};

template <class Q>
struct EpsilonTransition {
  Q source;
  Q target;

  friend bool operator==(const EpsilonTransition&, const EpsilonTransition&) = default;
  friend std::weak_ordering operator<=>(const EpsilonTransition& a, const EpsilonTransition& b) {
    if (auto c = util::weakCompare(a.source, b.source); c != 0) return c;
    return util::weakCompare(a.target, b.target);
  }
  friend std::size_t hash_value(const EpsilonTransition& e) {
    std::size_t seed = boost::hash<Q>{}(e.source);
    boost::hash_combine(seed, e.target);
    return seed;
  }
};

template <class F, class Q>
struct TA {
  using Symbol = F;
  using State = Q;

  std::vector<Q> finals;
  std::vector<Transition<F, Q>> trans;
  std::vector<EpsilonTransition<Q>> eps;
};

// The structural order of transitions under given symbol and state orders.
template <class CmpF = std::less<>, class CmpQ = std::less<>>
struct TransitionLess {
  [[no_unique_address]] CmpF cmpF{};
  [[no_unique_address]] CmpQ cmpQ{};
  template <class F, class Q>
  std::weak_ordering compare(const Transition<F, Q>& a, const Transition<F, Q>& b) const {
    if (auto c = util::compareUnder(cmpF, a.symbol, b.symbol); c != 0) return c;
    if (auto c = util::ListLess<CmpQ>{cmpQ}.compare(a.args, b.args); c != 0) return c;
    return util::compareUnder(cmpQ, a.target, b.target);
  }
  template <class F, class Q>
  bool operator()(const Transition<F, Q>& a, const Transition<F, Q>& b) const {
    return compare(a, b) < 0;
  }
};

template <class CmpQ = std::less<>>
struct EpsilonLess {
  [[no_unique_address]] CmpQ cmpQ{};
  template <class Q>
  std::weak_ordering compare(const EpsilonTransition<Q>& a, const EpsilonTransition<Q>& b) const {
    if (auto c = util::compareUnder(cmpQ, a.source, b.source); c != 0) return c;
    return util::compareUnder(cmpQ, a.target, b.target);
  }
  template <class Q>
  bool operator()(const EpsilonTransition<Q>& a, const EpsilonTransition<Q>& b) const {
    return compare(a, b) < 0;
  }
};

template <class F, class Q>
TA<F, Q> emptyTA() {
  return {};
}

template <class F, class Q>
std::vector<Q> states(const TA<F, Q>& ta) {
  std::size_t n = ta.finals.size() + 2 * ta.eps.size();
  for (const auto& t : ta.trans) n += 1 + t.args.size();
  std::vector<Q> out;
  out.reserve(n);
  out.insert(out.end(), ta.finals.begin(), ta.finals.end());
  for (const auto& t : ta.trans) {
    out.push_back(t.target);
    out.insert(out.end(), t.args.begin(), t.args.end());
  }
  for (const auto& e : ta.eps) {
    out.push_back(e.source);
    out.push_back(e.target);
  }
  return out;
}

template <class F, class Q>
std::vector<Q> sourceStates(const TA<F, Q>& ta) {
  std::vector<Q> out;
  for (const auto& t : ta.trans) out.insert(out.end(), t.args.begin(), t.args.end());
  for (const auto& e : ta.eps) out.push_back(e.source);
  return out;
}

template <class F, class Q>
std::vector<Q> targetStates(const TA<F, Q>& ta) {
  std::vector<Q> out;
  out.reserve(ta.trans.size() + ta.eps.size());
  for (const auto& t : ta.trans) out.push_back(t.target);
  for (const auto& e : ta.eps) out.push_back(e.target);
  return out;
}

template <class CmpQ = std::less<>, class F, class Q>
util::OrderedSet<Q, CmpQ> stateSet(const TA<F, Q>& ta, CmpQ cmp = {}) {
  auto xs = states(ta);
  return util::OrderedSet<Q, CmpQ>(xs.begin(), xs.end(), cmp);
}

template <class CmpQ = std::less<>, class F, class Q>
util::OrderedSet<Q, CmpQ> sourceStateSet(const TA<F, Q>& ta, CmpQ cmp = {}) {
  auto xs = sourceStates(ta);
  return util::OrderedSet<Q, CmpQ>(xs.begin(), xs.end(), cmp);
}

// Applies h to every symbol and g to every state occurrence separately;
// nothing is merged, so equal images stay repeated.
template <class F, class Q, class H, class G>
auto mapTA(H&& h, G&& g, const TA<F, Q>& ta)
    -> TA<std::decay_t<std::invoke_result_t<H&, const F&>>,
          std::decay_t<std::invoke_result_t<G&, const Q&>>> {
  using F2 = std::decay_t<std::invoke_result_t<H&, const F&>>;
  using Q2 = std::decay_t<std::invoke_result_t<G&, const Q&>>;
  TA<F2, Q2> out;
  out.finals.reserve(ta.finals.size());
  for (const auto& q : ta.finals) out.finals.push_back(g(q));
  out.trans.reserve(ta.trans.size());
  for (const auto& t : ta.trans) {
    std::vector<Q2> args;
    args.reserve(t.args.size());
    for (const auto& q : t.args) args.push_back(g(q));
    out.trans.push_back(Transition<F2, Q2>{h(t.symbol), std::move(args), g(t.target)});
  }
  out.eps.reserve(ta.eps.size());
  for (const auto& e : ta.eps) out.eps.push_back(EpsilonTransition<Q2>{g(e.source), g(e.target)});
  return out;
}

namespace detail {
template <class ShowQ, class Q>
void appendStateList(std::string& out, ShowQ& showQ, const std::vector<Q>& qs) {
  out += '[';
  for (std::size_t i = 0; i < qs.size(); ++i) {
    if (i) out += ',';
    out += showQ(qs[i]);
  }
  out += ']';
}
}  // namespace detail

// "TA {finals = [..], trans/eps =", one line per transition ("  f[q1,q2] -> q")
// and per epsilon transition ("  p -> q"), then "}" without a line break.
template <class F, class Q, class ShowF, class ShowQ>
std::string showTA(ShowF&& showF, ShowQ&& showQ, const TA<F, Q>& ta) {
  std::string out = "TA {finals = ";
  detail::appendStateList(out, showQ, ta.finals);
  out += ", trans/eps =\n";
  for (const auto& t : ta.trans) {
    out += "  ";
    out += showF(t.symbol);
    detail::appendStateList(out, showQ, t.args);
    out += " -> ";
    out += showQ(t.target);
    out += '\n';
  }
  for (const auto& e : ta.eps) {
    out += "  ";
    out += showQ(e.source);
    out += " -> ";
    out += showQ(e.target);
    out += '\n';
  }
  out += '}';
  return out;
}

}  // namespace tarn::ta
