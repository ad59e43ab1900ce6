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
// whatever its name, and come first in the order.
struct DecisionSymbol {
  bool fresh = false;
  UnitSort sort;          // fresh constants only
  std::int64_t index = 0; // fresh constants only
  std::string name;       // program symbols only

  static DecisionSymbol freshConstant(std::int64_t i) { return DecisionSymbol{true, {}, i, {}}; }
  static DecisionSymbol program(std::string n) { return DecisionSymbol{false, {}, 0, std::move(n)}; }

  friend bool operator==(const DecisionSymbol&, const DecisionSymbol&) = default;
  friend std::strong_ordering operator<=>(const DecisionSymbol& a, const DecisionSymbol& b) {
    if (a.fresh != b.fresh) return a.fresh ? std::strong_ordering::less : std::strong_ordering::greater;
    if (a.fresh) return a.index <=> b.index;
    return a.name <=> b.name;
  }
  friend std::size_t hash_value(const DecisionSymbol& s) {
    std::size_t h = s.fresh ? boost::hash<std::int64_t>{}(s.index) : boost::hash<std::string>{}(s.name);
    boost::hash_combine(h, s.fresh);
    return h;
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
