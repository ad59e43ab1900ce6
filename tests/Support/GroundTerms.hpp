// Every ground term over a small ranked alphabet, the reference universe of
// the tests that check an automaton against what it should accept.
//
//   height(t)              0 for a constant, else one more than the tallest argument
//   termsUpTo(sig, d)      every ground term of height at most d over (name, arity),
//                          each once, lower heights first
//   tuplesOf(terms, n)     every n-tuple of them, the last component fastest
//   matches(pattern, t)    t is an instance of pattern, each variable
//                          occurrence a wildcard of its own
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "Util/Term.hpp"

namespace tarn::support {

using Arities = std::vector<std::pair<std::string, int>>;

inline std::size_t height(const util::STerm& t) {
  std::size_t h = 0;
  for (const auto& a : t.args()) h = std::max(h, height(a) + 1);
  return h;
}

// Height by height; the terms of height h are, per symbol in the given order,
// the argument tuples over the lower terms that hold one of height h-1.
inline std::vector<util::STerm> termsUpTo(const Arities& sig, std::size_t d) {
  std::vector<util::STerm> all;
  for (std::size_t h = 0; h <= d; ++h) {
    const std::vector<util::STerm> below = all;  // terms of height < h
    std::vector<util::STerm> next;
    for (const auto& [f, n] : sig) {
      if (n == 0) {
        if (h == 0) next.push_back(util::STerm::Fun(f));
        continue;
      }
      if (h == 0 || below.empty()) continue;
      std::vector<std::size_t> idx(static_cast<std::size_t>(n), 0);
      while (true) {
        std::vector<util::STerm> args;
        bool tall = false;
        for (auto i : idx) {
          args.push_back(below[i]);
          tall = tall || height(below[i]) + 1 == h;
        }
        if (tall) next.push_back(util::STerm::Fun(f, std::move(args)));
        std::size_t k = idx.size();
        while (k > 0 && ++idx[k - 1] == below.size()) idx[--k] = 0;
        if (k == 0) break;
      }
    }
    all.insert(all.end(), next.begin(), next.end());
  }
  return all;
}

inline std::vector<std::vector<util::STerm>> tuplesOf(const std::vector<util::STerm>& terms, std::size_t n) {
  std::vector<std::vector<util::STerm>> out{{}};
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<std::vector<util::STerm>> next;
    for (const auto& t : out)
      for (const auto& u : terms) {
        auto v = t;
        v.push_back(u);
        next.push_back(std::move(v));
      }
    out = std::move(next);
  }
  return out;
}

inline bool matches(const util::STerm& pattern, const util::STerm& t) {
  if (pattern.isVar()) return true;
  if (pattern.symbol() != t.symbol() || pattern.args().size() != t.args().size()) return false;
  for (std::size_t i = 0; i < t.args().size(); ++i)
    if (!matches(pattern.args()[i], t.args()[i])) return false;
  return true;
}

}  // namespace tarn::support
