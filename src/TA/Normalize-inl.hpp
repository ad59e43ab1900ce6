// The bodies of TA/Normalize.hpp.
#pragma once

#include "TA/Normalize.hpp"

#include <algorithm>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/container/small_vector.hpp>
#include <boost/container_hash/hash.hpp>
#include <boost/unordered/unordered_flat_map.hpp>

namespace tarn::ta {

namespace normalize_detail {

// Symbols that a hash table can rank: equal under the order only when they
// are the same value, so that hashing finds each class of the order once.
template <class F>
concept RankableSymbol = std::three_way_comparable<F, std::strong_ordering> && requires(const F& f) {
  { boost::hash<F>{}(f) } -> std::convertible_to<std::size_t>;
};

// Lists shorter than this are sorted by comparisons where their digits do
// not fit one word: they cost less than the passes' tables.
inline constexpr std::size_t kRadixFrom = 64;
// Symbols looked up along the list of those met while it is this short.
inline constexpr std::size_t kShortList = 16;

}  // namespace normalize_detail

template <class F>
void sortUniqueTransitions(std::vector<Transition<F, StateId>>& ts) {
  if constexpr (!normalize_detail::RankableSymbol<F>) {
    util::sortUnique(ts);
  } else {
    std::size_t i = 1;
    while (i < ts.size() && ts[i - 1] < ts[i]) ++i;
    if (i >= ts.size()) return;
    const std::size_t n = ts.size();
    StateId lo = std::numeric_limits<StateId>::max(), hi = std::numeric_limits<StateId>::min();
    std::size_t widest = 0;
    for (const auto& t : ts) {
      lo = std::min(lo, t.target);
      hi = std::max(hi, t.target);
      for (StateId q : t.args) {
        lo = std::min(lo, q);
        hi = std::max(hi, q);
      }
      widest = std::max(widest, t.args.size());
    }
    const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo) + 1;

    // The symbols ranked: usually few, each met many times, so one already
    // listed is found by a look at the last one met or along the short list;
    // a longer list is kept by a hash table. keys[k] holds the symbol's
    // place in that list until the words are made.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keys(n);
    boost::container::small_vector<const F*, normalize_detail::kShortList + 1> distinct;
    {
      boost::unordered_flat_map<F, std::uint32_t, boost::hash<F>> provisional;
      std::uint32_t last = 0;
      for (std::size_t k = 0; k < n; ++k) {
        const F& f = ts[k].symbol;
        std::uint32_t s = static_cast<std::uint32_t>(distinct.size());
        if (!distinct.empty() && util::equivalent(*distinct[last], f)) {
          s = last;
        } else if (distinct.size() <= normalize_detail::kShortList) {
          for (std::uint32_t j = 0; j < distinct.size(); ++j)
            if (util::equivalent(*distinct[j], f)) {
              s = j;
              break;
            }
          if (s == distinct.size()) {
            distinct.push_back(&f);
            if (distinct.size() > normalize_detail::kShortList)
              for (std::uint32_t j = 0; j < distinct.size(); ++j) provisional.emplace(*distinct[j], j);
          }
        } else {
          const auto [it, fresh] = provisional.try_emplace(f, s);
          if (fresh) distinct.push_back(&f);
          s = it->second;
        }
        keys[k] = {s, static_cast<std::uint32_t>(k)};
        last = s;
      }
    }
    boost::container::small_vector<std::uint32_t, normalize_detail::kShortList + 1> byOrder(distinct.size()),
        rank(distinct.size());
    for (std::uint32_t s = 0; s < byOrder.size(); ++s) byOrder[s] = s;
    std::sort(byOrder.begin(), byOrder.end(),
              [&](std::uint32_t a, std::uint32_t b) { return *distinct[a] < *distinct[b]; });
    for (std::uint32_t r = 0; r < byOrder.size(); ++r) rank[byOrder[r]] = r;

    // The digits of a transition, most significant first: the rank of its
    // symbol, each argument position (0 past the end of the list, so that a
    // proper prefix comes first; state q is q - lo + 1), the target (q - lo).
    // Where they fit one word, the words are sorted; else, where the states
    // span little, the digits by passes; else the transitions themselves.
    const auto bits = [](std::uint64_t values) {
      int b = 0;
      while (b < 64 && (values - 1) >> b != 0) ++b;
      return b;
    };
    const int rankBits = bits(std::max<std::uint64_t>(distinct.size(), 1)), stateBits = bits(span + 1);
    std::vector<Transition<F, StateId>> out;
    if (span < (std::uint64_t{1} << 32) && rankBits + static_cast<int>(widest + 1) * stateBits <= 64) {
      for (std::size_t k = 0; k < n; ++k) {
        const auto& t = ts[k];
        std::uint64_t key = rank[keys[k].first];
        for (std::size_t p = 0; p < widest; ++p)
          key = key << stateBits | (p < t.args.size() ? static_cast<std::uint64_t>(t.args[p] - lo) + 1 : 0);
        keys[k].first = key << stateBits | static_cast<std::uint64_t>(t.target - lo);
      }
      std::sort(keys.begin(), keys.end());
      out.reserve(n);
      for (std::size_t k = 0; k < n; ++k)
        if (k == 0 || keys[k].first != keys[k - 1].first) out.push_back(std::move(ts[keys[k].second]));
    } else if (n >= normalize_detail::kRadixFrom && span <= 4 * n && widest <= 8 &&
               n < std::numeric_limits<std::uint32_t>::max()) {
      const std::size_t width = widest + 2;
      std::vector<std::uint32_t> digits(n * width, 0);
      for (std::size_t k = 0; k < n; ++k) {
        std::uint32_t* d = digits.data() + k * width;
        const auto& t = ts[k];
        d[0] = rank[keys[k].first];
        for (std::size_t p = 0; p < t.args.size(); ++p) d[1 + p] = static_cast<std::uint32_t>(t.args[p] - lo) + 1;
        d[width - 1] = static_cast<std::uint32_t>(t.target - lo);
      }
      // Least significant digit first: each pass is stable, so the last
      // leaves the positions in the order of all digits.
      std::vector<std::uint32_t> all(n), spare(n), counts;
      for (std::uint32_t k = 0; k < n; ++k) all[k] = k;
      const auto pass = [&](std::size_t pos, std::size_t range) {
        counts.assign(range + 1, 0);
        for (std::uint32_t k : all) ++counts[digits[k * width + pos] + 1];
        for (std::size_t d = 0; d < range; ++d) counts[d + 1] += counts[d];
        for (std::uint32_t k : all) spare[counts[digits[k * width + pos]]++] = k;
        all.swap(spare);
      };
      for (std::size_t pos = width; pos-- > 0;) pass(pos, pos == 0 ? distinct.size() : span + 1);
      out.reserve(n);
      for (std::size_t k = 0; k < n; ++k) {
        const std::uint32_t* d = digits.data() + std::size_t{all[k]} * width;
        if (k > 0 && std::equal(d, d + width, digits.data() + std::size_t{all[k - 1]} * width)) continue;
        out.push_back(std::move(ts[all[k]]));
      }
    } else {
      util::sortUnique(ts);
      return;
    }
    ts = std::move(out);
  }
}

template <class F, class Q>
TA<F, Q> normalizeTA(TA<F, Q> ta) {
  util::sortUnique(ta.finals);
  if constexpr (std::is_same_v<Q, StateId>) {
    sortUniqueTransitions(ta.trans);
  } else {
    util::sortUnique(ta.trans);
  }
  util::sortUnique(ta.eps);
  return ta;
}

}  // namespace tarn::ta
