// A closed formula in decision form, taken apart into closed parts that a
// decision settles one at a time: a closed subformula is a truth value, so
// the operands of a closed connective are decided separately, and the first
// one that settles the connective ends it.
//
//   ClosedParts plan(f);        f closed, in decision form (decisionForm)
//   plan.root()                 the index of the part whose answer is f's
//   plan.part(i)                one part; its operands have smaller indices
//
// Below the existential quantifiers of a part, one level down: a conjunction
// whose operands fall into groups that share no variable is the conjunction
// of one closed part per group (each group's variables quantified over it
// alone, renumbered from 0 in their order, so that equal groups are one
// formula) and of its closed operands; a disjunction is the disjunction of
// its operands, each quantified over its own variables. A body that is a
// conjunction with negated operands holds when the tuples of the others are
// not all tuples of the negated ones: an inclusion, decided without building
// the difference; a lone negated body compares with every tuple.
//
// Meaning kept exactly as the compiler gives it: a quantifier over a variable
// that its body does not use is dropped, so a closed disjunct below a
// quantifier that other disjuncts use holds only where some ground term
// exists (the Inhabited part).
//
// Formulas nest as deeply as the parser allows; parts nest at most kMaxDepth
// deep, and a closed subformula below that depth is one part, compiled whole.
// A subformula that recurs (one node at several places, as equivalences
// repeat their operands) is one part: the parts form a graph as small as the
// formula's, and a decision settles each part once per signature.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "FormulaLanguage/Type.hpp"

namespace tarn::formula {

struct ClosedPart {
  enum class Kind : std::uint8_t {
    Truth,      // value
    Not,        // the opposite of operands[0]
    And,        // every operand holds, tried left to right
    Or,         // some operand holds, tried left to right
    Extend,     // operands[0] over the signature extended by counts (outermost first)
    Inhabited,  // the signature in force has a ground term
    Holds,      // some tuple of the free variables of body satisfies it
    Differs,    // some tuple of body (FTrue: any tuple) satisfies no disjunct of other
  };
  Kind kind = Kind::Truth;
  bool value = false;
  std::vector<std::size_t> operands;
  std::vector<Int> counts;
  Formula body;
  Formula other;
};

class ClosedParts {
 public:
  static constexpr int kMaxDepth = 64;

  // A formula with a free variable or a negative index stops with
  // "decision: the formula is not closed".
  explicit ClosedParts(const Formula& closed);

  std::size_t root() const { return root_; }
  const ClosedPart& part(std::size_t i) const { return parts_[i]; }
  std::size_t size() const { return parts_.size(); }

 private:
  std::size_t add(ClosedPart p);
  std::size_t closed(const Formula& f, int depth);
  std::size_t closedPart(const Formula& f, int depth);
  std::size_t existential(const Formula& body, int depth);
  std::size_t existentialPart(const Formula& body, int depth);
  std::size_t conjunctionBody(const Formula& body, int depth);

  std::vector<ClosedPart> parts_;
  std::size_t root_ = 0;
  // The part of each closed formula and of each quantified body met so far.
  // Keyed by the formulas themselves, which the memo keeps alive: bodies
  // renumbered here are temporaries, and a node's address is reused once it
  // is freed.
  boost::unordered_flat_map<Formula, std::size_t> closedMemo_, bodyMemo_;
};

// Values of parts that a decision may know without compiling them, as the
// critical pairs of some rules settle their local peaks
// (FormulaCompiler/CriticalPairs.hpp). A value given is the part's value.
class PartShortcuts {
 public:
  virtual ~PartShortcuts() = default;
  // The value of part, decided over the compiler's signature extended by
  // freshConstants constants, when it is known; nullopt to compile it.
  virtual std::optional<bool> value(std::size_t part, std::size_t freshConstants) const = 0;
  // Whether value(part, ...) may give v for some systems: a part whose value
  // could settle its connective is asked before anything is compiled.
  virtual bool mayGive(std::size_t part, bool v) const = 0;
};

// The order in which a decision tries the operands of the And and Or parts,
// learned from the decisions made so far. For each operand: how long it took
// and how often it settled its connective (false for And, true for Or); the
// operands are tried by the least expected time to settle, time / settle
// rate, and each is first tried kTrials times in the written order, so that
// all are measured. The answer of a part does not depend on the order, only
// the work. Counters only, no lock: the threads that decide one formula share
// one order.
class OperandOrder {
 public:
  static constexpr std::uint64_t kTrials = 4;

  explicit OperandOrder(const ClosedParts& parts);

  // The positions of part i's operands (i an And or Or part) in the order to
  // try them.
  void order(std::size_t part, std::vector<std::size_t>& positions) const;
  // The operand at position of part took nanos and settled it, or not.
  void record(std::size_t part, std::size_t position, std::uint64_t nanos, bool settled);

 private:
  struct Counts {
    std::atomic<std::uint64_t> nanos{0}, tries{0}, settles{0};
  };
  std::vector<std::size_t> first_;  // per part, its first operand's counts
  std::unique_ptr<Counts[]> counts_;
};

}  // namespace tarn::formula
