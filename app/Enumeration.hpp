// The enumeration of the candidate search, front first and on demand: the
// terms, rules and systems new at each depth and the candidates (tuples of
// systems) made from them, each in the order in which the search decides and
// reports them; with the lists they are produced into and the helpers they
// are built from. The same enumeration as complete lists, depth by depth, is
// in EagerEnumeration.hpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Type.hpp"
#include "Util/Odometer.hpp"

namespace tarn::app {

// ------------------------------------------------------- lists on demand

// A list produced front first on demand: elements are generated only when a
// consumer first asks for their position, and kept for later requests. Used
// by the driver thread only.
template <class T>
class LazyList {
 public:
  explicit LazyList(Generator<T> g) : gen_(std::move(g)) {}
  explicit LazyList(std::vector<T> items) : items_(std::move(items)), done_(true) {}

  // True when position i exists; generates up to it.
  bool has(std::size_t i) {
    while (items_.size() <= i && !done_) {
      if (auto v = gen_()) {
        items_.push_back(std::move(*v));
      } else {
        done_ = true;
        gen_ = nullptr;
      }
    }
    return i < items_.size();
  }
  // Position i, which has(i) must have confirmed.
  const T& operator[](std::size_t i) const { return items_[i]; }
  const T& at(std::size_t i) {
    has(i);
    return items_.at(i);
  }
  // Generates everything.
  const std::vector<T>& all() {
    while (has(items_.size())) {
    }
    return items_;
  }
  std::size_t generated() const { return items_.size(); }

 private:
  std::vector<T> items_;
  Generator<T> gen_;
  bool done_ = false;
};

// ------------------------------------------------------------ term lists

// Term lists of the candidate search in which the generated variables of
// depth 0 are a count rather than terms: a list holds leading terms, then the
// variables x0 .. x(n-1), then trailing terms. Any number of variables thus
// costs nothing until a position among them is read, and the enumerations
// can step over the variables that cannot take part.

// The generated variables are named "x" followed by their number in decimal
// (no leading zero): x0, x1, ... These two carry the number into the name and
// back; the index of any other name is -1.
std::string generatedVariableName(std::size_t i);
std::int64_t generatedVariableIndex(const std::string& name);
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

// ------------------------------------------------------------- helpers

inline GenState GenSt(std::vector<Term> terms, std::vector<Rule> rules, std::vector<System> systems) {
  return GenState{std::move(terms), std::move(rules), std::move(systems)};
}

// All lists of length n over xs, the first position varying slowest; n <= 0
// gives the one empty list.
template <class T>
std::vector<std::vector<T>> allTuples(std::int64_t n, const std::vector<T>& xs) {
  std::vector<std::vector<T>> out;
  if (n <= 0) {
    out.emplace_back();
    return out;
  }
  if (xs.empty()) return out;
  std::vector<std::size_t> idx(static_cast<std::size_t>(n), 0);
  do {
    std::vector<T> tuple;
    tuple.reserve(idx.size());
    for (auto i : idx) tuple.push_back(xs[i]);
    out.push_back(std::move(tuple));
  } while (util::nextTuple(idx, [&](std::size_t i) { return i < xs.size(); }));
  return out;
}

std::vector<std::string> variablesOfTerms(const std::vector<Term>& ts);
std::vector<Term> canonicalVariableList(std::int64_t n);
// True when the i-th variable occurrence of ts is named "x" followed by i.
bool hasCanonicalVariables(const std::vector<Term>& ts);
// 0 for variables and constants, one more than the deepest argument otherwise.
std::int64_t termDepth(const Term& t);

// ------------------------------------------------------------------ terms

bool isFunctionSymbol(const util::RankedSymbol& entry);

// The terms new at the current depth, given every earlier term (the terms
// new at the previous depth being its last prevNewCount entries).
std::shared_ptr<TermStream> newTermStream(const util::RankedSignature& signature, std::int64_t vars,
                                          std::shared_ptr<const TermList> allTerms, std::size_t prevNewCount);

// ------------------------------------------------------------------ rules

std::shared_ptr<LazyList<Rule>> newRuleStream(bool lv, std::shared_ptr<TermStream> newTerms,
                                              std::shared_ptr<const TermList> oldTerms);

// ---------------------------------------------------------------- systems

// One side of r is at least d deep.
bool ruleReachesDepth(std::int64_t d, const Rule& r);

// All k-element sublists in list order, those holding earlier elements first.
template <class T>
std::vector<std::vector<T>> combinations(std::int64_t k, const std::vector<T>& list) {
  std::vector<std::vector<T>> out;
  if (k < 0) return out;
  const std::size_t n = list.size(), kk = static_cast<std::size_t>(k);
  if (kk > n) return out;
  std::vector<std::size_t> idx(kk);
  for (std::size_t i = 0; i < kk; ++i) idx[i] = i;
  do {
    std::vector<T> c;
    c.reserve(kk);
    for (auto i : idx) c.push_back(list[i]);
    out.push_back(std::move(c));
  } while (util::nextCombination(idx, [n](std::size_t i) { return i < n; }));
  return out;
}

// The systems new at depth d, as positions in the pool of rules (the earlier
// rules, then the new ones): combinations by size, each size in lexicographic
// order of positions; from depth 1 on only those with a rule that reaches the
// depth. Used by the driver thread only.
class SystemCombinations {
 public:
  SystemCombinations(std::shared_ptr<LazyList<Rule>> newRules, std::shared_ptr<const std::vector<Rule>> allRules,
                     std::int64_t minNumRules, std::int64_t maxNumRules, std::int64_t d);

