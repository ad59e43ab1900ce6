// Compiler state shared by the formula compiler and the relation compiler, and
// the computation type that threads it.
//
//   Data<F, S>               the state of one decision: four memo tables keyed
//                            by (signature, expression) and nextStep
//     gttCache  (sig, GTT_rel) -> TransducerPtr<F>
//     rr1Cache  (sig, RR1_rel) -> RelationPtr<F, S>      arity 1
//     rr2Cache  (sig, RR2_rel) -> RelationPtr<F, S>      arity 2
//     formulaCache (sig, Formula) -> CompiledFormula<F, S>
//     nextStep                 number of the next logged step
//   emptyData<F, S>()        the starting state of every decision
//   MemoTable<F, S, E, V>    find(key, e) -> const V* (null on a miss),
//                            findNode(key, node of e) the same,
//                            insert(key, e, v) -> the stored value (an equal
//                            key is replaced); key is a SigKey or a signature
//   SigKey<F, S>             a signature with its hash computed once; make one
//                            per signature in force and pass it to every lookup
//   Log                      the proof steps of a computation, in log order
//   M<F, S, A>               a computation (env, state, log) -> A that updates
//                            the state in place and appends to the log; with
//                            pure, bind, fmap, ap, then, combine,
//                            replace, get, put, state, tell, writer, listen,
//                            pass, runM, logStep, freshStep
//
// Stored automata are held by shared pointers to const values: a hit hands out
// the stored value itself, and nothing stored is changed afterwards.
//
// The tables are hash maps: no result depends on their iteration order, and
// two keys name one entry exactly when their signatures are equal element by
// element (symbols and sorts by ==) and their expressions are structurally
// equal. The orders that the compilers are given must agree with == on
// symbols and sorts, as the natural orders do, and both types need a
// boost::hash (hash_value).
//
// The compilers themselves do not go through M (it costs a std::function per
// step); they take the state (and the log) by reference. M is the general form
// for code that composes compilation steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include <boost/container/flat_set.hpp>
#include <boost/container_hash/hash.hpp>
#include <boost/unordered/unordered_flat_map.hpp>

#include "FormulaLanguage/Type.hpp"
#include "GTT/Type.hpp"
#include "RRn/Internal.hpp"
#include "RRn/Parallel.hpp"
#include "RRn/Type.hpp"
#include "TA/Product.hpp"
#include "TA/Type.hpp"
#include "Util/Signature.hpp"

namespace tarn::formula {

using ta::StateId;

template <class F, class S>
using Signature = util::SortedSignature<F, S>;

// The automata that the compilers keep: integer states, numbering may have gaps.
template <class F, class S>
using Relation = rrn::RRn<F, S, StateId>;
template <class F>
using Transducer = gtt::GTT<F, StateId>;

template <class F, class S>
using RelationPtr = std::shared_ptr<const Relation<F, S>>;
template <class F>
using TransducerPtr = std::shared_ptr<const Transducer<F>>;

// Free variables of a formula (de Bruijn indices), ascending.
using VarSet = boost::container::flat_set<Int>;

// A compiled formula: its step number, its relation (one track per variable of
// vars, in ascending order) and its free variables.
template <class F, class S>
struct CompiledFormula {
  Int step = 0;
  RelationPtr<F, S> relation;
  VarSet vars;
};

// A signature with its hash, computed once. Holds a pointer: the signature
// must outlive the key.
template <class F, class S>
struct SigKey {
  const Signature<F, S>* sig = nullptr;
  std::size_t hash = 0;

  SigKey() = default;
  explicit SigKey(const Signature<F, S>& s) : sig(&s), hash(boost::hash_range(s.begin(), s.end())) {}
};

// One memo table: (signature, expression) -> value.
template <class F, class S, class E, class V>
class MemoTable {
 public:
  using Key = SigKey<F, S>;

  const V* find(const Key& k, const E& e) const {
    auto it = map_.find(Probe{&k, &e});
    return it == map_.end() ? nullptr : &it->second;
  }
  const V* find(const Signature<F, S>& sig, const E& e) const { return find(Key(sig), e); }
  // The same lookup by the expression's node (equal expressions are one
  // node), which needs no handle of it.
  const V* findNode(const Key& k, const detail::Node* n) const {
    auto it = map_.find(NodeProbe{&k, n});
    return it == map_.end() ? nullptr : &it->second;
  }

  bool contains(const Key& k, const E& e) const { return find(k, e) != nullptr; }
  bool contains(const Signature<F, S>& sig, const E& e) const { return find(sig, e) != nullptr; }

