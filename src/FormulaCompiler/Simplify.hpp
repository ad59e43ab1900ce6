// Existential normal form: no FForall, no FRestrict, a negation only directly
// above an atom, an FExists or an FExtendSig of an atom, and every FExtendSig
// moved below the FNot and FExists nodes that lead its transformed body.
// Quantifiers stay at their binder depth and lists keep length and order.
//
//   exForm(f)                  exFormWith(false, f)
//   exFormWith(negated, f)     the normal form of f, or of its negation
//   pushExtendSig(f, n)        FExtendSig of count n inserted below f's leading
//                              FNot/FExists chain
//   exFormScoped(f)            the same normal form with every FExtendSig left
//                              where it stands (its body normalised with the
//                              polarity in force), so no quantifier moves into or
//                              out of an extension; a negation never stands
//                              above an FExtendSig. The decision uses this form.
//
// An FRestrict is a fatal stop: eliminate restrictions first.
#pragma once

#include "FormulaLanguage/Type.hpp"

namespace tarn::formula {

Formula exForm(const Formula& f);
Formula exFormWith(bool negated, const Formula& f);
Formula pushExtendSig(const Formula& f, Int n);
Formula exFormScoped(const Formula& f);

}  // namespace tarn::formula
