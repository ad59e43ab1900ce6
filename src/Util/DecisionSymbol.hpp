// The symbols and the sort inside a decision (FormulaCompiler/Decision.hpp). They live
// here, below the automata, because every area compiles its algorithms once
// for them (see the instantiation unit of each area).
#pragma once

#include "Util/Cxx20.hpp"

#include <compare>
#include <cstddef>
#include <cstdint>

namespace tarn::util {

// The one sort of every decision: all sorts are equal.
struct UnitSort {
  friend bool operator==(UnitSort, UnitSort) { return true; }
  friend std::strong_ordering operator<=>(UnitSort, UnitSort) { return std::strong_ordering::equal; }
  friend std::size_t hash_value(UnitSort) { return 0; }
};

// Symbols inside a decision: fresh constants never equal a program symbol,
// whatever its name, and come first in the order. A program symbol is held as
// its rank among the names of the decision (names in code point order), so
// comparing two of them is comparing their names, at the price of integers.
struct DecisionSymbol {
  // Fresh constants are 0, 1, 2, ...; program symbols follow from kProgram on,
  // so one integer comparison orders both kinds.
  static constexpr std::int64_t kProgram = std::int64_t{1} << 62;
  std::int64_t code = 0;
  static constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;

  static DecisionSymbol freshConstant(std::int64_t i) { return DecisionSymbol{i}; }
  static DecisionSymbol programSymbol(std::int64_t rank) { return DecisionSymbol{kProgram + rank}; }

  // The code with its sign bit flipped: unsigned keys in the order of the
  // codes. Only the least code, which no symbol has, would give 0, the key of
  // an absent entry of a tuple symbol.
  std::uint64_t packedKey() const { return static_cast<std::uint64_t>(code) ^ kSignBit; }
  static DecisionSymbol fromPackedKey(std::uint64_t k) {
    return DecisionSymbol{static_cast<std::int64_t>(k ^ kSignBit)};
  }

  friend bool operator==(DecisionSymbol, DecisionSymbol) = default;
  friend std::strong_ordering operator<=>(DecisionSymbol, DecisionSymbol) = default;
  friend std::size_t hash_value(DecisionSymbol s) { return static_cast<std::size_t>(s.code); }
};

}  // namespace tarn::util
