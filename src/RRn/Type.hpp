// Regular relations: n-ary relations on ground terms, recognised by one tree
// automaton that reads the terms of a tuple laid over each other. Every node of
// that overlay carries a TupleSymbol with one optional symbol per track; an
// absent entry pads a track whose term has no node at the position.
//
// RRn<F, S, Q> follows SortedSignature<F, S> and TA<.., Q> in the order of its
// type parameters: symbols, sorts, states.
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
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "TA/Type.hpp"
#include "Util/Order.hpp"
#include "Util/Signature.hpp"

namespace tarn::rrn {

// A symbol type whose natural order is that of a 64-bit key: packedKey() is at
// least 1 (0 stands for an absent entry), keys order as the symbols do under
// <=>, and fromPackedKey inverts packedKey.
template <class F>
concept PackedSymbol = requires(const F& f, std::uint64_t k) {
  { f.packedKey() } -> std::same_as<std::uint64_t>;
  { F::fromPackedKey(k) } -> std::same_as<F>;
};

// One optional symbol per track; the empty list is the symbol of arity 0.
// Most relations have one or two tracks, which fit without an allocation.
template <class F>
class TupleSymbol : public boost::container::small_vector<std::optional<F>, 2> {
  using Base = boost::container::small_vector<std::optional<F>, 2>;

 public:
  using Base::Base;
  TupleSymbol() = default;

  // Entry by entry from entry 0, an absent entry before every present one, a
  // proper prefix first: the order of the packed form below.
  friend std::weak_ordering operator<=>(const TupleSymbol& a, const TupleSymbol& b) {
    return ::tarn::util::weakCompareLists(a, b);
  }
  friend bool operator==(const TupleSymbol& a, const TupleSymbol& b) {
    return static_cast<const Base&>(a) == static_cast<const Base&>(b);
  }
};

// Symbols with a packed key are held as a list of keys, 0 for an absent
// entry, with up to three entries in place. The keys order tuple symbols as
// their entries do (absent first, a proper prefix first), so sorting and
// comparing compare words. Entries read as std::optional<F> values; entries of
// a modifiable tuple symbol are written through a reference proxy.
template <PackedSymbol F>
class TupleSymbol<F> {
 public:
  using value_type = std::optional<F>;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::optional<F>;
    using difference_type = std::ptrdiff_t;
    using reference = std::optional<F>;
    using pointer = void;
    const_iterator() = default;
    explicit const_iterator(const std::uint64_t* p) : p_(p) {}
    std::optional<F> operator*() const { return entry(*p_); }
    std::optional<F> operator[](difference_type n) const { return entry(p_[n]); }
    const_iterator& operator++() {
      ++p_;
      return *this;
    }
    const_iterator operator++(int) {
      auto r = *this;
      ++p_;
      return r;
    }
    const_iterator& operator--() {
      --p_;
      return *this;
    }
    const_iterator operator--(int) {
      auto r = *this;
      --p_;
      return r;
    }
    const_iterator& operator+=(difference_type n) {
      p_ += n;
      return *this;
    }
    const_iterator& operator-=(difference_type n) {
      p_ -= n;
      return *this;
    }
    friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
    friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
    friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
    friend difference_type operator-(const_iterator a, const_iterator b) { return a.p_ - b.p_; }
    friend bool operator==(const_iterator a, const_iterator b) { return a.p_ == b.p_; }
    friend auto operator<=>(const_iterator a, const_iterator b) { return a.p_ <=> b.p_; }
    const std::uint64_t* key() const { return p_; }

   private:
    const std::uint64_t* p_ = nullptr;
  };
  using iterator = const_iterator;

  // An entry of a modifiable tuple symbol: reads as the optional symbol,
  // assigning an optional symbol writes the entry.
  class reference {
   public:
    reference(TupleSymbol& s, std::size_t i) : key_(&s.data()[i]) {}
    reference& operator=(const std::optional<F>& x) {
      *key_ = keyOf(x);
      return *this;
    }
    reference& operator=(const reference& r) { return *this = static_cast<std::optional<F>>(r); }
    operator std::optional<F>() const { return entry(*key_); }
    explicit operator bool() const { return *key_ != 0; }
    bool has_value() const { return *key_ != 0; }
    F operator*() const { return F::fromPackedKey(*key_); }

   private:
    std::uint64_t* key_;
  };

