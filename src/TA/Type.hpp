// Bottom-up tree automata with epsilon transitions, generic in the symbol type
// F and the state type Q, held as three plain lists (no invariant enforced:
// duplicates and any order allowed).
//
//   TA<F, Q>{finals, trans, eps}
//   Transition<F, Q>{symbol, args, target}       natural order: symbol, then
//                                                args (a proper prefix first),
//                                                then target
//   EpsilonTransition<Q>{source, target}         order: source, then target
//   emptyTA<F, Q>()
//   states(ta)        finals; per transition target then args; per epsilon
//                     source then target (every occurrence)
//   sourceStates(ta)  transition args, then epsilon sources
//   targetStates(ta)  transition targets, then epsilon targets
//   stateSet(ta), sourceStateSet(ta)   as util::OrderedSet
//   mapTA(h, g, ta)   symbols through h, states through g, lists kept as they are
//   showTA(showF, showQ, ta)
//
// StateId (a signed 64-bit integer) is the state type of every automaton that
// the compilers keep; renumberStates (TA/Renumber.hpp) produces it.
#pragma once

#include <algorithm>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/container_hash/hash.hpp>

#include "Util/Order.hpp"
#include "Util/Set.hpp"

namespace tarn::ta {

using StateId = std::int64_t;

// The argument states of a transition: a std::vector for states in general.
template <class Q>
class StateList : public std::vector<Q> {
  using Base = std::vector<Q>;

