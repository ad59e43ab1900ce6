// Basic analyses and clean-ups of automata. Capabilities are template
// parameters: CmpQ (order on states, default std::less<>), Hash/Eq (hash
// capability on states, default boost::hash and ==), CmpF (order on symbols).
//
//   reachableStates<CmpQ, Hash, Eq>(ta)              states reachable top-down
//   reachableStates<...>(start, trans, eps)          ... from the given start states
//   productiveStates<CmpQ, Hash, Eq>(ta)             states accepting some ground term
//   productiveStates<...>(trans, eps)
//   isEmptyTA<CmpQ, Hash, Eq>(ta)                    true when nothing is accepted
//   restrictStates(ta, set)                          keep what lies within `set`
//                                                    (any set with contains())
//   trimTA<CmpQ, Hash, Eq>(ta)                       productive, then reachable part
//   removeEpsilons<CmpF, CmpQ, Hash, Eq>(ta)         copies transitions along eps;
//                                                    trans canonical, eps empty
//   tranclStateSet<CmpQ, Hash, Eq>(ta)               states on or above a loop of
//                                                    the argument relation
//
// State sets are util::OrderedSet<Q, CmpQ> (ascending, each state once).
// Reachability runs from a target to its arguments and from the target of an
// epsilon transition to its source; productivity bottom-up.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include "TA/Normalize.hpp"
#include "TA/Type.hpp"
#include "Util/Order.hpp"
#include "Util/Saturate.hpp"
#include "Util/Set.hpp"
#include "Util/Trancl.hpp"

namespace tarn::ta {

namespace detail {

template <class Q, class Hash, class Eq, class CmpQ>
util::OrderedSet<Q, CmpQ> toOrderedSet(const boost::unordered_flat_set<Q, Hash, Eq>& s, CmpQ cmp) {
  std::vector<Q> xs(s.begin(), s.end());
  std::sort(xs.begin(), xs.end(), cmp);
  return util::OrderedSet<Q, CmpQ>(boost::container::ordered_unique_range, xs.begin(), xs.end(), cmp);
}

// Productive-state traversal. The visited set is a hash set (membership is all
// the successor function asks of it; the result is sorted afterwards). The
// indexes are built on the first successor call.
template <class F, class Q, class Hash, class Eq>
class Productive {
 public:
  using Set = boost::unordered_flat_set<Q, Hash, Eq>;

  Productive(const std::vector<Transition<F, Q>>& trans, const std::vector<EpsilonTransition<Q>>& eps,
             Hash hash, Eq eq)
      : trans_(trans), eps_(eps), hash_(hash), eq_(eq), argIndex_(0, hash, eq), epsIndex_(0, hash, eq) {}

  std::vector<Q> start() const {
    std::vector<Q> out;
    for (const auto& t : trans_)
      if (t.args.empty()) out.push_back(t.target);
    return out;
  }

  // Runs the saturation; stop(q) is asked at each newly productive state and
  // ends the run early when it returns true.
  template <class Stop>
  Set run(Stop&& stop) {
    Set visited(0, hash_, eq_);
    auto succ = [this](const Q& q, const Set& v) { return successors(q, v); };
    util::detail::saturateInto(start(), succ, visited, [&](const Q& q) { return !stop(q); });
    return visited;
  }

 private:
  std::vector<Q> successors(const Q& q, const Set& v) {
    if (!indexed_) buildIndex();
    std::vector<Q> out;
    if (auto it = epsIndex_.find(q); it != epsIndex_.end())
      for (const Q* t : it->second) out.push_back(*t);
    if (auto it = argIndex_.find(q); it != argIndex_.end()) {
      for (const Transition<F, Q>* t : it->second) {
        bool all = true;
        for (const Q& a : t->args)
          if (!v.contains(a)) {
            all = false;
            break;
          }
        if (all) out.push_back(t->target);
      }
    }
    return out;
  }

  void buildIndex() {
    indexed_ = true;
    for (const auto& t : trans_)
      for (const Q& a : t.args) argIndex_[a].push_back(&t);
    for (const auto& e : eps_) epsIndex_[e.source].push_back(&e.target);
  }