  TupleSymbol() = default;
  explicit TupleSymbol(std::size_t n) : TupleSymbol() { resize(n); }
  TupleSymbol(std::initializer_list<std::optional<F>> xs) : TupleSymbol() {
    reserve(xs.size());
    for (const auto& x : xs) data()[size_++] = keyOf(x);
  }
  TupleSymbol(const TupleSymbol& o) : TupleSymbol() {
    reserve(o.size_);
    std::memcpy(data(), o.data(), o.size_ * sizeof(std::uint64_t));
    size_ = o.size_;
  }
  TupleSymbol(TupleSymbol&& o) noexcept { take(o); }
  TupleSymbol& operator=(const TupleSymbol& o) {
    if (this != &o) {
      size_ = 0;
      reserve(o.size_);
      std::memcpy(data(), o.data(), o.size_ * sizeof(std::uint64_t));
      size_ = o.size_;
    }
    return *this;
  }
  TupleSymbol& operator=(TupleSymbol&& o) noexcept {
    if (this != &o) {
      release();
      take(o);
    }
    return *this;
  }
  ~TupleSymbol() { release(); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::size_t capacity() const { return cap_; }
  const_iterator begin() const { return const_iterator(data()); }
  const_iterator end() const { return const_iterator(data() + size_); }
  std::optional<F> operator[](std::size_t i) const { return entry(data()[i]); }
  reference operator[](std::size_t i) { return reference(*this, i); }
  std::optional<F> front() const { return entry(data()[0]); }
  std::optional<F> back() const { return entry(data()[size_ - 1]); }

  void reserve(std::size_t n) {
    if (n <= cap_) return;
    auto* p = new std::uint64_t[n];
    std::memcpy(p, data(), size_ * sizeof(std::uint64_t));
    release();
    heap_ = p;
    cap_ = static_cast<std::uint32_t>(n);
  }
  void push_back(const std::optional<F>& x) {
    if (size_ == cap_) reserve(2 * std::size_t{cap_});
    data()[size_++] = keyOf(x);
  }
  void pop_back() { --size_; }
  void clear() { size_ = 0; }
  // New entries are absent.
  void resize(std::size_t n) {
    reserve(n);
    for (std::size_t i = size_; i < n; ++i) data()[i] = 0;
    size_ = static_cast<std::uint32_t>(n);
  }
  template <class It>
  const_iterator insert(const_iterator pos, It first, It last) {
    const std::size_t at = static_cast<std::size_t>(pos.key() - data());
    // The keys first: the range may lie in this symbol, whose storage may move.
    boost::container::small_vector<std::uint64_t, 4> keys;
    if constexpr (std::is_same_v<It, const_iterator>) {
      keys.assign(first.key(), last.key());
    } else {
      for (; first != last; ++first) keys.push_back(keyOf(*first));
    }
    makeRoom(at, keys.size());
    std::memcpy(data() + at, keys.data(), keys.size() * sizeof(std::uint64_t));
    return const_iterator(data() + at);
  }

  // The keys, one per entry.
  const std::uint64_t* keys() const { return data(); }

  friend bool operator==(const TupleSymbol& a, const TupleSymbol& b) {
    return a.size_ == b.size_ && std::memcmp(a.data(), b.data(), a.size_ * sizeof(std::uint64_t)) == 0;
  }
  friend std::strong_ordering operator<=>(const TupleSymbol& a, const TupleSymbol& b) {
    const std::uint32_t n = a.size_ < b.size_ ? a.size_ : b.size_;
    const std::uint64_t* x = a.data();
    const std::uint64_t* y = b.data();
    for (std::uint32_t i = 0; i < n; ++i)
      if (x[i] != y[i]) return x[i] < y[i] ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.size_ <=> b.size_;
  }
  friend std::size_t hash_value(const TupleSymbol& t) {
    std::size_t seed = t.size_;
    for (std::uint32_t i = 0; i < t.size_; ++i) boost::hash_combine(seed, t.data()[i]);
    return seed;
  }

 private:
  static constexpr std::uint32_t kInline = 3;

  static std::uint64_t keyOf(const std::optional<F>& x) { return x ? x->packedKey() : 0; }
  static std::optional<F> entry(std::uint64_t k) { return k ? std::optional<F>(F::fromPackedKey(k)) : std::nullopt; }
  bool onHeap() const { return cap_ > kInline; }
  std::uint64_t* data() { return onHeap() ? heap_ : inline_; }
  const std::uint64_t* data() const { return onHeap() ? heap_ : inline_; }
  void release() {
    if (onHeap()) delete[] heap_;
    cap_ = kInline;
  }
  // Takes o's entries and leaves o empty; this holds none beforehand.
  void take(TupleSymbol& o) noexcept {
    size_ = o.size_;
    cap_ = o.cap_;
    if (o.onHeap()) {
      heap_ = o.heap_;
      o.cap_ = kInline;
    } else {
      std::memcpy(inline_, o.inline_, sizeof inline_);
    }
    o.size_ = 0;
  }
  // Opens n slots at position at, to be written by the caller.
  void makeRoom(std::size_t at, std::size_t n) {
    if (size_ + n > cap_) reserve(std::max<std::size_t>(size_ + n, 2 * std::size_t{cap_}));
    std::memmove(data() + at + n, data() + at, (size_ - at) * sizeof(std::uint64_t));
    size_ += static_cast<std::uint32_t>(n);
  }

  std::uint32_t size_ = 0;
  std::uint32_t cap_ = kInline;
  union {
    std::uint64_t inline_[kInline]{};
    std::uint64_t* heap_;
  };
};

// Equality of two optional symbols under the equivalence of their order.
template <class F>
bool sameEntry(const std::optional<F>& x, const std::optional<F>& y) {
  if (!x || !y) return !x && !y;
  return ::tarn::util::equivalent(*x, *y);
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
std::string showRRn(const ShowF& showF, const ShowS& showS, const ShowQ& showQ, const RRn<F, S, Q>& r, int prec = 0) {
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
