// First-order terms and rewrite rules, generic in the symbol type F and the
// variable type V. Values are plain immutable data; the order is structural:
// every Var before every Fun, two Vars by their contents, two Funs by symbol
// and then by argument list (a proper prefix first).
//
// Terms of any depth are copied, compared, mapped and destroyed in time
// linear in their size, on a call stack that does not grow with their depth
// (a caller's term may be a million levels deep), and a release allocates
// nothing.
//
//   compareTerms(a, b, head)   that order with the roots of two nodes compared
//                              by head (a three-way result), in one walk over
//                              both terms without recursion
//   buildTerm(t, leaf, node)   a value built from t bottom-up, without recursion
#pragma once

#include <algorithm>
#include <compare>
#include <concepts>
#include <cstddef>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "Util/Check.hpp"
#include "Util/Order.hpp"

namespace tarn::util {

// Walks a and b side by side in pre-order. head(x, y) compares two nodes by
// their roots alone (tag, variable or symbol); the first pair of nodes it
// tells apart decides, and then the first argument list that is a proper
// prefix of the other (after its common part compared equal). Each node is
// visited once, so the cost is linear in the smaller term. The pending
// argument lists live in a local stack; the last argument of a list is
// entered without keeping its list, so a chain of unary symbols takes no stack.
template <class T, class Head>
std::weak_ordering compareTerms(const T& a, const T& b, const Head& head) {
  struct Pending {
    const std::vector<T>* xs;
    const std::vector<T>* ys;
    std::size_t next;
  };
  boost::container::small_vector<Pending, 16> stack;
  const T* x = &a;
  const T* y = &b;
  for (;;) {
    if (std::weak_ordering c = head(*x, *y); c != 0) return c;
    if (x->isFun()) stack.push_back(Pending{&x->args(), &y->args(), 0});
    for (;;) {
      if (stack.empty()) return std::weak_ordering::equivalent;
      Pending& p = stack.back();
      const std::size_t nx = p.xs->size();
      const std::size_t ny = p.ys->size();
      const std::size_t n = std::min(nx, ny);
      if (p.next < n) {
        x = &(*p.xs)[p.next];
        y = &(*p.ys)[p.next];
        if (++p.next == n && nx == ny) stack.pop_back();
        break;
      }
      if (nx != ny) return nx <=> ny;
      stack.pop_back();
    }
  }
}

template <class F, class V>
class Term;
template <class F, class V, class Visit>
bool visitPreOrder(const Term<F, V>& t, Visit&& visit);

template <class F, class V>
class Term {
 public:
  using Symbol = F;
  using Variable = V;

  Term() = default;
  // Copies, copy assignments and the destructor recurse over the first
  // kRecursion levels, as the argument lists copy and destroy their terms,
  // and go on iteratively below. A move takes the argument list as it is.
  Term(const Term& o) : isVar_(o.isVar_), var_(o.var_), symbol_(o.symbol_) {
    if (o.args_.empty()) return;
    if (nesting_ < kRecursion) {
      const Nested nested;
      args_.assign(o.args_.begin(), o.args_.end());
    } else {
      copyArgsIteratively(o);
    }
  }
  Term(Term&& o) noexcept = default;
  // The old lists are reused, as small terms are assigned over one another
  // often. Where o lies inside this term it is copied before the old value
  // goes (the lists of the terms below are never aliased).
  Term& operator=(const Term& o) {
    if (this == &o) return *this;
    if (nesting_ >= kRecursion || (nesting_ == 0 && inside(o))) return *this = Term(o);
    const Nested nested;
    isVar_ = o.isVar_;
    var_ = o.var_;
    symbol_ = o.symbol_;
    args_ = o.args_;
    return *this;
  }
  // o may lie inside this term: the old arguments go only after o's parts
  // have been taken.
  Term& operator=(Term&& o) noexcept {
    if (this == &o) return *this;
    const std::vector<Term> old = std::move(args_);
    isVar_ = o.isVar_;
    var_ = std::move(o.var_);
    symbol_ = std::move(o.symbol_);
    args_ = std::move(o.args_);
    return *this;
  }
  ~Term() {
    if (args_.empty()) return;
    if (nesting_ < kRecursion) {
      const Nested nested;
      args_.clear();
    } else {
      release(std::move(args_));
    }
  }

  static Term Var(V name) {
    Term t;
    t.isVar_ = true;
    t.varName() = std::move(name);
    return t;
  }
  static Term Fun(F symbol, std::vector<Term> args = {}) {
    Term t;
    t.isVar_ = false;
    t.symbol_ = std::move(symbol);
    t.args_ = std::move(args);
    return t;
  }

  bool isVar() const { return isVar_; }
  bool isFun() const { return !isVar_; }
  // Only for a Var (checked).
  const V& var() const {
    TARN_CHECK(isVar_);
    return varName();
  }
  // Only for a Fun (checked).
  const F& symbol() const {
    TARN_CHECK(!isVar_);
    return symbol_;
  }
  // A Var has none.
  const std::vector<Term>& args() const { return args_; }

