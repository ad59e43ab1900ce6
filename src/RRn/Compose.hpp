// The composition of two binary relations as one product over their shared
// middle track: the pairs (x, z) with (x, y) in r and (y, z) in s for some
// term y.
//
//   rrnComposable(r, terms, s)        whether rrnCompose takes these operands
//   rrnCompose(r, terms, s)           the composition, finished
//
// terms is the unary relation of all terms of the signature in force; it reads
// the tracks that one operand does not have (z beside r, x beside s), so
// that only pairs of terms remain. The product's states are quadruples
// (p, a, b, q): a state p of r over (x, y), a of terms over z, b of terms
// over x, q of s over (y, z), each absent where its tracks have no node (a
// term that ends pads its track). A transition of the product reads a symbol
// on the three tracks with one transition of each component whose tracks are
// present there, the middle track's entry being the same for r and s and the
// number of arguments the same on both sides; the middle track is dropped,
// and an argument that lies on the middle track alone goes with it.
//
// Only quadruples reachable from the final ones are built (top-down), of
// which the productive and then the reachable ones are kept: exactly the
// automaton that the construction through cylinders gives,
//
//   trim (normalise (renumber (project [0, 2] (trim (trim (prod r terms) ∩ trim (prod terms s))))))
//
// with its numbering: a quadruple is numbered by its rank among the
// quadruples of the trimmed three-track product, in the order of their four
// components (absent before present; states by value). Transitions and
// finals are sorted (tuple symbols entry by entry) and kept once; the
// result is trimmed, has no epsilon transitions, arity 2 and the signature
// mergeSignatures(mergeSignatures(r, terms), mergeSignatures(terms, s)).
//
// rrnComposable: r and s of arity 2 with two entries per symbol, terms of
// arity 1 with one present entry per symbol, no epsilon transitions, and
// few enough states that a quadruple is one 64-bit key. A caller falls back on
// the cylinders for anything else.
#pragma once

#include <functional>

#include "RRn/Type.hpp"
#include "TA/Type.hpp"
#include "Util/DecisionSymbol.hpp"

namespace tarn::rrn {

template <class F, class S>
bool rrnComposable(const RRn<F, S, ta::StateId>& r, const RRn<F, S, ta::StateId>& terms,
                   const RRn<F, S, ta::StateId>& s);

// Stops as the projection does ("RRn.project: symbol not in signature") when
// a kept transition reads a symbol that no declaration has.
template <class F, class S>
RRn<F, S, ta::StateId> rrnCompose(const RRn<F, S, ta::StateId>& r, const RRn<F, S, ta::StateId>& terms,
                                  const RRn<F, S, ta::StateId>& s);

// Built once, in the library (RRn/Compose-instances.cpp, from RRn/instances.inc).
#define TARN_INSTANCE(...) extern template __VA_ARGS__;
#define TARN_F util::DecisionSymbol
#define TARN_S util::UnitSort
#define TARN_RRN_COMPOSE
#include "RRn/instances.inc"

}  // namespace tarn::rrn
