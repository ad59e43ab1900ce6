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

#include "Formula/Type.hpp"
#include "Type.hpp"
#include "Util/RankedSignature.hpp"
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
  // Fresh constants are 0, 1, 2, ...; program symbols follow from kProgram on,
  // so one integer comparison orders both kinds.
  static constexpr std::int64_t kProgram = std::int64_t{1} << 62;
  std::int64_t code = 0;

  static DecisionSymbol freshConstant(std::int64_t i) { return DecisionSymbol{i}; }
  static DecisionSymbol programSymbol(std::int64_t rank) { return DecisionSymbol{kProgram + rank}; }
  bool isProgram() const { return code >= kProgram; }

  friend bool operator==(DecisionSymbol, DecisionSymbol) = default;
  friend std::strong_ordering operator<=>(DecisionSymbol, DecisionSymbol) = default;
  friend std::size_t hash_value(DecisionSymbol s) { return static_cast<std::size_t>(s.code); }
};

util::SortedSignature<std::string, UnitSort> toAritySignature(const util::RankedSignature& signature);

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
bool satisfiesWithArities(const util::RankedSignature& signature, const std::vector<System>& systems,
                          const formula::Formula& formula);

}  // namespace tarn::app