 public:
  using Base::Base;
  // Inherited constructors leave out the default one and those from Base itself, so these are
  // written out. The last two are implicit, which lets a plain vector stand where a transition's
  // arguments are expected.
  StateList() = default;
  StateList(const Base& v) : Base(v) {}
  StateList(Base&& v) noexcept : Base(std::move(v)) {}
};

// Plain states (integers, empty tags) are held in place up to as many as fit
// in two words, so the arguments of most transitions need no allocation of
// their own. Reads and writes as a std::vector does; converts to one.
template <class Q>
requires(std::is_trivial_v<Q> && sizeof(Q) <= 8) class StateList<Q> {
 public:
  using value_type = Q;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = Q&;
  using const_reference = const Q&;
  using pointer = Q*;
  using const_pointer = const Q*;
  using iterator = Q*;
  using const_iterator = const Q*;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  StateList() = default;
  explicit StateList(std::size_t n) { resize(n); }
  StateList(std::size_t n, const Q& x) { resize(n, x); }
  StateList(std::initializer_list<Q> xs) { assign(xs.begin(), xs.end()); }
  // The constraint keeps two numbers out of this overload: StateList(2, 7) means two copies of 7,
  // not a range.
  template <std::input_iterator It>
  StateList(It first, It last) {
    assign(first, last);
  }
  StateList(const std::vector<Q>& v) { assign(v.begin(), v.end()); }
  StateList(const StateList& o) { assign(o.begin(), o.end()); }
  // A new object is empty and in place, so steal has nothing to free first.
  StateList(StateList&& o) noexcept { steal(o); }
  StateList& operator=(const StateList& o) {
    if (this != &o) assign(o.begin(), o.end());
    return *this;
  }
  StateList& operator=(StateList&& o) noexcept {
    // Without this test a self-move would release the buffer and then try to take it back.
    if (this != &o) {
      release();
      steal(o);
    }
    return *this;
  }
  StateList& operator=(std::initializer_list<Q> xs) {
    assign(xs.begin(), xs.end());
    return *this;
  }
  ~StateList() { release(); }

  operator std::vector<Q>() const { return std::vector<Q>(begin(), end()); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::size_t capacity() const { return cap_; }
  // Pointers and iterators go stale when the list grows past its capacity, and also when an
  // in-place list is moved, since its elements are then copied into the new object.
  Q* data() { return onHeap() ? heap_ : inline_; }
  const Q* data() const { return onHeap() ? heap_ : inline_; }
  Q* begin() { return data(); }
  Q* end() { return data() + size_; }
  const Q* begin() const { return data(); }
  const Q* end() const { return data() + size_; }
  const Q* cbegin() const { return data(); }
  const Q* cend() const { return data() + size_; }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
  Q& operator[](std::size_t i) { return data()[i]; }
  const Q& operator[](std::size_t i) const { return data()[i]; }
  Q& front() { return data()[0]; }
  const Q& front() const { return data()[0]; }
  Q& back() { return data()[size_ - 1]; }
  const Q& back() const { return data()[size_ - 1]; }

  void reserve(std::size_t n) {
    // cap_ is at least kInline, so a request that gets past here is larger than kInline and the
    // new buffer counts as on the heap.
    if (n <= cap_) return;
    Q* p = static_cast<Q*>(::operator new(n * sizeof(Q)));
    const std::uint32_t size = size_;
    if (size) std::memcpy(static_cast<void*>(p), data(), size * sizeof(Q));
    // The order matters: the elements are copied before this, release still needs the old heap_,
    // and it zeroes size_, which is why the size was saved.
    release();
    size_ = size;
    heap_ = p;
    cap_ = static_cast<std::uint32_t>(n);
  }
  // Keeps the buffer for reuse.
  void clear() { size_ = 0; }
  void push_back(const Q& x) {
    if (size_ == cap_) {
      const Q copy = x;  // x may lie in this list
      // kInline is at least 2, so doubling makes room: the capacity of a StateId list goes 2, 4,
      // 8.
      reserve(2 * std::size_t{cap_});
      data()[size_++] = copy;
      return;
    }
    data()[size_++] = x;
  }
  template <class... Args>
  Q& emplace_back(Args&&... args) {
    push_back(Q(std::forward<Args>(args)...));
    return back();
  }
  void pop_back() { --size_; }
  void resize(std::size_t n) { resize(n, Q{}); }
  void resize(std::size_t n, const Q& x) {
    // x may lie in this list, whose old buffer reserve frees.
    const Q copy = x;
    // Growth at least doubles the capacity, so that repeated small resizes do not reallocate each
    // time. A smaller n keeps the capacity.
    if (n > cap_) reserve(std::max(n, 2 * std::size_t{cap_}));
    for (std::size_t i = size_; i < n; ++i) data()[i] = copy;
    size_ = static_cast<std::uint32_t>(n);
  }
  template <std::input_iterator It>
  void assign(It first, It last) {
    if constexpr (std::forward_iterator<It>) {
      const auto n = static_cast<std::size_t>(std::distance(first, last));
      if (n > cap_) {
        // The range may lie in this list, so the old buffer has to last until every element is
        // copied.
        StateList fresh;
        fresh.reserve(n);
        for (; first != last; ++first) fresh.data()[fresh.size_++] = *first;
        *this = std::move(fresh);
        return;
      }
      // Fills from the front, so a forward stretch of this list can be its own source: each
      // element is read before its place is overwritten.
      std::size_t i = 0;
      for (; first != last; ++first) data()[i++] = *first;
      size_ = static_cast<std::uint32_t>(n);
    } else {
      // A single-pass range cannot be counted beforehand, so the new list grows by push_back.
      StateList fresh;
      for (; first != last; ++first) fresh.push_back(*first);
      *this = std::move(fresh);
    }
  }
  template <std::input_iterator It>
  Q* insert(const Q* pos, It first, It last) {
    // Kept as an index because reserve may replace the buffer and leave pos dangling.
    const std::size_t at = static_cast<std::size_t>(pos - data());
    // Copied out first: the range may lie in this list.
    const std::vector<Q> xs(first, last);
    const std::size_t n = xs.size();
    if (size_ + n > cap_) reserve(std::max<std::size_t>(size_ + n, 2 * std::size_t{cap_}));
    Q* p = data();
    // Inserting 7, 8 at index 1 of [1, 2] moves the 2 to index 3 and then fills indices 1 and 2,
    // giving [1, 7, 8, 2]. The old and new places of the tail can overlap, hence memmove.
    if (size_ > at) std::memmove(static_cast<void*>(p + at + n), p + at, (size_ - at) * sizeof(Q));
    if (n) std::memcpy(static_cast<void*>(p + at), xs.data(), n * sizeof(Q));
    size_ += static_cast<std::uint32_t>(n);
    return p + at;
  }
  Q* insert(const Q* pos, const Q& x) {
    const Q copy = x;
    return insert(pos, &copy, &copy + 1);
  }
  Q* erase(const Q* first, const Q* last) {
    Q* p = data();
    const std::size_t at = static_cast<std::size_t>(first - p);
    const std::size_t n = static_cast<std::size_t>(last - first);
    // Erasing indices 1 and 2 of [1, 2, 3, 4] moves one element from index 3 to index 1, giving
    // [1, 4]. The capacity stays.
    std::memmove(static_cast<void*>(p + at), p + at + n, (size_ - at - n) * sizeof(Q));
    size_ -= static_cast<std::uint32_t>(n);
    return p + at;
  }
  Q* erase(const Q* pos) { return erase(pos, pos + 1); }
  void swap(StateList& o) noexcept {
    // Three moves cover every mix of in-place and heap lists; exchanging heap_ alone would not
    // carry over elements held in place.
    StateList t(std::move(o));
    o = std::move(*this);
    *this = std::move(t);
  }

  friend bool operator==(const StateList& a, const StateList& b) {
    // The sizes are compared first because std::equal takes its length from a alone.
    return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
  }
  friend bool operator==(const StateList& a, const std::vector<Q>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }
  friend std::weak_ordering operator<=>(const StateList& a, const StateList& b) { return util::weakCompareLists(a, b); }
  // boost::hash finds this by argument-dependent lookup. Only the elements count, so a list in
  // place and an equal one on the heap hash alike.
  friend std::size_t hash_value(const StateList& a) { return boost::hash_range(a.begin(), a.end()); }

 private:
  // Room for 2 states of 8 bytes, or 16 one-byte tags.
  static constexpr std::uint32_t kInline = static_cast<std::uint32_t>(16 / sizeof(Q));

  // cap_ tells which union member is in use: exactly kInline means inline_, anything larger means
  // heap_. Every change of cap_ has to keep this.
  bool onHeap() const { return cap_ > kInline; }
  // Leaves an empty in-place list, so a second call frees nothing.
  void release() {
    if (onHeap()) ::operator delete(heap_);
    cap_ = kInline;
    size_ = 0;
  }
  // The target must own no buffer, since heap_ is overwritten without being freed. The in-place
  // array is copied whole, whatever its size_. o ends empty and in place, so its destructor leaves
  // the taken buffer alone.
  void steal(StateList& o) {
    size_ = o.size_;
    cap_ = o.cap_;
    if (o.onHeap())
      heap_ = o.heap_;
    else
      std::memcpy(static_cast<void*>(inline_), o.inline_, sizeof inline_);
    o.cap_ = kInline;
    o.size_ = 0;
  }

  std::uint32_t size_ = 0;
  std::uint32_t cap_ = kInline;
  union {
    Q inline_[kInline]{};
    Q* heap_;
  };
};

template <class F, class Q>
struct Transition {
  F symbol;
  StateList<Q> args;
  Q target;

  friend bool operator==(const Transition&, const Transition&) = default;
  friend std::weak_ordering operator<=>(const Transition& a, const Transition& b) {
    if (auto c = util::weakCompare(a.symbol, b.symbol); c != 0) return c;
    if (auto c = util::weakCompareLists(a.args, b.args); c != 0) return c;
    return util::weakCompare(a.target, b.target);
  }
  // Hashes the same three fields that equality compares, so equal transitions hash alike. A field
  // added to the struct enters the defaulted equality by itself, but must be added to the ordering
  // and here by hand.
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

  // The order of the members matters: TA values are built by position, as in TA{finals, trans,
  // eps}.
  std::vector<Q> finals;
  std::vector<Transition<F, Q>> trans;
  std::vector<EpsilonTransition<Q>> eps;
};

template <class F, class Q>
TA<F, Q> emptyTA() {
  return {};
}

template <class F, class Q>
std::vector<Q> states(const TA<F, Q>& ta) {
  // An exact count, so out allocates once: 1 final, one transition f[p,q] -> r and one epsilon
  // transition make 1 + 3 + 2 = 6.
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

// A state that is only final or only a target is absent from the result.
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

template <class F, class Q>
util::OrderedSet<Q> stateSet(const TA<F, Q>& ta) {
  // Held in a variable because both iterators must come from the same list.
  auto xs = states(ta);
  return util::OrderedSet<Q>(xs.begin(), xs.end());
}

template <class F, class Q>
util::OrderedSet<Q> sourceStateSet(const TA<F, Q>& ta) {
  auto xs = sourceStates(ta);
  return util::OrderedSet<Q>(xs.begin(), xs.end());
}

// Applies h to every symbol and g to every state occurrence separately;
// nothing is merged, so equal images stay repeated.
template <class F, class Q, class H, class G>
auto mapTA(H&& h, G&& g, const TA<F, Q>& ta)
    -> TA<std::decay_t<std::invoke_result_t<H&, const F&>>, std::decay_t<std::invoke_result_t<G&, const Q&>>> {
  using F2 = std::decay_t<std::invoke_result_t<H&, const F&>>;
  using Q2 = std::decay_t<std::invoke_result_t<G&, const Q&>>;
  TA<F2, Q2> out;
  out.finals.reserve(ta.finals.size());
  for (const auto& q : ta.finals) out.finals.push_back(g(q));
  out.trans.reserve(ta.trans.size());
  for (const auto& t : ta.trans) {
    StateList<Q2> args;
    args.reserve(t.args.size());
    // g sees the arguments before the target, and the braced lists below are evaluated from left
    // to right, so a g that numbers states on first sight gives a fixed result.
    for (const auto& q : t.args) args.push_back(g(q));
    out.trans.push_back(Transition<F2, Q2>{h(t.symbol), std::move(args), g(t.target)});
  }
  out.eps.reserve(ta.eps.size());
  for (const auto& e : ta.eps) out.eps.push_back(EpsilonTransition<Q2>{g(e.source), g(e.target)});
  return out;
}

namespace detail {
template <class ShowQ, class List>
void appendStateList(std::string& out, ShowQ& showQ, const List& qs) {
  // An empty list prints as [], so a constant a with target 0 shows as a[] -> 0.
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
  // With finals {1} and the transitions a to 0 and f on 0, 0 to 1, the first line shows [1], then
  // come "  a[] -> 0" and "  f[0,0] -> 1", and "}" closes the text.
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