  // Stores v under (k, e), replacing an entry under an equal key.
  const V& insert(const Key& k, const E& e, V v) {
    auto it = map_.find(Probe{&k, &e});
    if (it != map_.end()) {
      it->second = std::move(v);
      return it->second;
    }
    return map_.emplace(Entry{*k.sig, e, k.hash}, std::move(v)).first->second;
  }
  const V& insert(const Signature<F, S>& sig, const E& e, V v) { return insert(Key(sig), e, std::move(v)); }

  std::size_t size() const { return map_.size(); }
  bool empty() const { return map_.empty(); }

 private:
  struct Entry {
    Signature<F, S> sig;
    E expr;
    std::size_t sigHash;
  };
  struct Probe {
    const Key* key;
    const E* expr;
  };
  struct NodeProbe {
    const Key* key;
    const detail::Node* node;
  };
  static std::size_t mix(std::size_t sigHash, std::size_t exprHash) {
    std::size_t h = sigHash;
    boost::hash_combine(h, exprHash);
    return h;
  }
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(const Entry& x) const { return mix(x.sigHash, hash_value(x.expr)); }
    std::size_t operator()(const Probe& p) const { return mix(p.key->hash, hash_value(*p.expr)); }
    std::size_t operator()(const NodeProbe& p) const { return mix(p.key->hash, p.node->hash); }
  };
  struct Eq {
    using is_transparent = void;
    bool operator()(const Entry& a, const Entry& b) const {
      return a.sigHash == b.sigHash && a.expr == b.expr && a.sig == b.sig;
    }
    bool operator()(const Entry& a, const Probe& p) const {
      return a.sigHash == p.key->hash && a.expr == *p.expr && a.sig == *p.key->sig;
    }
    bool operator()(const Probe& p, const Entry& a) const { return (*this)(a, p); }
    bool operator()(const Entry& a, const NodeProbe& p) const {
      return a.sigHash == p.key->hash && a.expr.node() == p.node && a.sig == *p.key->sig;
    }
    bool operator()(const NodeProbe& p, const Entry& a) const { return (*this)(a, p); }
  };
  boost::unordered_flat_map<Entry, V, Hash, Eq> map_;
};

template <class F, class S>
struct Data {
  MemoTable<F, S, GTT_rel, TransducerPtr<F>> gttCache;
  MemoTable<F, S, RR1_rel, RelationPtr<F, S>> rr1Cache;
  MemoTable<F, S, RR2_rel, RelationPtr<F, S>> rr2Cache;
  MemoTable<F, S, Formula, CompiledFormula<F, S>> formulaCache;
  Int nextStep = 0;
};

template <class F, class S>
Data<F, S> emptyData() {
  return {};
}

// ---------------------------------------------------------------- log

// Appending to one vector makes joining logs amortised constant time.
using Log = std::vector<ProofStep>;

// ---------------------------------------------------------------- computations

// The environment of a computation: carries nothing.
struct Env {};

// "Nothing" as a result.
using Unit = std::monostate;

template <class F, class S, class A>
class M {
 public:
  using Result = A;
  using Fn = std::function<A(const Env&, Data<F, S>&, Log&)>;

  M() = default;
  explicit M(Fn fn) : fn_(std::move(fn)) {}

  // Runs from the given state, updating it in place and appending to log.
  A run(const Env& env, Data<F, S>& state, Log& log) const { return fn_(env, state, log); }

 private:
  Fn fn_;
};

template <class F, class S, class A>
M<F, S, A> pure(A x) {
  return M<F, S, A>([x = std::move(x)](const Env&, Data<F, S>&, Log&) { return x; });
}

// m, then k applied to m's result.
template <class F, class S, class A, class K>
auto bind(M<F, S, A> m, K k) {
  using MB = std::invoke_result_t<K&, A>;
  using B = typename MB::Result;
  return M<F, S, B>([m = std::move(m), k = std::move(k)](const Env& env, Data<F, S>& d, Log& w) {
    A a = m.run(env, d, w);
    return k(std::move(a)).run(env, d, w);
  });
}

template <class F, class S, class A, class G>
auto fmap(G g, M<F, S, A> m) {
  using B = std::decay_t<std::invoke_result_t<G&, A>>;
  return M<F, S, B>(
      [g = std::move(g), m = std::move(m)](const Env& env, Data<F, S>& d, Log& w) { return g(m.run(env, d, w)); });
}

// Runs mf, then mx, and applies the function to the argument.
template <class F, class S, class G, class A>
auto ap(M<F, S, G> mf, M<F, S, A> mx) {
  using B = std::decay_t<std::invoke_result_t<G&, A>>;
  return M<F, S, B>([mf = std::move(mf), mx = std::move(mx)](const Env& env, Data<F, S>& d, Log& w) {
    G g = mf.run(env, d, w);
    A a = mx.run(env, d, w);
    return g(std::move(a));
  });
}

