// Leaf types that count how often they are compared, to show how much work
// the order of a type built from them does per comparison.
#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>

#include <gtest/gtest.h>

#include <boost/container_hash/hash.hpp>

namespace tarn::counting {

struct OrderCounts {
  long compares = 0;   // three-way calls
  long lessCalls = 0;  // less-than calls
};

// The counts the leaves add to while a comparison is measured; none outside.
inline OrderCounts* activeCounts = nullptr;

// A value of T ordered as T is, with a three-way form: an order built from
// it should call that once per leaf it looks at and never fall back to
// less-than. Converts from T, so that composite values are written as usual.
template <class T>
struct Counted {
  T v{};
  Counted() = default;
  Counted(T x) : v(std::move(x)) {}
  Counted(const char* s) requires std::is_same_v<T, std::string> : v(s) {}

  friend std::weak_ordering operator<=>(const Counted& a, const Counted& b) {
    if (activeCounts) ++activeCounts->compares;
    return std::weak_ordering(a.v <=> b.v);
  }
  friend bool operator<(const Counted& a, const Counted& b) {
    if (activeCounts) ++activeCounts->lessCalls;
    return a.v < b.v;
  }
  friend bool operator==(const Counted& a, const Counted& b) { return a.v == b.v; }
  friend std::size_t hash_value(const Counted& a) { return boost::hash<T>{}(a.v); }
};

// The same with a bare less-than only, as some symbol types have.
template <class T>
struct LessOnly {
  T v{};
  LessOnly() = default;
  LessOnly(T x) : v(std::move(x)) {}
  LessOnly(const char* s) requires std::is_same_v<T, std::string> : v(s) {}

  friend bool operator<(const LessOnly& a, const LessOnly& b) {
    if (activeCounts) ++activeCounts->lessCalls;
    return a.v < b.v;
  }
  friend bool operator==(const LessOnly& a, const LessOnly& b) { return a.v == b.v; }
};

// A value of T ordered backwards, to show that an order built from it
// follows the order of its leaves, whatever that is.
template <class T>
struct Reversed {
  T v{};
  Reversed() = default;
  Reversed(T x) : v(std::move(x)) {}
  Reversed(const char* s) requires std::is_same_v<T, std::string> : v(s) {}

  friend std::weak_ordering operator<=>(const Reversed& a, const Reversed& b) {
    return std::weak_ordering(b.v <=> a.v);
  }
  friend bool operator==(const Reversed& a, const Reversed& b) { return a.v == b.v; }
  friend std::size_t hash_value(const Reversed& a) { return boost::hash<T>{}(a.v); }
};

inline std::string orderingName(std::weak_ordering c) { return c < 0 ? "less" : c > 0 ? "greater" : "equivalent"; }

// Runs a <=> b and both less-than directions; the three-way call must ask the
// counted leaves exactly `leaves` times and never fall back to two less-than
// calls.
template <class T>
void expectComparison(const T& a, const T& b, std::weak_ordering want, long leaves) {
  OrderCounts counts;
  activeCounts = &counts;
  const std::weak_ordering got = a <=> b;
  activeCounts = nullptr;
  EXPECT_EQ(orderingName(got), orderingName(want));
  EXPECT_EQ(counts.compares, leaves);
  EXPECT_EQ(counts.lessCalls, 0);
  EXPECT_EQ((a < b), (want < 0));
  EXPECT_EQ((b < a), (want > 0));
}

}  // namespace tarn::counting