  const std::vector<Transition<F, Q>>& trans_;
  const std::vector<EpsilonTransition<Q>>& eps_;
  Hash hash_;
  Eq eq_;
  bool indexed_ = false;
  boost::unordered_flat_map<Q, std::vector<const Transition<F, Q>*>, Hash, Eq> argIndex_;
  boost::unordered_flat_map<Q, std::vector<const Q*>, Hash, Eq> epsIndex_;
};

}  // namespace detail

template <class CmpQ = std::less<>, class Hash = util::DefaultHash, class Eq = std::equal_to<>, class F,
          class Q>
util::OrderedSet<Q, CmpQ> reachableStates(const std::vector<Q>& start,
                                          const std::vector<Transition<F, Q>>& trans,
                                          const std::vector<EpsilonTransition<Q>>& eps, CmpQ cmp = {},
                                          Hash hash = {}, Eq eq = {}) {
  using Set = boost::unordered_flat_set<Q, Hash, Eq>;
  bool indexed = false;
  boost::unordered_flat_map<Q, std::vector<const std::vector<Q>*>, Hash, Eq> targetIndex(0, hash, eq);
  boost::unordered_flat_map<Q, std::vector<const Q*>, Hash, Eq> epsIndex(0, hash, eq);
  auto succ = [&](const Q& q, const Set&) {
    if (!indexed) {
      indexed = true;
      for (const auto& t : trans) targetIndex[t.target].push_back(&t.args);
      for (const auto& e : eps) epsIndex[e.target].push_back(&e.source);
    }
    std::vector<Q> out;
    if (auto it = epsIndex.find(q); it != epsIndex.end())
      for (const Q* s : it->second) out.push_back(*s);
    if (auto it = targetIndex.find(q); it != targetIndex.end())
      for (const std::vector<Q>* args : it->second) out.insert(out.end(), args->begin(), args->end());
    return out;
  };
  Set visited(0, hash, eq);
  util::detail::saturateInto(start, succ, visited, [](const Q&) {});
  return detail::toOrderedSet(visited, cmp);
}

template <class CmpQ = std::less<>, class Hash = util::DefaultHash, class Eq = std::equal_to<>, class F,
          class Q>
util::OrderedSet<Q, CmpQ> reachableStates(const TA<F, Q>& ta, CmpQ cmp = {}, Hash hash = {}, Eq eq = {}) {
  return reachableStates(ta.finals, ta.trans, ta.eps, cmp, hash, eq);
}

template <class CmpQ = std::less<>, class Hash = util::DefaultHash, class Eq = std::equal_to<>, class F,
          class Q>
util::OrderedSet<Q, CmpQ> productiveStates(const std::vector<Transition<F, Q>>& trans,
                                           const std::vector<EpsilonTransition<Q>>& eps, CmpQ cmp = {},
                                           Hash hash = {}, Eq eq = {}) {
  detail::Productive<F, Q, Hash, Eq> p(trans, eps, hash, eq);
  return detail::toOrderedSet(p.run([](const Q&) { return false; }), cmp);
}

template <class CmpQ = std::less<>, class Hash = util::DefaultHash, class Eq = std::equal_to<>, class F,
          class Q>
util::OrderedSet<Q, CmpQ> productiveStates(const TA<F, Q>& ta, CmpQ cmp = {}, Hash hash = {}, Eq eq = {}) {
  return productiveStates(ta.trans, ta.eps, cmp, hash, eq);
}

// The productive states are explored only until a final state turns up.
template <class CmpQ = std::less<>, class Hash = util::DefaultHash, class Eq = std::equal_to<>, class F,
          class Q>
bool isEmptyTA(const TA<F, Q>& ta, CmpQ = {}, Hash hash = {}, Eq eq = {}) {
  if (ta.finals.empty()) return true;
  boost::unordered_flat_set<Q, Hash, Eq> finals(ta.finals.begin(), ta.finals.end(), 0, hash, eq);
  detail::Productive<F, Q, Hash, Eq> p(ta.trans, ta.eps, hash, eq);
  bool found = false;
  p.run([&](const Q& q) { return found = finals.contains(q); });
  return !found;
}

// Keeps the finals, transitions (target and all arguments) and epsilon
// transitions (both ends) that lie within `keep`, in their order.
template <class F, class Q, class Set>
TA<F, Q> restrictStates(const TA<F, Q>& ta, const Set& keep) {
  TA<F, Q> out;
  for (const Q& q : ta.finals)
    if (keep.contains(q)) out.finals.push_back(q);
  for (const auto& t : ta.trans) {
    if (!keep.contains(t.target)) continue;
    bool all = true;
    for (const Q& a : t.args)
      if (!keep.contains(a)) {
        all = false;
        break;
      }
    if (all) out.trans.push_back(t);
  }
  for (const auto& e : ta.eps)
    if (keep.contains(e.source) && keep.contains(e.target)) out.eps.push_back(e);
  return out;
}

// The same on an automaton that is given up: filtered in place, no copies.
template <class F, class Q, class Set>
TA<F, Q> restrictStates(TA<F, Q>&& ta, const Set& keep) {
  std::erase_if(ta.finals, [&](const Q& q) { return !keep.contains(q); });
  std::erase_if(ta.trans, [&](const Transition<F, Q>& t) {
    if (!keep.contains(t.target)) return true;
    for (const Q& a : t.args)
      if (!keep.contains(a)) return true;
    return false;
  });
  std::erase_if(ta.eps, [&](const EpsilonTransition<Q>& e) {
    return !keep.contains(e.source) || !keep.contains(e.target);
  });
  return std::move(ta);
}

// Reachability is taken on the automaton already cut down to productive
// states, so a state reachable only through an unproductive transition goes.
template <class CmpQ = std::less<>, class Hash = util::DefaultHash, class Eq = std::equal_to<>, class F,
          class Q>
TA<F, Q> trimTA(const TA<F, Q>& ta, CmpQ cmp = {}, Hash hash = {}, Eq eq = {}) {
  const auto productive = productiveStates(ta, cmp, hash, eq);
  TA<F, Q> a1 = restrictStates(ta, productive);
  const auto reachable = reachableStates(a1, cmp, hash, eq);
  return restrictStates(std::move(a1), reachable);
}

template <class CmpQ = std::less<>, class Hash = util::DefaultHash, class Eq = std::equal_to<>, class F,
          class Q>
TA<F, Q> trimTA(TA<F, Q>&& ta, CmpQ cmp = {}, Hash hash = {}, Eq eq = {}) {
  const auto productive = productiveStates(ta, cmp, hash, eq);
  TA<F, Q> a1 = restrictStates(std::move(ta), productive);
  const auto reachable = reachableStates(a1, cmp, hash, eq);
  return restrictStates(std::move(a1), reachable);
}

template <class CmpF = std::less<>, class CmpQ = std::less<>, class Hash = util::DefaultHash,
          class Eq = std::equal_to<>, class F, class Q>
TA<F, Q> removeEpsilons(const TA<F, Q>& ta, CmpF cmpF = {}, CmpQ cmpQ = {}, Hash hash = {}, Eq eq = {}) {
  TA<F, Q> out;
  out.finals = ta.finals;
  if (ta.eps.empty()) {
    out.trans = ta.trans;
  } else {
    util::Relation<Q> rel;
    rel.reserve(ta.eps.size());
    for (const auto& e : ta.eps) rel.emplace_back(e.source, e.target);
    const auto closure = util::rtranclSuccessors(std::move(rel), cmpQ, hash, eq);
    out.trans.reserve(ta.trans.size());
    for (const auto& t : ta.trans) {
      if (const auto* targets = closure.find(t.target)) {
        for (const Q& p : *targets) out.trans.push_back(Transition<F, Q>{t.symbol, t.args, p});
      } else {
        out.trans.push_back(t);
      }
    }
  }
  util::sortUnique(out.trans, TransitionLess<CmpF, CmpQ>{cmpF, cmpQ});
  return out;
}

// { y | x loops in the argument relation A, and y = x or y lies above x },
// where A holds (z, y) for each argument z of a transition into q and each y
// that q reaches by epsilon transitions (q included). Finals are not read.
template <class CmpQ = std::less<>, class Hash = util::DefaultHash, class Eq = std::equal_to<>, class F,
          class Q>
util::OrderedSet<Q, CmpQ> tranclStateSet(const TA<F, Q>& ta, CmpQ cmp = {}, Hash hash = {}, Eq eq = {}) {
  util::Relation<Q> epsRel;
  epsRel.reserve(ta.eps.size());
  for (const auto& e : ta.eps) epsRel.emplace_back(e.source, e.target);
  const auto epsSucc = util::rtranclSuccessors(std::move(epsRel), cmp, hash, eq);

  util::Relation<Q> argRel;
  for (const auto& t : ta.trans) {
    if (t.args.empty()) continue;
    const auto ys = epsSucc(t.target);
    for (const Q& y : ys)
      for (const Q& z : t.args) argRel.emplace_back(z, y);
  }

  const auto closure = util::trancl(argRel, cmp, hash, eq);
  std::vector<Q> looping;
  for (const auto& [x, y] : closure)
    if (eq(x, y)) looping.push_back(x);
  looping = util::nubSorted(std::move(looping), cmp);

  const auto above = util::rtranclSuccessors(std::move(argRel), cmp, hash, eq);
  std::vector<Q> out;
  for (const Q& x : looping) {
    const auto ys = above(x);
    out.insert(out.end(), ys.begin(), ys.end());
  }
  const auto xs = util::nubSorted(std::move(out), cmp);
  return util::OrderedSet<Q, CmpQ>(boost::container::ordered_unique_range, xs.begin(), xs.end(), cmp);
}

}  // namespace tarn::ta
