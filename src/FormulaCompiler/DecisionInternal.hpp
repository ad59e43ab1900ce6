// What a DecisionFormula prepares, read by the decision's own units and by
// tests: the compiled forms, each with its closed parts, derived forms,
// learned operand order and peak parts, and the choice between two forms.
// Callers of the library use Decision.hpp alone.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "FormulaCompiler/ClosedParts.hpp"
#include "FormulaCompiler/Decision.hpp"
#include "FormulaLanguage/Type.hpp"
#include "Util/DecisionSymbol.hpp"

namespace tarn::formula {

class DerivedForms;
class PeakParts;

// The one sort and the symbols of every decision (Util/DecisionSymbol.hpp).
using util::DecisionSymbol;
using util::UnitSort;

namespace decision_detail {

// One way of compiling the formula, and what is prepared for it.
struct Form {
  // The normal form as it is compiled (its relations respelt when shared).
  Formula compiled;
  // The closed parts, when they are decided one at a time; null otherwise
  // and for a formula with free variables.
  std::shared_ptr<const ClosedParts> parts;
  // The derived forms of its relations, when prepared; null otherwise.
  std::shared_ptr<const DerivedForms> forms;
  // The order of the closed parts' operands, which every decision of this
  // form (and of the formula's copies) learns from; null when not learned.
  std::shared_ptr<OperandOrder> order;
  // The closed parts that critical pairs may settle; null when none is or
  // when they are not tried.
  std::shared_ptr<const PeakParts> peaks;
};

// The choice between two forms, shared by the formula's copies. A trial
// decides with both forms and times them; the other decisions use the form
// whose trials took less time, the older trials weighing less (each trial
// scales the earlier times by kDecay), so that the choice follows the
// candidates as they grow. Every kTrialEvery-th decision is a trial when
// the decisions since the last such point took kWorthTrying nanoseconds or
// more on average: quick decisions are not worth the cost of a trial (nor
// the memory of a form that is slower there), the first form serves them.
class Choice {
 public:
  static constexpr std::uint64_t kTrialEvery = 32, kWorthTrying = 1'000'000;
  static constexpr double kDecay = 0.875;
  // The form to decide with, of forms; forms itself for a trial.
  std::size_t next(std::size_t forms);
  // The time of a decision that was not a trial.
  void decided(std::uint64_t nanos);
  // The times of a trial, form by form.
  void record(const std::vector<std::uint64_t>& nanos);

 private:
  std::atomic<std::uint64_t> decisions_{0}, windowNanos_{0}, windowCount_{0};
  std::atomic<std::size_t> chosen_{0};
  std::mutex mutex_;
  double weighed_[2] = {0, 0};
};

// A reference to a system in the order of a compilation of the whole normal
// form: its place and index.
struct Met {
  std::size_t place;
  Int index;
};

// What a DecisionFormula holds beside its normal form, shared by its copies.
struct Prepared {
  // The compiled forms: joins as compositions of relations first, then (with
  // joins measured or as transducers, where the formula has a join to build
  // otherwise) as compositions of transducers.
  std::vector<Form> forms;
  // With two forms, the choice between them; null otherwise.
  std::shared_ptr<Choice> choice;
  // The references each greater than all met before, and the first negative
  // one: enough to find the first reference beyond any count.
  std::vector<Met> rising;
  std::optional<Met> negative;
};

}  // namespace decision_detail

}  // namespace tarn::formula