  friend bool operator==(const Term& a, const Term& b) {
    // Any nonzero result means "different"; which one does not matter here.
    return compareTerms(a, b, [](const Term& x, const Term& y) {
             if (x.isVar_ != y.isVar_) return std::weak_ordering::less;
             const bool same = x.isVar_ ? x.varName() == y.varName() : x.symbol_ == y.symbol_;
             return same ? std::weak_ordering::equivalent : std::weak_ordering::less;
           }) == 0;
  }
  friend std::weak_ordering operator<=>(const Term& a, const Term& b) {
    return compareTerms(a, b, [](const Term& x, const Term& y) {
      if (x.isVar_ != y.isVar_) return x.isVar_ ? std::weak_ordering::less : std::weak_ordering::greater;
      if (x.isVar_) return weakCompare(x.varName(), y.varName());
      return weakCompare(x.symbol_, y.symbol_);
    });
  }

 private:
  // Symbols and variables of one type share the field that names a node,
  // which keeps the node small: problem files hold millions of them.
  static constexpr bool kOneName = std::is_same_v<F, V>;
  struct NoName {};
  const V& varName() const {
    if constexpr (kOneName)
      return symbol_;
    else
      return var_;
  }
  V& varName() {
    if constexpr (kOneName)
      return symbol_;
    else
      return var_;
  }

  // Small terms are copied and destroyed by recursion, which is quickest
  // (they are the search's hot path); below this many levels the walks go on
  // with stacks of their own.
  static constexpr int kRecursion = 32;
  // The levels of copies, copy assignments and destructors of this thread
  // now open.
  static inline thread_local int nesting_ = 0;
  struct Nested {
    Nested() { ++nesting_; }
    ~Nested() { --nesting_; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;
  };

  // Whether o is a node below this one.
  bool inside(const Term& o) const {
    return !args_.empty() && !visitPreOrder(*this, [&](const Term& u) { return &u != &o; });
  }

  // Copies the arguments of o into this node, which has o's names and no
  // arguments, with a stack of pending nodes: each list is built whole before
  // its nodes are entered, so the pending destinations stay where they are.
  void copyArgsIteratively(const Term& o) {
    struct Pending {
      const Term* from;
      Term* to;
    };
    std::vector<Pending> stack{{&o, this}};
    while (!stack.empty()) {
      const Pending p = stack.back();
      stack.pop_back();
      const std::vector<Term>& from = p.from->args_;
      std::vector<Term>& to = p.to->args_;
      to.resize(from.size());
      for (std::size_t i = from.size(); i-- > 0;) {
        to[i].isVar_ = from[i].isVar_;
        to[i].var_ = from[i].var_;
        to[i].symbol_ = from[i].symbol_;
        if (!from[i].args_.empty()) stack.push_back({&from[i], &to[i]});
      }
    }
  }

  // Destroys a list of terms and everything below them without recursion and
  // without allocating: the list itself is the stack of terms still to go.
  // Only nodes without arguments are destroyed; a node with arguments hands
  // them over first. The last node waiting passes its list on whole. Where
  // others wait, its last argument takes its place on the stack (the slot it
  // leaves), its other arguments become the stack, and the node itself, now
  // holding the old stack, goes to their bottom (the slot the last one left),
  // reached only when all above it are gone: each node hands over arguments
  // at most twice.
  static void release(std::vector<Term>&& list) noexcept {
    static_assert(std::is_nothrow_move_constructible_v<F> && std::is_nothrow_move_constructible_v<V> &&
                  std::is_nothrow_move_assignable_v<F> && std::is_nothrow_move_assignable_v<V>);
    std::vector<Term> stack = std::move(list);
    while (!stack.empty()) {
      Term& top = stack.back();
      if (top.args_.empty()) {
        stack.pop_back();
        continue;
      }
      if (stack.size() == 1) {
        std::vector<Term> args = std::move(top.args_);
        stack = std::move(args);
        continue;
      }
      Term t = std::move(top);
      stack.pop_back();
      std::vector<Term> args = std::move(t.args_);
      // Into the slot that t left: no allocation.
      stack.push_back(std::move(args.back()));
      args.pop_back();
      if (args.empty()) continue;
      t.args_ = std::move(stack);
      args.push_back(std::move(t));  // into the slot just freed
      if (args.size() > 1) std::swap(args.front(), args.back());
      stack = std::move(args);
    }
  }

  bool isVar_ = true;
  [[no_unique_address]] std::conditional_t<kOneName, NoName, V> var_{};
  F symbol_{};  // also a variable's name when kOneName
  std::vector<Term> args_;
};

template <class F, class V>
struct Rule {
  Term<F, V> lhs;
  Term<F, V> rhs;

