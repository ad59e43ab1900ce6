// The decision of one candidate: the formula over the candidate's systems
// followed by the fixed systems, over the ground terms of the working
// signature (the library's formula::Decision).
#pragma once

#include <memory>
#include <vector>

#include "FormulaLanguage/Type.hpp"
#include "Problem/Packed.hpp"
#include "Type.hpp"

namespace tarn::app {

// Deciders for the parsed formula and the fixed systems: the formula is
// brought into normal form once, the fixed systems and the decision
// signature are translated once per working signature. The fixed systems are
// held packed, as problem files bring them in.
std::unique_ptr<DeciderFactory> makePackedDeciderFactory(const formula::Formula& formula,
                                                         std::vector<problem::PackedSystem> fixedSystems);
// The same for fixed systems given as terms.
std::unique_ptr<DeciderFactory> makeDeciderFactory(const formula::Formula& formula, std::vector<System> fixedSystems);

}  // namespace tarn::app
