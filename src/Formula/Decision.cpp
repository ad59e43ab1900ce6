#include "Formula/Decision.hpp"

#include <algorithm>
#include <limits>

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include "Formula/Automata.hpp"
#include "Formula/Basics.hpp"
#include "Formula/Simplify.hpp"
#include "Util/Error.hpp"
#include "Util/Set.hpp"
#include "Util/Signature.hpp"

namespace tarn::formula {

Formula decisionForm(const Formula& f) { return exFormScoped(reindexFormula(identityIndices(), f)); }

DecisionFormula::DecisionFormula(const Formula& closed, DecisionSettings settings)
    : normal_(decisionForm(closed)),
      settings_(settings),
      compiled_(settings.sharedRelations ? canonicalRelations(normal_) : normal_) {
  if (settings.closedParts && freeVars(compiled_).empty()) {
    parts_ = std::make_shared<const ClosedParts>(compiled_);
    if (settings.learnedOrder) order_ = std::make_shared<OperandOrder>(*parts_);
  }
  if (settings.derivedForms) forms_ = std::make_shared<const DerivedForms>(compiled_);
  // The compiler meets the references of the normal form in a depth-first
  // walk, operands left to right; a subexpression met again is found in its
  // memo tables. Only leaves hold references, and every derived form keeps
  // its node's list in order.
  boost::unordered_flat_set<const detail::Node*> seen;  // nodes of normal_, which lives as long
  std::vector<const detail::Node*> stack = {normal_.node()};
  std::size_t place = 0;
  while (!stack.empty()) {
    const detail::Node* n = stack.back();
    stack.pop_back();
    if (!seen.insert(n).second) continue;
    for (const Trs& t : n->trs) {
      if (t.index < 0 && !negative_) negative_ = Met{place, t.index};
      if (rising_.empty() || t.index > rising_.back().index) rising_.push_back(Met{place, t.index});
      ++place;
    }
    for (auto it = n->kids.rbegin(); it != n->kids.rend(); ++it) stack.push_back(it->get());
  }
}

void DecisionFormula::checkSystemCount(std::size_t count) const {
  const Int n = static_cast<Int>(count);
  std::optional<Met> first = negative_;
  if (!rising_.empty() && rising_.back().index >= n) {
    const auto it = std::partition_point(rising_.begin(), rising_.end(), [n](const Met& m) { return m.index < n; });
    if (!first || it->place < first->place) first = *it;
  }
  if (first) trsIndexOutOfBounds(first->index, n);
}

namespace {

using DSig = Signature<DecisionSymbol, UnitSort>;
using DSystem = std::vector<util::Rule<DecisionSymbol, std::string>>;
using DSupply = ConstantSupply<DecisionSymbol, UnitSort>;
using Compiler = FormulaCompiler<DecisionSymbol, UnitSort, std::string>;

// The ranks of the symbol names of a decision, in code point order.
class SymbolRanks {
 public:
  explicit SymbolRanks(std::vector<std::string> names) {
    util::sortUnique(names);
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

// The names of the signature, then those of the fixed systems' rules.
std::vector<std::string> namesOf(const DecisionSignature& signature, const std::vector<DecisionSystem>& fixed) {
  std::vector<std::string> names;
  for (const auto& [name, arity] : signature) names.push_back(name);
  for (const auto& s : fixed)
    for (const auto& r : s) {
      util::appendFuns(r.lhs, names);
      util::appendFuns(r.rhs, names);
    }
  return names;
}

// One sort: an entry of arity n has n argument sorts; a negative arity counts as 0.
DSig rankedSignature(const DecisionSignature& signature, const SymbolRanks& ranks) {
  DSig out;
  out.reserve(signature.size());
  for (const auto& [name, arity] : signature)
    out.push_back({ranks(name), std::vector<UnitSort>(arity > 0 ? static_cast<std::size_t>(arity) : 0), UnitSort{}});
  return out;
}

DSystem rankedSystem(const DecisionSystem& s, const SymbolRanks& ranks) {
  DSystem out;
  out.reserve(s.size());
  for (const auto& r : s)
    out.push_back(util::mapRule(
        r, [&](const std::string& f) { return ranks(f); }, [](const std::string& v) { return v; }));
  return out;
}

// One unbounded sequence of fresh constants per distinct sort: with the unit
// sort, one sequence when the signature has an entry, none otherwise.
DSupply freshConstantSupply(const DSig& sig) {
  DSupply supply;
  if (util::allSorts(sig).empty()) return supply;
  ConstantSequence<DecisionSymbol, UnitSort> seq;
  seq.at = [](Int i) {
    return util::SymbolDecl<DecisionSymbol, UnitSort>{DecisionSymbol::freshConstant(i), {}, UnitSort{}};
  };
  seq.length = std::numeric_limits<Int>::max();
  supply.push_back(std::move(seq));
  return supply;
}

}  // namespace

struct Decision::Impl {
  Impl(const DecisionFormula& f, const DecisionSignature& signature, const std::vector<DecisionSystem>& fixedSystems)
      : formula(f),
        ranks(namesOf(signature, fixedSystems)),
        sig(rankedSignature(signature, ranks)),
        supply(freshConstantSupply(sig)) {
    fixed.reserve(fixedSystems.size());
    for (const auto& s : fixedSystems) fixed.push_back(rankedSystem(s, ranks));
  }

  DecisionFormula formula;
  SymbolRanks ranks;
  DSig sig;
  DSupply supply;
  std::vector<DSystem> fixed;
};

Decision::Decision(const DecisionFormula& formula, const DecisionSignature& signature,
                   const std::vector<DecisionSystem>& fixed)
    : impl_(std::make_shared<const Impl>(formula, signature, fixed)) {}

bool Decision::decide(const std::vector<DecisionSystem>& systems) const {
  std::vector<const DecisionSystem*> held;
  held.reserve(systems.size());
  for (const auto& s : systems) held.push_back(&s);
  return decide(held);
}

bool Decision::decide(const std::vector<const DecisionSystem*>& systems) const {
  const Impl& d = *impl_;
  d.formula.checkSystemCount(systems.size() + d.fixed.size());
  std::vector<DSystem> all;
  all.reserve(systems.size() + d.fixed.size());
  for (const DecisionSystem* s : systems) all.push_back(rankedSystem(*s, d.ranks));
  all.insert(all.end(), d.fixed.begin(), d.fixed.end());
  Compiler compiler(false, d.sig, d.supply, all);
  // Only the answer is read: any automata with the right languages serve.
  compiler.setLanguageOnly(true);
  compiler.setDerivedForms(d.formula.derivedForms());
  if (const ClosedParts* parts = d.formula.closedParts())
    return decideClosedParts(compiler, d.supply, *parts, d.formula.operandOrder());
  return decideNormalForm(compiler, d.supply, d.formula.compiledForm());
}

}  // namespace tarn::formula
