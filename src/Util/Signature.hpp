// Sorted signatures: each declaration gives a symbol, the sorts of its
// arguments (left to right) and its result sort. A signature is a plain list
// in build order; repeated declarations are allowed.
//
//   SymbolDecl<F, S>{symbol, argSorts, resultSort}   structural order
//   SortedSignature<F, S> = std::vector<SymbolDecl<F, S>>
//   signatureEntries(sig)   [(symbol, (argSorts, resultSort))], signature order
//   symbolLookup(sig)       function symbol -> optional (argSorts, resultSort)
//                           of the symbol's last declaration
//   allSorts(sig)           per declaration: result sort, then argument sorts
//   signatureSorts(sig)        distinct sorts, ascending
//   arities(sig)            [(symbol, number of argument sorts)]
//
// A declaration has the shape of a transition over sorts: read as transitions
// (ta::Transition{symbol, argSorts, resultSort}) a signature accepts in sort s
// the well-sorted terms of sort s.
#pragma once

#include <compare>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <boost/container_hash/hash.hpp>

#include "Util/Order.hpp"
#include "Util/Set.hpp"

namespace tarn::util {

template <class F, class S>
struct SymbolDecl {
  F symbol;
  std::vector<S> argSorts;
  S resultSort;

  friend bool operator==(const SymbolDecl&, const SymbolDecl&) = default;
  friend std::weak_ordering operator<=>(const SymbolDecl& a, const SymbolDecl& b) {
    if (auto c = weakCompare(a.symbol, b.symbol); c != 0) return c;
    if (auto c = weakCompareLists(a.argSorts, b.argSorts); c != 0) return c;
    return weakCompare(a.resultSort, b.resultSort);
  }
  friend std::size_t hash_value(const SymbolDecl& d) {
    std::size_t seed = boost::hash<F>{}(d.symbol);
    boost::hash_combine(seed, d.argSorts);
    boost::hash_combine(seed, d.resultSort);
    return seed;
  }
};

template <class F, class S>
using SortedSignature = std::vector<SymbolDecl<F, S>>;

template <class F, class S>
std::vector<std::pair<F, std::pair<std::vector<S>, S>>> signatureEntries(const SortedSignature<F, S>& sig) {
  std::vector<std::pair<F, std::pair<std::vector<S>, S>>> out;
  out.reserve(sig.size());
  for (const auto& d : sig) out.push_back({d.symbol, {d.argSorts, d.resultSort}});
  return out;
}

// The lookup table is built once per signature and shared by every copy of the
// returned function.
template <class F, class S>
class SymbolLookup {
 public:
  using Entry = std::pair<std::vector<S>, S>;

  explicit SymbolLookup(const SortedSignature<F, S>& sig) {
    auto table = std::make_shared<std::map<F, Entry, std::less<>>>();
    for (const auto& d : sig) table->insert_or_assign(d.symbol, Entry{d.argSorts, d.resultSort});
    table_ = std::move(table);
  }

  std::optional<Entry> operator()(const F& f) const {
    auto it = table_->find(f);
    if (it == table_->end()) return std::nullopt;
    return it->second;
  }

 private:
  std::shared_ptr<const std::map<F, Entry, std::less<>>> table_;
};

template <class F, class S>
SymbolLookup<F, S> symbolLookup(const SortedSignature<F, S>& sig) {
  return SymbolLookup<F, S>(sig);
}

template <class F, class S>
std::vector<S> allSorts(const SortedSignature<F, S>& sig) {
  std::vector<S> out;
  for (const auto& d : sig) {
    out.push_back(d.resultSort);
    out.insert(out.end(), d.argSorts.begin(), d.argSorts.end());
  }
  return out;
}

template <class F, class S>
std::vector<S> signatureSorts(const SortedSignature<F, S>& sig) {
  return nubSorted(allSorts(sig));
}

template <class F, class S>
std::vector<std::pair<F, int>> arities(const SortedSignature<F, S>& sig) {
  std::vector<std::pair<F, int>> out;
  out.reserve(sig.size());
  for (const auto& d : sig) out.emplace_back(d.symbol, static_cast<int>(d.argSorts.size()));
  return out;
}

}  // namespace tarn::util
