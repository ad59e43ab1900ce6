// The decision of a closed formula by the formula compiler.
//
//   decideNormalForm(fc, supply, decisionForm(f))   the decision of f
//   decideClosedParts(fc, supply, parts, ...)       that of parts taken apart
//
// decideNormalForm reads the compiler's settings: with closedParts set, a
// closed formula is decided part by part (ClosedParts), all parts in one
// compiler state, so that a relation that several parts use is built once.
// With sharedRelations set, the relations are first brought to one spelling
// each (canonicalRelations). Both keep every answer.
//
// The walk of the parts (ClosedPartsWalk) enters a part, asks the shortcuts
// what they know of it, compiles what they do not know, and finishes a part
// when its value is known, handing it to the part it is an operand of.
//
// The instantiations over the decision's symbols and sort are declared here
// and built once, in the library (ClosedPartsWalk-instances.cpp); the bodies
// are in ClosedPartsWalk-inl.hpp.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "FormulaCompiler/ClosedParts.hpp"
#include "FormulaCompiler/Data.hpp"
#include "FormulaCompiler/FormulaCompiler.hpp"
#include "FormulaLanguage/Type.hpp"
#include "Util/DecisionSymbol.hpp"

namespace tarn::formula {

// The decision of a closed formula f for the compiler's systems over its
// signature: decideNormalForm(compiler, supply, decisionForm(f)). A formula
// with a free variable stops ("decision: the formula is not closed").
//
// Without the compiler's closedParts: leading negations of the normal form
// invert the answer, a leading signature extension is entered by extending
// the signature the rest is compiled under (the formula is closed, so
// nothing outside it is widened), and the existential quantifiers below them
// are stripped: their variables become the free variables of the body,
// which holds when its automaton accepts some tuple; a body FAnd [x, FNot g]
// holds when x is not included in g, which is decided without building the
// difference. A fresh compiler state is used for every call.
template <class F, class S, class V>
bool decideNormalForm(const FormulaCompiler<F, S, V>& compiler, const ConstantSupply<F, S>& supply, Formula f);

// The value of the root of parts, decided in one fresh compiler state.
//
// A part whose value the shortcuts know (Differs parts, asked with the number
// of fresh constants in force) takes that value and is not compiled. With an
// order, the operands of an And or Or part that the shortcuts may settle
// (through negations and extensions) are asked before any operand is
// compiled, and the order is learned from the operands that compiled some
// part only. A caller gives shortcuts only over a signature whose contexts
// can be built (RelationCompiler::contextsFit): otherwise the stop that
// compiling reaches at once must be reached whatever they know. The
// compiler, supply, order and shortcuts must outlive the call.
template <class F, class S, class V>
bool decideClosedParts(const FormulaCompiler<F, S, V>& compiler, const ConstantSupply<F, S>& supply,
                       const ClosedParts& parts, OperandOrder* order = nullptr,
                       const PartShortcuts* shortcuts = nullptr);

// The walk of decideClosedParts, one object per call. Parts may nest as
// deeply as they recur, so the pending parts are frames on a heap stack;
// a part that recurs is settled once per signature.
template <class F, class S, class V>
class ClosedPartsWalk {
 public:
  ClosedPartsWalk(const FormulaCompiler<F, S, V>& compiler, const ConstantSupply<F, S>& supply,
                  const ClosedParts& parts, OperandOrder* order, const PartShortcuts* shortcuts);
  ClosedPartsWalk(const ClosedPartsWalk&) = delete;
  ClosedPartsWalk& operator=(const ClosedPartsWalk&) = delete;

  // The value of the root part. Called once.
  bool run();

 private:
  using Clock = std::chrono::steady_clock;
  struct Frame {
    std::size_t part, sig, next;
    // And, Or: the positions of the operands in the order tried (empty: as
    // written), and when the one being tried was started, with the count of
    // parts compiled then.
    std::vector<std::size_t> order = {};
    Clock::time_point started = {};
    std::uint64_t compiledBefore = 0;
  };

  // The index of sigs_[sig] extended by counts, the signature added when new.
  std::size_t extended(std::size_t sig, const std::vector<Int>& counts);
  // The number of fresh constants that signature sig adds to the compiler's.
  std::size_t freshConstants(std::size_t sig) const;

  // The part on top entered: its value set when known at once (settled
  // before, a leaf, or known to the shortcuts), its first operand pushed
  // otherwise.
  void enter();
  // A connective (Not, And, Or) on top entered.
  void enterConnective();
  // The operands of the And or Or on top that the shortcuts may settle asked
  // first; true when they settle the part (its value set), otherwise the
  // frame keeps the positions of the operands still to compile.
  bool askShortcuts(Frame& fr, const ClosedPart& p);
  // The value that the shortcuts give operand under signature sig, through
  // its negations and extensions, where they may give it the value settling;
  // nullopt when they may not, or do not know it.
  std::optional<bool> shortcutValue(std::size_t operand, std::size_t sig, bool settling);
  // The leaves that need an automaton: Holds, and Differs unless the
  // shortcuts know it.
  bool compileHolds(const ClosedPart& p, std::size_t sig);
  bool compileDiffers(std::size_t part, const ClosedPart& p, std::size_t sig);

  // The part on top has value v: popped and recorded; true when it was the
  // root. Otherwise the part below takes v (resume).
  bool finish(bool v);
  // The part on top, whose operand has value v: its own value set, or its
  // next operand pushed.
  void resume(bool v);
  // The time and settling of the operand just tried recorded in the order.
  void measure(const Frame& fr, bool settles);
  // The operand of fr at its next position pushed, timed when ordered.
  void pushNext(Frame& fr, const ClosedPart& p, bool timed);

  const FormulaCompiler<F, S, V>& compiler_;
  const ConstantSupply<F, S>& supply_;
  const ClosedParts& parts_;
  OperandOrder* order_;
  const PartShortcuts* shortcuts_;
  Data<F, S> data_;
  Log log_;
  // The signatures in force, each once; keys point into them.
  std::deque<Signature<F, S>> sigs_;
  std::deque<SigKey<F, S>> keys_;
  boost::unordered_flat_map<std::pair<std::size_t, std::size_t>, bool> settled_;
  std::uint64_t compiled_ = 0;  // the parts compiled so far
  std::vector<Frame> stack_;
  std::optional<bool> done_;  // the value of the part on top, once known
};

// The decision over the decision's symbols and sorts is built once, in the
// library (FormulaCompiler/instances.inc, ClosedPartsWalk-instances.cpp).
#define TARN_INSTANCE(...) extern template __VA_ARGS__;
#define TARN_F DecisionSymbol
#define TARN_S UnitSort
#define TARN_CLOSED_PARTS_WALK
#include "FormulaCompiler/instances.inc"

}  // namespace tarn::formula
