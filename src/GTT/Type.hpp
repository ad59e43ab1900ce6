// Ground tree transducers: a left and a right tree automaton over one state
// type. A state that both sides mention is an interface state; two terms form
// a root pair when the left side accepts the first and the right side the
// second in one common interface state. No invariant is enforced.
//
//   GTT<F, Q>{leftTA, rightTA}
//   appendGTT(g1, g2)          side by side, list by list, g1 first; equal
//                              state values stay one state
//   mapGTT(h, g, gtt)          both sides through ta::mapTA
//   interfaceStates(gtt)  states mentioned on both sides (ascending)
//   statesGTT(gtt)        states mentioned on either side (ascending)
//   showGTT(showF, showQ, prec, gtt, following)   text form, in parentheses
//                              at precedence 11 or more
//   showGTTList(showF, showQ, gtts)
#pragma once

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "TA/Type.hpp"
#include "Util/Set.hpp"

namespace tarn::gtt {

template <class F, class Q>
struct GTT {
  using Symbol = F;
  using State = Q;

  ta::TA<F, Q> leftTA;
  ta::TA<F, Q> rightTA;
};

namespace detail {

template <class T>
void appendList(std::vector<T>& out, const std::vector<T>& xs) {
  out.insert(out.end(), xs.begin(), xs.end());
}

template <class F, class Q>
ta::TA<F, Q> appendSide(const ta::TA<F, Q>& a, const ta::TA<F, Q>& b) {
  ta::TA<F, Q> out;
  out.finals.reserve(a.finals.size() + b.finals.size());
  appendList(out.finals, a.finals);
  appendList(out.finals, b.finals);
  out.trans.reserve(a.trans.size() + b.trans.size());
  appendList(out.trans, a.trans);
  appendList(out.trans, b.trans);
  out.eps.reserve(a.eps.size() + b.eps.size());
  appendList(out.eps, a.eps);
  appendList(out.eps, b.eps);
  return out;
}

}  // namespace detail

template <class F, class Q>
GTT<F, Q> appendGTT(const GTT<F, Q>& g1, const GTT<F, Q>& g2) {
  return {detail::appendSide(g1.leftTA, g2.leftTA), detail::appendSide(g1.rightTA, g2.rightTA)};
}

template <class F, class Q, class H, class G>
auto mapGTT(H&& h, G&& g, const GTT<F, Q>& gtt) {
  auto l = ta::mapTA(h, g, gtt.leftTA);
  auto r = ta::mapTA(h, g, gtt.rightTA);
  using Out = GTT<typename decltype(l)::Symbol, typename decltype(l)::State>;
  return Out{std::move(l), std::move(r)};
}

template <class F, class Q>
util::OrderedSet<Q> interfaceStates(const GTT<F, Q>& gtt) {
  const auto l = ta::stateSet(gtt.leftTA);
  const auto r = ta::stateSet(gtt.rightTA);
  std::vector<Q> both;
  std::set_intersection(l.begin(), l.end(), r.begin(), r.end(), std::back_inserter(both));
  return util::OrderedSet<Q>(boost::container::ordered_unique_range, both.begin(), both.end());
}

template <class F, class Q>
util::OrderedSet<Q> statesGTT(const GTT<F, Q>& gtt) {
  auto xs = ta::states(gtt.leftTA);
  detail::appendList(xs, ta::states(gtt.rightTA));
  return util::OrderedSet<Q>(xs.begin(), xs.end());
}

template <class F, class Q, class ShowF, class ShowQ>
std::string showGTT(ShowF&& showF, ShowQ&& showQ, int prec, const GTT<F, Q>& gtt, std::string_view following = {}) {
  std::string body = "GTT {leftTA = ";
  body += ta::showTA(showF, showQ, gtt.leftTA);
  body += ", rightTA = ";
  body += ta::showTA(showF, showQ, gtt.rightTA);
  body += '}';
  if (prec >= 11) body = "(" + body + ")";
  body += following;
  return body;
}

template <class F, class Q, class ShowF, class ShowQ>
std::string showGTTList(ShowF&& showF, ShowQ&& showQ, const std::vector<GTT<F, Q>>& gtts) {
  std::string out = "[";
  for (std::size_t i = 0; i < gtts.size(); ++i) {
    if (i) out += ',';
    out += showGTT(showF, showQ, 0, gtts[i]);
  }
  out += ']';
  return out;
}

}  // namespace tarn::gtt
