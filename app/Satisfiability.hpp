// The decision of one candidate: the formula over the candidate's systems
// followed by the fixed systems, over the ground terms of the working
// signature (the library's formula::Decision).
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FormulaLanguage/Type.hpp"
#include "Options.hpp"
#include "Problem/Packed.hpp"
#include "Type.hpp"
#include "Util/RankedSignature.hpp"
#include "Util/Signature.hpp"

namespace tarn::app {

// The distinct (symbol, argument sorts, result sort) entries, ascending.
std::set<util::SymbolDecl<std::string, std::string>> signatureTripleSet(
    const std::vector<util::SymbolDecl<std::string, std::string>>& entries);

// The signature a run starts from: the working signature's symbols, then the
// problem files' declarations, every name once, where it first occurs (a
// repeat would enumerate every term, rule and system once per copy); the
// default signature when there is no working signature and no problem file.
util::RankedSignature startSignature(const Options& options,
                                     const std::vector<util::SymbolDecl<std::string, std::string>>& declarations,
                                     bool noProblems);

// Deciders for the parsed formula and the fixed systems: the formula is
// brought into normal form once, the fixed systems and the decision
// signature are translated once per working signature. The fixed systems are
// held packed, as problem files bring them in.
std::unique_ptr<DeciderFactory> makePackedDeciderFactory(const formula::Formula& formula,
                                                         std::vector<problem::PackedSystem> fixedSystems);
// The same for fixed systems given as terms.
std::unique_ptr<DeciderFactory> makeDeciderFactory(const formula::Formula& formula, std::vector<System> fixedSystems);

// satisfies over the working signature: true when the formula holds for the
// systems (a candidate's, then the fixed ones).
bool satisfiesWithArities(const util::RankedSignature& signature, const std::vector<System>& systems,
                          const formula::Formula& formula);

}  // namespace tarn::app
