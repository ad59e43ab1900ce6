// The bodies of RRn/Project.hpp.
#pragma once

#include "RRn/Project.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/container/flat_map.hpp>
#include <boost/container_hash/hash.hpp>

#include "TA/Reachability-inl.hpp"
#include "TA/Union-inl.hpp"

namespace tarn::rrn {

namespace detail {
// "([i0,i1,...],n)", the form in which the track operations report bad lists.
inline std::string showIndexPair(const std::vector<std::int64_t>& xs, std::int64_t n) {
  std::string out = "([";
  for (std::size_t i = 0; i < xs.size(); ++i) {
    if (i) out += ",";
    out += std::to_string(xs[i]);
  }
  return out + "]," + std::to_string(n) + ")";
}
}  // namespace detail

// Sends input track i to result track indices[i] by rewriting each symbol; states, finals and
// epsilon transitions stay as they are. Tracks sent to the same place must agree, or the
// transition is dropped. With indices {1,0,1}, the symbol (f,g,f) becomes (g,f), while (f,g,h)
// disappears because tracks 0 and 2 differ.
template <class F, class S, class Q>
RRn<F, S, Q> subst(const std::vector<std::int64_t>& indices, const RRn<F, S, Q>& r) {
  if (static_cast<std::int64_t>(indices.size()) != r.arity)
    util::fatal("RRn.subst: length/arity mismatch " + detail::showIndexPair(indices, r.arity));
  // An empty list leaves k at 0, which gives a relation of arity 0.
  std::int64_t k = 0;
  for (auto i : indices) k = std::max(k, i + 1);
  {
    // The distinct entries must be exactly 0..k-1; with more result tracks
    // than entries some track is missed (and no table that large is built).
    bool ok = k <= static_cast<std::int64_t>(indices.size());
    std::vector<bool> hit(ok ? static_cast<std::size_t>(k) : 0, false);
    for (auto i : indices) {
      // No entry exceeds k-1, so only negative ones could index outside hit; once ok is false, hit
      // may be empty and is not touched. {0,0,2} gets this far with k = 3 and fails because hit[1]
      // stays false.
      if (i < 0 || !ok)
        ok = false;
      else
        hit[static_cast<std::size_t>(i)] = true;
    }
    for (bool h : hit) ok = ok && h;
    if (!ok) util::fatal("RRn.subst: index range not [0..ari-1]" + detail::showIndexPair(indices, k));
  }
  // Result track -> the last input track sent to it.
  std::vector<std::size_t> source(static_cast<std::size_t>(k));
  for (std::size_t i = 0; i < indices.size(); ++i) source[static_cast<std::size_t>(indices[i])] = i;

  RRn<F, S, Q> out;
  out.arity = k;
  out.signature = r.signature;
  out.ta.finals = r.ta.finals;
  out.ta.eps = r.ta.eps;
  for (const auto& t : r.ta.trans) {
    TupleSymbol<F> s(static_cast<std::size_t>(k));
    for (std::size_t j = 0; j < s.size(); ++j) s[j] = t.symbol[source[j]];
    bool consistent = true;
    // s was filled from the last track sent to each place, so comparing every input track with it
    // also compares tracks that share a place.
    for (std::size_t i = 0; i < indices.size() && consistent; ++i)
      consistent = sameEntry(std::as_const(s)[static_cast<std::size_t>(indices[i])], t.symbol[i]);
    if (consistent) out.ta.trans.push_back({std::move(s), t.args, t.target});
  }
  return out;
}

// Result track j reads input track indices[j], so tracks may be dropped, repeated or reordered.
// States are kept, but argument lists are shortened to fit the symbols that remain. A state cut
// this way no longer has to be reached for the transition to apply, so the result is the exact
// projection only if every argument state of r is reachable.
template <class F, class S, class Q>
RRn<F, S, Q> project(const std::vector<std::int64_t>& indices, const RRn<F, S, Q>& r) {
  for (auto i : indices)
    if (i < 0 || i >= r.arity)
      util::fatal("RRn.project: index out of range " + detail::showIndexPair(indices, r.arity));

  // Symbol -> number of arguments; a later declaration replaces an earlier one.
  boost::container::flat_map<F, std::int64_t, std::less<>> arity;
  arity.reserve(r.signature.size());
  for (const auto& [f, n] : util::arities(r.signature)) arity.insert_or_assign(f, static_cast<std::int64_t>(n));

  RRn<F, S, Q> out;
  out.arity = static_cast<std::int64_t>(indices.size());
  out.signature = r.signature;
  out.ta.finals = r.ta.finals;
  out.ta.eps = r.ta.eps;
  out.ta.trans.reserve(r.ta.trans.size());
  for (const auto& t : r.ta.trans) {
    TupleSymbol<F> s;
    s.reserve(indices.size());
    std::int64_t width = 0;
    for (auto i : indices) {
      const auto& x = t.symbol[static_cast<std::size_t>(i)];
      if (x) {
        auto it = arity.find(*x);
        if (it == arity.end()) util::fatal("RRn.project: symbol not in signature");
        width = std::max(width, it->second);
      }
      s.push_back(x);
    }
    // With f unary and g binary, keeping only track 0 of (f,g) cuts the arguments [p,q] to [p]. If
    // all kept entries are blank, width is 0 and the transition becomes a constant. The minimum
    // keeps the range inside t.args when a declared arity is larger.
    const std::size_t w = std::min(static_cast<std::size_t>(width), t.args.size());
    out.ta.trans.push_back({std::move(s), std::vector<Q>(t.args.begin(), t.args.begin() + w), t.target});
  }
  return out;
}

// Tags states to keep only runs in which a right-only subtree ends in a state of pumpable, then
// projects them to the first track. Right means that such a subtree has been found at or below the
// node, Left makes no such demand. The mark starts at right-only symbols and climbs through
// symbols present on both tracks.
template <class F, class S, class Q>
RRn<F, S, ta::TaggedState<Q, Q>> rrnInfinite(const RRn<F, S, Q>& r) {
  using Tag = ta::TaggedState<Q, Q>;
  const auto& a = r.ta;

  ta::TA<F, Q> rightOnly;
  for (const auto& t : a.trans)
    if (t.symbol.size() == 2 && !t.symbol[0] && t.symbol[1])
      rightOnly.trans.push_back({*t.symbol[1], t.args, t.target});
  // Epsilon transitions read no symbol, so all of them belong to the right-only part too.
  rightOnly.eps = a.eps;
  const auto pumpable = ta::tranclStateSet(rightOnly);
  auto tag = [&](const Q& x) { return pumpable.contains(x) ? Tag::Right(x) : Tag::Left(x); };

  ta::TA<TupleSymbol<F>, Tag> b;
  b.finals.reserve(a.finals.size());
  // Only the marked copy accepts, so a run without a mark is lost.
  for (const auto& q : a.finals) b.finals.push_back(Tag::Right(q));
  auto shape = [](const TupleSymbol<F>& s) {  // 0 right-only, 1 left-only, 2 both, 3 dropped
    if (s.size() != 2 || (!s[0] && !s[1])) return 3;
    return !s[0] ? 0 : !s[1] ? 1 : 2;
  };
  for (const auto& t : a.trans) {
    if (shape(t.symbol) != 0) continue;
    std::vector<Tag> args;
    args.reserve(t.args.size());
    for (const auto& x : t.args) args.push_back(tag(x));
    b.trans.push_back({t.symbol, std::move(args), tag(t.target)});
  }
  // Arguments and target are all Left: a mark neither starts at a left-only symbol nor passes
  // through it.
  for (const auto& t : a.trans) {
    if (shape(t.symbol) != 1) continue;
    std::vector<Tag> args;
    args.reserve(t.args.size());
    for (const auto& x : t.args) args.push_back(Tag::Left(x));
    b.trans.push_back({t.symbol, std::move(args), Tag::Left(t.target)});
  }
  for (const auto& t : a.trans) {
    if (shape(t.symbol) != 2) continue;
    std::vector<Tag> unmarked;
    unmarked.reserve(t.args.size());
    for (const auto& x : t.args) unmarked.push_back(Tag::Left(x));
    // One argument at a time carries the mark upward. For arguments [p,q] and target r this gives
    // [Right p, Left q] and [Left p, Right q] into Right r, and the copy after the loop gives
    // [Left p, Left q] into Left r.
    for (std::size_t i = 0; i < t.args.size(); ++i) {
      auto args = unmarked;
      args[i] = Tag::Right(t.args[i]);
      b.trans.push_back({t.symbol, std::move(args), Tag::Right(t.target)});
    }
    b.trans.push_back({t.symbol, std::move(unmarked), Tag::Left(t.target)});
  }
  const auto all = util::nubSorted(ta::states(a));
  b.eps.reserve(all.size() + 2 * a.eps.size());
  // A mark may be forgotten but not gained by an epsilon transition. Without this step, a node
  // with two marked children would fit none of the transitions above, which take at most one Right
  // argument.
  for (const auto& x : all) b.eps.push_back({Tag::Right(x), Tag::Left(x)});
  for (const auto& e : a.eps) {
    b.eps.push_back({Tag::Left(e.source), Tag::Left(e.target)});
    b.eps.push_back({Tag::Right(e.source), Tag::Right(e.target)});
  }

  // Trimming has to come before project, since an unreachable argument that is cut off there would
  // stop blocking its transition.
  RRn<F, S, Tag> marked{r.arity, r.signature, ta::trimTA(std::move(b))};
  return project({0}, marked);
}

}  // namespace tarn::rrn
