// Term lists of the candidate search in which the generated variables of
// depth 0 are a count rather than terms: a list holds leading terms, then the
// variables x0 .. x(n-1), then trailing terms. Any number of variables thus
// costs nothing until a position among them is read, and the enumerations
// can step over the variables that cannot take part.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "Type.hpp"

namespace tarn::app {

// Var "x<i>".
Term generatedVariable(std::size_t i);

class TermList {
 public:
  TermList() = default;
  explicit TermList(std::vector<Term> terms) : lead_(std::move(terms)) {}
  TermList(std::vector<Term> lead, std::size_t variables) : lead_(std::move(lead)), vars_(variables) {}

  std::size_t size() const { return lead_.size() + vars_ + trail_.size(); }
  // The generated variables take the positions [variablesBegin, variablesEnd).
  std::size_t variablesBegin() const { return lead_.size(); }
  std::size_t variablesEnd() const { return lead_.size() + vars_; }
  std::size_t variableCount() const { return vars_; }
  bool isVariable(std::size_t i) const { return i >= lead_.size() && i - lead_.size() < vars_; }

  // The term at position i < size().
  Term at(std::size_t i) const;
  // The term at position i < size() when it is not a generated variable.
  const Term& stored(std::size_t i) const { return i < lead_.size() ? lead_[i] : trail_[i - variablesEnd()]; }
  // Position i < size() among the stored terms, which are counted without
  // the generated variables; i must not be one of them.
  std::size_t storedIndex(std::size_t i) const { return i < lead_.size() ? i : i - vars_; }
  std::size_t storedCount() const { return lead_.size() + trail_.size(); }

  void push_back(Term t);
  // This list followed by more.
  void append(const TermList& more);
  std::vector<Term> toVector() const;

 private:
  std::vector<Term> lead_;
  std::size_t vars_ = 0;
  std::vector<Term> trail_;  // empty unless there are variables
};

// The terms new at one depth: a complete list, or terms produced front first
// on demand (which are never generated variables). Used by the driver thread
// only.
class TermStream {
 public:
  explicit TermStream(TermList complete) : list_(std::move(complete)) {}
  explicit TermStream(Generator<Term> g) : gen_(std::move(g)) {}

  // True when position i exists; produces terms up to it.
  bool has(std::size_t i);
  // The terms produced so far: positions that has() confirmed.
  const TermList& produced() const { return list_; }
  // Produces everything.
  const TermList& all();

 private:
  TermList list_;
  Generator<Term> gen_;
};

}  // namespace tarn::app
