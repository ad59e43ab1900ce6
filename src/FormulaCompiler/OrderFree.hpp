// Formulas the same up to order, which the search compares to find the
// exchanges of systems that a formula allows (app/Renaming.hpp):
//
//   orderFreeForm(f, budget)        an equivalent formula that is the same for
//                                   formulas that differ only in what may be
//                                   reordered
//   renumberSystems(f, to)          the references to systems renumbered
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "FormulaLanguage/Type.hpp"

namespace tarn::formula {

// A formula equivalent to f that two formulas share when they differ only in
// the order and nesting of the operands of FAnd and of FOr (repeated operands
// and FTrue in FAnd, FFalse in FOr counting for nothing), in the order of the
// variables of a block of like quantifiers (up to five; a longer block keeps
// its order), in the spellings of relations that canonicalRelations meets, in
// the direction of an atom x R x (which holds just when x R⁻ x does) and in
// double negations. Each step keeps the meaning, so formulas of one form are
// equivalent; equivalent formulas may have different forms. Every subformula
// formed, every order of a block's variables tried and every node respelt
// uses up budget; nothing when it runs out, or for a formula nested more
// than 256 formulas deep.
std::optional<Formula> orderFreeForm(const Formula& f, std::int64_t& budget);

// f with every reference to a system i below to.size() turned into one to
// to[i], the others as they are: for f without restrictions, f over the
// systems numbered so (a restriction's own list is left as it is).
Formula renumberSystems(const Formula& f, const std::vector<Int>& to);

}  // namespace tarn::formula
