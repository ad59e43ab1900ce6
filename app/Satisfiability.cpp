#include "Satisfiability.hpp"

#include <algorithm>
#include <iostream>

#include <boost/unordered/unordered_flat_map.hpp>
#include <limits>

#include "Formula/Automata.hpp"
#include "Formula/Decision.hpp"

namespace tarn::app {

namespace {

using DSig = util::SortedSignature<DecisionSymbol, UnitSort>;
using DRule = util::Rule<DecisionSymbol, std::string>;
using DSystem = std::vector<DRule>;
using Compiler = formula::FormulaCompiler<DecisionSymbol, UnitSort, std::string>;

// The ranks of the symbol names of a decision, in code point order.
class SymbolRanks {
 public:
  explicit SymbolRanks(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (std::size_t i = 0; i < names.size(); ++i) ranks_.emplace(names[i], static_cast<std::int64_t>(i));
  }
  DecisionSymbol operator()(const std::string& name) const {
    auto it = ranks_.find(name);
    if (it == ranks_.end()) util::fatal("decision: symbol " + name + " has no rank");
    return DecisionSymbol::programSymbol(it->second);
  }

 private:
  boost::unordered_flat_map<std::string, std::int64_t> ranks_;
};

void collectNames(const System& s, std::vector<std::string>& out) {
  for (const auto& r : s) {
    util::appendFuns(r.lhs, out);
    util::appendFuns(r.rhs, out);
  }
}

DSig wrapSignature(const util::SortedSignature<std::string, UnitSort>& sig, const SymbolRanks& ranks) {
  DSig out;
  out.reserve(sig.size());
  for (const auto& d : sig) out.push_back({ranks(d.symbol), d.argSorts, d.resultSort});
  return out;
}

DSystem wrapSystem(const System& s, const SymbolRanks& ranks) {
  DSystem out;
  out.reserve(s.size());
  for (const auto& r : s)
    out.push_back(util::mapRule(r, [&](const std::string& f) { return ranks(f); },
                                [](const std::string& v) { return v; }));
  return out;
}

// One unbounded sequence of fresh constants per distinct sort: with the unit
// sort, one sequence when the signature has an entry, none otherwise.
formula::ConstantSupply<DecisionSymbol, UnitSort> freshConstantSupply(const DSig& sig) {
  formula::ConstantSupply<DecisionSymbol, UnitSort> supply;
  if (util::allSorts(sig).empty()) return supply;
  formula::ConstantSequence<DecisionSymbol, UnitSort> seq;
  seq.at = [](formula::Int i) {
    return util::SymbolDecl<DecisionSymbol, UnitSort>{DecisionSymbol::freshConstant(i), {}, UnitSort{}};
  };
  seq.length = std::numeric_limits<formula::Int>::max();
  supply.push_back(std::move(seq));
  return supply;
}

// The decider of one working signature. Candidate rules use only symbols of
// the working signature; the fixed systems' symbols are part of it too, but
// their names are ranked here in any case.
class CandidateDecider : public Decider {
 public:
  CandidateDecider(formula::Formula normal, const util::RankedSignature& working, const std::vector<System>& fixed)
      : normal_(std::move(normal)), ranks_(namesOf(working, fixed)),
        sig_(wrapSignature(toAritySignature(working), ranks_)), supply_(freshConstantSupply(sig_)) {
    for (const auto& s : fixed) fixed_.push_back(wrapSystem(s, ranks_));
  }

  bool decide(const CandidateRef& candidate) const override {
    std::vector<DSystem> systems;
    systems.reserve(candidate.size() + fixed_.size());
    for (const auto& s : candidate) systems.push_back(wrapSystem(*s, ranks_));
    systems.insert(systems.end(), fixed_.begin(), fixed_.end());
    const Compiler compiler(false, sig_, supply_, systems);
    return formula::decideNormalForm(compiler, supply_, normal_);
  }

 private:
  static std::vector<std::string> namesOf(const util::RankedSignature& working, const std::vector<System>& fixed) {
    std::vector<std::string> names;
    for (const auto& [name, arity] : working) names.push_back(name);
    for (const auto& s : fixed) collectNames(s, names);
    return names;
  }

  formula::Formula normal_;
  SymbolRanks ranks_;
  DSig sig_;
  formula::ConstantSupply<DecisionSymbol, UnitSort> supply_;
  std::vector<DSystem> fixed_;
};

class Factory : public DeciderFactory {
 public:
  Factory(const formula::Formula& f, std::vector<System> fixed) : normal_(formula::decisionForm(f)), fixed_(std::move(fixed)) {}
  std::unique_ptr<Decider> forSignature(const util::RankedSignature& working) const override {
    return std::make_unique<CandidateDecider>(normal_, working, fixed_);
  }

 private:
  formula::Formula normal_;
  std::vector<System> fixed_;
};

}  // namespace

util::SortedSignature<std::string, UnitSort> toAritySignature(const util::RankedSignature& signature) {
  util::SortedSignature<std::string, UnitSort> out;
  out.reserve(signature.size());
  for (const auto& [name, arity] : signature)
    out.push_back({name, std::vector<UnitSort>(arity > 0 ? static_cast<std::size_t>(arity) : 0), UnitSort{}});
  return out;
}

std::set<util::SymbolDecl<std::string, std::string>> signatureTripleSet(
    const std::vector<util::SymbolDecl<std::string, std::string>>& entries) {
  return {entries.begin(), entries.end()};
}

std::unique_ptr<DeciderFactory> makeDeciderFactory(const formula::Formula& formula,
                                                   const std::vector<System>& fixedSystems) {
  return std::make_unique<Factory>(formula, fixedSystems);
}

bool satisfiesWithArities(const util::RankedSignature& signature, const std::vector<System>& systems,
                          const formula::Formula& formula) {
  // The systems as fixed systems of an empty candidate: their symbols are ranked too.
  Factory factory(formula, systems);
  return factory.forSignature(signature)->decide({});
}

}  // namespace tarn::app
