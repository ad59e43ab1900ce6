// The decision of one candidate: the formula over the candidate's systems
// followed by the fixed systems, over the ground terms of the working
// signature with a single sort and a supply of fresh constants.
#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <boost/container_hash/hash.hpp>

#include "ArgumentParser.hpp"
#include "Enumeration.hpp"
#include "Formula/Type.hpp"
#include "Search.hpp"
#include "Util/Signature.hpp"

namespace tarn::app {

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
  bool program = false;
  std::int64_t index = 0;  // fresh constants: the index; program symbols: the rank

  static DecisionSymbol freshConstant(std::int64_t i) { return DecisionSymbol{false, i}; }
  static DecisionSymbol programSymbol(std::int64_t rank) { return DecisionSymbol{true, rank}; }

  friend bool operator==(const DecisionSymbol&, const DecisionSymbol&) = default;
  friend std::strong_ordering operator<=>(const DecisionSymbol&, const DecisionSymbol&) = default;
  friend std::size_t hash_value(const DecisionSymbol& s) {
    return static_cast<std::size_t>(s.index) * 2 + static_cast<std::size_t>(s.program);
  }
};

util::SortedSignature<std::string, UnitSort> toAritySignature(const Signature& signature);

// The distinct (symbol, argument sorts, result sort) entries, ascending.
std::set<util::SymbolDecl<std::string, std::string>> signatureTripleSet(
    const std::vector<util::SymbolDecl<std::string, std::string>>& entries);

// Deciders for the parsed formula and the fixed systems: the formula is
// brought into normal form once, the fixed systems are translated once, the
// decision signature once per working signature.
std::unique_ptr<DeciderFactory> makeDeciderFactory(const formula::Formula& formula,
                                                   const std::vector<System>& fixedSystems);

// satisfies over the working signature: true when the formula holds for the
// systems (a candidate's, then the fixed ones).
bool satisfiesWithArities(const Signature& signature, const std::vector<System>& systems,
                          const formula::Formula& formula);

}  // namespace tarn::app
