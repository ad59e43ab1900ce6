// Regular relations: n-ary relations on ground terms, recognised by one tree
// automaton that reads the terms of a tuple laid over each other. Every node of
// that overlay carries a TupleSymbol with one optional symbol per track; an
// absent entry pads a track whose term has no node at the position.
//
// RRn<F, S, Q> follows SortedSignature<F, S> and TA<.., Q> in the order of its
// type parameters: symbols, sorts, states.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "TA/Type.hpp"
#include "Util/Order.hpp"
#include "Util/Signature.hpp"

namespace tarn::rrn {

// One optional symbol per track; the empty list is the symbol of arity 0.
// Most relations have one or two tracks, which fit without an allocation.
template <class F>
using TupleSymbol = boost::container::small_vector<std::optional<F>, 2>;

// The order on tuple symbols derived from an order on symbols: entry by entry
// from entry 0, an absent entry before every present one, a proper prefix first.
// With the natural order on F it agrees with the natural order of TupleSymbol.
template <class CmpF = std::less<>>
struct TupleLess {
  [[no_unique_address]] CmpF cmp{};
  template <class F>
  std::weak_ordering compare(const TupleSymbol<F>& a, const TupleSymbol<F>& b) const {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
      const auto& x = a[i];
      const auto& y = b[i];
      if (!x) {
        if (y) return std::weak_ordering::less;
        continue;
      }
      if (!y) return std::weak_ordering::greater;
      if (auto c = ::tarn::util::compareUnder(cmp, *x, *y); c != 0) return c;
    }
    return a.size() <=> b.size();
  }
  template <class F>
  bool operator()(const TupleSymbol<F>& a, const TupleSymbol<F>& b) const {
    return compare(a, b) < 0;
  }
};

// Equality of two optional symbols under the equality an order implies.
template <class CmpF, class F>
bool sameEntry(const CmpF& cmp, const std::optional<F>& x, const std::optional<F>& y) {
  if (!x || !y) return !x && !y;
  return ::tarn::util::equalUnder(cmp, *x, *y);
}

template <class F, class S, class Q>
struct RRn {
  using Symbol = F;
  using Sort = S;
  using State = Q;
  using Automaton = ::tarn::ta::TA<TupleSymbol<F>, Q>;

  std::int64_t arity = 0;
  ::tarn::util::SortedSignature<F, S> signature;
  Automaton ta;

  friend bool operator==(const RRn&, const RRn&) = default;
};

// Renames sorts with h, symbols with g (present entries only) and states with k;
// nothing is merged, sorted or removed.
template <class F, class S, class Q, class H, class G, class K>
auto mapRRn(H&& h, G&& g, K&& k, const RRn<F, S, Q>& r) {
  using S2 = std::decay_t<decltype(h(std::declval<const S&>()))>;
  using F2 = std::decay_t<decltype(g(std::declval<const F&>()))>;
  using Q2 = std::decay_t<decltype(k(std::declval<const Q&>()))>;
  RRn<F2, S2, Q2> out;
  out.arity = r.arity;
  out.signature.reserve(r.signature.size());
  for (const auto& d : r.signature) {
    std::vector<S2> args;
    args.reserve(d.argSorts.size());
    for (const auto& s : d.argSorts) args.push_back(h(s));
    out.signature.push_back(::tarn::util::SymbolDecl<F2, S2>{g(d.symbol), std::move(args), h(d.resultSort)});
  }
  auto mapSym = [&g](const TupleSymbol<F>& t) {
    TupleSymbol<F2> u;
    u.reserve(t.size());
    for (const auto& e : t) u.push_back(e ? std::optional<F2>(g(*e)) : std::nullopt);
    return u;
  };
  out.ta = ::tarn::ta::mapTA(mapSym, k, r.ta);
  return out;
}

// Text forms. showF and showS take (value, precedence); showQ takes a state.
// Absent and present entries are written "Nothing" and "Just " followed by the
// symbol at precedence 11.
template <class F, class ShowF>
std::string showTupleSymbol(const ShowF& showF, const TupleSymbol<F>& t) {
  std::string out = "[";
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (i) out += ',';
    if (t[i]) {
      out += "Just ";
      out += showF(*t[i], 11);
    } else {
      out += "Nothing";
    }
  }
  out += ']';
  return out;
}

template <class F, class S, class Q, class ShowF, class ShowS, class ShowQ>
std::string showRRn(const ShowF& showF, const ShowS& showS, const ShowQ& showQ, const RRn<F, S, Q>& r,
                    int prec = 0) {
  std::string out;
  if (prec >= 11) out += '(';
  out += "RRn {arity = ";
  out += std::to_string(r.arity);
  out += ", signature = [";
  for (std::size_t i = 0; i < r.signature.size(); ++i) {
    const auto& d = r.signature[i];
    if (i) out += ',';
    out += '(';
    out += showF(d.symbol, 0);
    out += ",[";
    for (std::size_t j = 0; j < d.argSorts.size(); ++j) {
      if (j) out += ',';
      out += showS(d.argSorts[j], 0);
    }
    out += "],";
    out += showS(d.resultSort, 0);
    out += ')';
  }
  out += "], ta = ";
  auto sym = [&showF](const TupleSymbol<F>& t) { return showTupleSymbol(showF, t); };
  out += ::tarn::ta::showTA(sym, showQ, r.ta);
  out += '}';
  if (prec >= 11) out += ')';
  return out;
}

template <class F, class S, class Q, class ShowF, class ShowS, class ShowQ>
std::string showRRnList(const ShowF& showF, const ShowS& showS, const ShowQ& showQ,
                        const std::vector<RRn<F, S, Q>>& rs) {
  std::string out = "[";
  for (std::size_t i = 0; i < rs.size(); ++i) {
    if (i) out += ',';
    out += showRRn(showF, showS, showQ, rs[i], 0);
  }
  out += ']';
  return out;
}

}  // namespace tarn::rrn