  friend bool operator==(const Rule&, const Rule&) = default;
  friend std::weak_ordering operator<=>(const Rule& a, const Rule& b) {
    if (auto c = a.lhs <=> b.lhs; c != 0) return c;
    return a.rhs <=> b.rhs;
  }
};

using STerm = Term<std::string, std::string>;
using SRule = Rule<std::string, std::string>;

// Visits the nodes of t in pre-order, arguments left to right, while visit
// returns true; false when a visit stopped it. The pending nodes live in a
// local stack, so deep terms take no call stack.
template <class F, class V, class Visit>
bool visitPreOrder(const Term<F, V>& t, Visit&& visit) {
  boost::container::small_vector<const Term<F, V>*, 32> stack{&t};
  while (!stack.empty()) {
    const Term<F, V>* u = stack.back();
    stack.pop_back();
    if (!visit(*u)) return false;
    for (auto it = u->args().rbegin(); it != u->args().rend(); ++it) stack.push_back(&*it);
  }
  return true;
}

// Variables of a term, left to right, every occurrence.
template <class F, class V>
void appendVars(const Term<F, V>& t, std::vector<V>& out) {
  visitPreOrder(t, [&](const Term<F, V>& u) {
    if (u.isVar()) out.push_back(u.var());
    return true;
  });
}
template <class F, class V>
std::vector<V> termVars(const Term<F, V>& t) {
  std::vector<V> out;
  appendVars(t, out);
  return out;
}

// Function symbols of a term in pre-order, every occurrence.
template <class F, class V>
void appendFuns(const Term<F, V>& t, std::vector<F>& out) {
  visitPreOrder(t, [&](const Term<F, V>& u) {
    if (u.isFun()) out.push_back(u.symbol());
    return true;
  });
}
template <class F, class V>
std::vector<F> termFuns(const Term<F, V>& t) {
  std::vector<F> out;
  appendFuns(t, out);
  return out;
}

// Function symbol occurrences with their numbers of arguments, pre-order.
template <class F, class V>
void appendFunArities(const Term<F, V>& t, std::vector<std::pair<F, std::size_t>>& out) {
  visitPreOrder(t, [&](const Term<F, V>& u) {
    if (u.isFun()) out.emplace_back(u.symbol(), u.args().size());
    return true;
  });
}
template <class F, class V>
bool isGround(const Term<F, V>& t) {
  return visitPreOrder(t, [](const Term<F, V>& u) { return u.isFun(); });
}

// A term is linear when no variable occurs in it twice.
template <class F, class V>
bool isLinear(const Term<F, V>& t) {
  std::map<V, int> seen;
  for (const auto& v : termVars(t))
    if (++seen[v] > 1) return false;
  return true;
}

// Builds a value from t bottom-up: leaf(u) for a variable or a constant u,
// node(u, parts) for a node u with arguments, parts holding the values of its
// arguments in order. The calls come in post-order, arguments left to right;
// the pending lists live in a local stack, so deep terms take no call stack.
template <class R, class F, class V, class Leaf, class Node>
R buildTerm(const Term<F, V>& t, Leaf&& leaf, Node&& node) {
  struct Open {
    const Term<F, V>* term;
    std::vector<R> parts;
  };
  // Small terms, the search's many, open their nodes without allocating.
  boost::container::small_vector<Open, 8> open;
  const Term<F, V>* next = &t;
  for (;;) {
    while (!next->args().empty()) {
      open.push_back(Open{next, {}});
      open.back().parts.reserve(next->args().size());
      next = &next->args().front();
    }
    R done = leaf(*next);
    for (;;) {
      if (open.empty()) return done;
      Open& o = open.back();
      o.parts.push_back(std::move(done));
      if (o.parts.size() < o.term->args().size()) {
        next = &o.term->args()[o.parts.size()];
        break;
      }
      done = node(*o.term, std::move(o.parts));
      open.pop_back();
    }
  }
}

// Renames symbols with fs and variables with fv, keeping the shape; both are
// called in post-order, arguments left to right.
template <class F, class V, class FS, class FV>
auto mapTerm(const Term<F, V>& t, FS&& fs, FV&& fv)
    -> Term<std::decay_t<decltype(fs(t.symbol()))>, std::decay_t<decltype(fv(t.var()))>> {
  using Out = Term<std::decay_t<decltype(fs(t.symbol()))>, std::decay_t<decltype(fv(t.var()))>>;
  return buildTerm<Out>(
      t, [&](const Term<F, V>& u) { return u.isVar() ? Out::Var(fv(u.var())) : Out::Fun(fs(u.symbol())); },
      [&](const Term<F, V>& u, std::vector<Out> args) { return Out::Fun(fs(u.symbol()), std::move(args)); });
}

template <class F, class V, class FS, class FV>
auto mapRule(const Rule<F, V>& r, FS&& fs, FV&& fv) {
  using R = Rule<std::decay_t<decltype(fs(r.lhs.symbol()))>, std::decay_t<decltype(fv(r.lhs.var()))>>;
  return R{mapTerm(r.lhs, fs, fv), mapTerm(r.rhs, fs, fv)};
}

}  // namespace tarn::util