// Runs both in order and combines their results with g.
template <class F, class S, class A, class B, class G>
auto combine(G g, M<F, S, A> ma, M<F, S, B> mb) {
  using C = std::decay_t<std::invoke_result_t<G&, A, B>>;
  return M<F, S, C>([g = std::move(g), ma = std::move(ma), mb = std::move(mb)](const Env& env, Data<F, S>& d, Log& w) {
    A a = ma.run(env, d, w);
    B b = mb.run(env, d, w);
    return g(std::move(a), std::move(b));
  });
}

// Runs both in order and keeps the second result.
template <class F, class S, class A, class B>
M<F, S, B> then(M<F, S, A> ma, M<F, S, B> mb) {
  return combine([](A, B b) { return b; }, std::move(ma), std::move(mb));
}

// m's effects with the result x.
template <class F, class S, class A, class B>
M<F, S, B> replace(B x, M<F, S, A> m) {
  return M<F, S, B>([x = std::move(x), m = std::move(m)](const Env& env, Data<F, S>& d, Log& w) {
    m.run(env, d, w);
    return x;
  });
}

template <class F, class S>
M<F, S, Data<F, S>> get() {
  return M<F, S, Data<F, S>>([](const Env&, Data<F, S>& d, Log&) { return d; });
}

template <class F, class S>
M<F, S, Unit> put(Data<F, S> s) {
  return M<F, S, Unit>([s = std::move(s)](const Env&, Data<F, S>& d, Log&) {
    d = s;
    return Unit{};
  });
}

// f maps the state to (result, new state).
template <class F, class S, class G>
auto state(G f) {
  using P = std::invoke_result_t<G&, const Data<F, S>&>;
  using A = std::decay_t<decltype(std::get<0>(std::declval<P>()))>;
  return M<F, S, A>([f = std::move(f)](const Env&, Data<F, S>& d, Log&) {
    auto [a, s] = f(static_cast<const Data<F, S>&>(d));
    d = std::move(s);
    return a;
  });
}

template <class F, class S>
M<F, S, Unit> tell(Log w) {
  return M<F, S, Unit>([w = std::move(w)](const Env&, Data<F, S>&, Log& out) {
    out.insert(out.end(), w.begin(), w.end());
    return Unit{};
  });
}

template <class F, class S, class A>
M<F, S, A> writer(A x, Log w) {
  return M<F, S, A>([x = std::move(x), w = std::move(w)](const Env&, Data<F, S>&, Log& out) {
    out.insert(out.end(), w.begin(), w.end());
    return x;
  });
}

// m's result together with m's own log.
template <class F, class S, class A>
M<F, S, std::pair<A, Log>> listen(M<F, S, A> m) {
  return M<F, S, std::pair<A, Log>>([m = std::move(m)](const Env& env, Data<F, S>& d, Log& out) {
    Log w;
    A a = m.run(env, d, w);
    out.insert(out.end(), w.begin(), w.end());
    return std::pair<A, Log>(std::move(a), std::move(w));
  });
}

// m yields (a, f); the log of the result is f applied to m's log.
template <class F, class S, class A, class G>
M<F, S, A> pass(M<F, S, std::pair<A, G>> m) {
  return M<F, S, A>([m = std::move(m)](const Env& env, Data<F, S>& d, Log& out) {
    Log w;
    auto [a, f] = m.run(env, d, w);
    Log v = f(std::move(w));
    out.insert(out.end(), std::make_move_iterator(v.begin()), std::make_move_iterator(v.end()));
    return std::move(a);
  });
}

// Runs m from emptyData; the final state is dropped.
template <class F, class S, class A>
std::pair<A, Log> runM(const M<F, S, A>& m) {
  Data<F, S> d;
  Log w;
  A a = m.run(Env{}, d, w);
  return {std::move(a), std::move(w)};
}

template <class F, class S>
M<F, S, Unit> logStep(ProofStep p) {
  return M<F, S, Unit>([p = std::move(p)](const Env&, Data<F, S>&, Log& out) {
    out.push_back(p);
    return Unit{};
  });
}

template <class F, class S>
M<F, S, Int> freshStep() {
  return M<F, S, Int>([](const Env&, Data<F, S>& d, Log&) { return d.nextStep++; });
}

// ---------------------------------------------------------------- state order

// A state of the product of all terms with all terms, and of a lifted relation.
using TermPairState = rrn::PaddedPairState<StateId, StateId>;
using LiftedPairState = rrn::LiftedState<TermPairState>;
// A state of their intersection.
using ProductLiftedState = ta::PairState<TermPairState, LiftedPairState>;

}  // namespace tarn::formula
