#include "Satisfiability.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <utility>

#include "FormulaCompiler/Decision.hpp"
#include "Renaming.hpp"
#include "Search.hpp"

namespace tarn::app {

namespace {

// A value made at its first use by the first thread to get there, the others
// waiting for it; afterwards a use is one acquire load. A making that throws
// leaves nothing made, and the next use makes it again. (std::call_once
// promises as much, but libstdc++ runs it through pthread_once, which POSIX
// does not define for a routine that throws: ThreadSanitizer's pthread_once
// leaves the flag taken, and every later use waits on it for ever.)
template <class T>
class MadeOnce {
 public:
  template <class Make>
  const T& get(Make&& make) const {
    if (const T* made = made_.load(std::memory_order_acquire)) return *made;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!value_) {
      value_.emplace(make());
      made_.store(&*value_, std::memory_order_release);
    }
    return *value_;
  }

 private:
  mutable std::atomic<const T*> made_{nullptr};
  mutable std::mutex mutex_;
  mutable std::optional<T> value_;
};

// What the deciders of every working signature share: the formula and the
// fixed systems. A decider holds it, not the factory: after the walk has
// ended, a thread may still be deciding an abandoned candidate while the
// run unwinds past the factory.
class Inputs {
 public:
  Inputs(const formula::Formula& f, std::vector<problem::PackedSystem> fixed)
      : formula(f), fixedCount(fixed.size()), packed_(std::move(fixed)) {}

  // The fixed systems as terms, which every decision translates into its
  // own: made once, when the first decision is, for a run that decides
  // nothing holds only the packed systems; then those go.
  const std::vector<System>& fixedTerms() const {
    return terms_.get([this] {
      std::vector<System> terms;
      terms.reserve(packed_.size());
      for (const auto& s : packed_) terms.push_back(problem::unpackRules(s));
      packed_ = {};
      return terms;
    });
  }
  const formula::DecisionFormula formula;
  const std::size_t fixedCount;

 private:
  // Read only while terms_ is being made, which holds its lock.
  mutable std::vector<problem::PackedSystem> packed_;
  MadeOnce<std::vector<System>> terms_;
};

class Factory : public DeciderFactory {
 public:
  Factory(const formula::Formula& f, std::vector<problem::PackedSystem> fixed)
      : fixedSymbols_(symbolsOf(fixed)), inputs_(std::make_shared<const Inputs>(f, std::move(fixed))) {}
  std::unique_ptr<Decider> forSignature(const util::RankedSignature& working) const override {
    return std::make_unique<CandidateDecider>(inputs_, working);
  }
  // A formula names no symbol and no argument position: renaming the
  // symbols of the candidates, or permuting their arguments, keeps the answer
  // as long as the fixed systems' symbols stay.
  std::optional<std::vector<std::string>> symbolsKeptByRenaming() const override { return fixedSymbols_; }
  std::optional<std::vector<std::string>> symbolsKeptByArgumentOrder() const override { return fixedSymbols_; }
  // The systems that the formula as decided cannot tell apart.
  std::vector<std::size_t> interchangeableSystems(std::size_t count, SystemExchanges exchanges) const override {
    return app::interchangeableSystems(inputs_->formula.normalForm(), count, exchanges);
  }

 private:
  // The symbols of the systems, ascending.
  static std::vector<std::string> symbolsOf(const std::vector<problem::PackedSystem>& systems) {
    std::vector<std::string> kept;
    for (const auto& s : systems) {
      // Every head of a packed system occurs in its rules.
      std::vector<bool> named(s.names().size());
      for (const auto& h : s.heads())
        if (!h.isVar && !named[h.name]) {
          named[h.name] = true;
          kept.push_back(s.name(h.name));
        }
    }
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    return kept;
  }

  // The decisions over one working signature. The decision, which checks
  // and translates the fixed systems, is made at the first candidate, after
  // the formula's system numbers are checked against the candidate's and
  // the fixed systems: a number beyond them stops the run before any work
  // on the systems, however large they are. (A stop leaves the decision
  // unmade, and the next candidate stops the same way; once it is made, the
  // decision checks the numbers itself.)
  class CandidateDecider : public Decider {
   public:
    CandidateDecider(std::shared_ptr<const Inputs> inputs, util::RankedSignature working)
        : inputs_(std::move(inputs)), working_(std::move(working)) {}

    bool decide(const CandidateRef& candidate) const override {
      const formula::Decision& decision = decision_.get([&] {
        inputs_->formula.checkSystemCount(candidate.size() + inputs_->fixedCount);
        return formula::Decision(inputs_->formula, working_, inputs_->fixedTerms());
      });
      std::vector<const System*> systems;
      systems.reserve(candidate.size());
      for (const auto& s : candidate) systems.push_back(s.get());
      return decision.decide(systems);
    }

   private:
    std::shared_ptr<const Inputs> inputs_;
    util::RankedSignature working_;
    MadeOnce<formula::Decision> decision_;
  };

  std::vector<std::string> fixedSymbols_;
  std::shared_ptr<const Inputs> inputs_;
};

}  // namespace

std::unique_ptr<DeciderFactory> makePackedDeciderFactory(const formula::Formula& formula,
                                                         std::vector<problem::PackedSystem> fixedSystems) {
  return std::make_unique<Factory>(formula, std::move(fixedSystems));
}

std::unique_ptr<DeciderFactory> makeDeciderFactory(const formula::Formula& formula, std::vector<System> fixedSystems) {
  std::vector<problem::PackedSystem> packed;
  packed.reserve(fixedSystems.size());
  for (const auto& s : fixedSystems) packed.push_back(problem::packRules(s));
  return makePackedDeciderFactory(formula, std::move(packed));
}

}  // namespace tarn::app