  // Moves to the next system; false after the last.
  bool next();
  // The current system's rules, increasing.
  const std::vector<std::size_t>& positions() const { return idx_; }
  // Position i of the pool, which the current system or has(i) confirmed.
  const Rule& rule(std::size_t i) const { return i < old_->size() ? (*old_)[i] : (*fresh_)[i - old_->size()]; }
  bool has(std::size_t i) { return i < old_->size() || fresh_->has(i - old_->size()); }
  // The current system, into s or shared.
  void fill(System& s) const;
  SystemPtr make() const;

 private:
  bool reaches(std::size_t i);
  bool accepted();

  std::shared_ptr<LazyList<Rule>> fresh_;
  std::shared_ptr<const std::vector<Rule>> old_;
  std::int64_t maxNumRules_ = 0;
  std::int64_t depth_ = 0;
  std::int64_t k_ = 0;
  bool started_ = false;  // idx_ holds the last combination of size k_
  bool done_ = false;
  std::vector<std::size_t> idx_;
  std::vector<char> reach_;  // per pool position
};

// ------------------------------------------------------------- candidates

// The n-tuples of positions over the old systems followed by the new ones
// that hold a new system, in lexicographic order (the first position
// slowest). Whether a position exists is asked of a predicate, front first.
class CandidateTuples {
 public:
  CandidateTuples(std::size_t n, std::size_t old) : n_(n), old_(old) {}

  // Moves to the next tuple; false after the last.
  template <class Exists>
  bool next(Exists&& exists) {
    if (done_ || n_ == 0) return false;
    if (!started_) {
      started_ = true;
      if (!exists(old_)) {  // no new system: no candidate
        done_ = true;
        return false;
      }
      idx_.assign(n_, 0);
    } else if (!util::nextTuple(idx_, exists)) {
      done_ = true;
      return false;
    }
    while (true) {
      bool prefixNew = false;
      for (std::size_t p = 0; p + 1 < n_; ++p) prefixNew = prefixNew || idx_[p] >= old_;
      if (!prefixNew && idx_[n_ - 1] < old_) idx_[n_ - 1] = old_;  // the last position must take a new one
      if (exists(idx_[n_ - 1])) return true;
      // The last position ran out: carry into the prefix.
      idx_[n_ - 1] = 0;
      if (!util::nextTuple(std::span(idx_).first(n_ - 1), exists)) {
        done_ = true;
        return false;
      }
    }
  }
  const std::vector<std::size_t>& positions() const { return idx_; }

 private:
  std::size_t n_, old_;
  std::vector<std::size_t> idx_;
  bool started_ = false;
  bool done_ = false;
};

// The systems of candidates, shared, and a candidate's systems as values.
std::vector<SystemPtr> shareSystems(const std::vector<System>& systems);
Candidate toCandidate(const CandidateRef& c);

}  // namespace tarn::app
