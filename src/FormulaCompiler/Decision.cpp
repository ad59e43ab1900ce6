#include "FormulaCompiler/Decision.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <string_view>

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include "FormulaCompiler/ClosedPartsWalk.hpp"
#include "FormulaCompiler/CriticalPairs.hpp"
#include "FormulaCompiler/DecisionInternal.hpp"
#include "FormulaCompiler/FormulaCompiler.hpp"
#include "FormulaCompiler/Passes.hpp"
#include "FormulaCompiler/Simplify.hpp"
#include "Util/Check.hpp"
#include "Util/Error.hpp"
#include "Util/RuleClass.hpp"
#include "Util/Set.hpp"
#include "Util/Signature.hpp"

namespace tarn::formula {

Formula decisionForm(const Formula& f) { return exFormScoped(reindexFormula(identityIndices(), f)); }

namespace {

// A formula with a free variable has no truth value to decide: its automaton
// would be read as if some quantifier bound the variable. So for a negative
// index, which no quantifier binds.
const Formula& checkedClosed(const Formula& f) {
  if (!isClosed(f)) util::fatal("decision: the formula is not closed");
  return f;
}

using decision_detail::Choice;
using decision_detail::Form;
using decision_detail::Met;
using decision_detail::Prepared;

Form formOf(Formula compiled, const DecisionSettings& settings) {
  Form out;
  out.compiled = std::move(compiled);
  if (settings.closedParts && freeVars(out.compiled).empty()) {
    out.parts = std::make_shared<const ClosedParts>(out.compiled);
    if (settings.learnedOrder) out.order = std::make_shared<OperandOrder>(*out.parts);
    if (settings.criticalPairs) {
      auto peaks = std::make_shared<const PeakParts>(*out.parts);
      if (!peaks->all().empty()) out.peaks = std::move(peaks);
    }
  }
  if (settings.derivedForms) out.forms = std::make_shared<const DerivedForms>(out.compiled);
  return out;
}

std::shared_ptr<const Prepared> preparedFor(const Formula& normal, const DecisionSettings& settings) {
  using Joins = DecisionSettings::Joins;
  auto out = std::make_shared<Prepared>();
  std::vector<Form>& forms = out->forms;
  if (!settings.sharedRelations) {
    forms.push_back(formOf(normal, settings));
  } else {
    const Formula canonical = canonicalRelations(normal);
    const Formula joined = settings.joins == Joins::Compositions ? canonical : joinsAsTransducers(canonical);
    if (settings.joins != Joins::Transducers || joined == canonical) forms.push_back(formOf(canonical, settings));
    if (joined != canonical) forms.push_back(formOf(joined, settings));
    if (forms.size() > 1) out->choice = std::make_shared<Choice>();
  }
  // The compiler meets the references of the normal form in a depth-first
  // walk, operands left to right; a subexpression met again is found in its
  // memo tables. Only leaves hold references, and every derived form keeps
  // its node's list in order.
  boost::unordered_flat_set<const detail::Node*> seen;  // nodes of normal, which outlives the walk
  std::vector<const detail::Node*> stack = {normal.node()};
  std::size_t place = 0;
  while (!stack.empty()) {
    const detail::Node* n = stack.back();
    stack.pop_back();
    if (!seen.insert(n).second) continue;
    for (const Trs& t : n->trs) {
      if (t.index < 0 && !out->negative) out->negative = Met{place, t.index};
      if (out->rising.empty() || t.index > out->rising.back().index) out->rising.push_back(Met{place, t.index});
      ++place;
    }
    for (auto it = n->kids.rbegin(); it != n->kids.rend(); ++it) stack.push_back(it->get());
  }
  return out;
}

}  // namespace

DecisionFormula::DecisionFormula(const Formula& closed, DecisionSettings settings)
    : normal_(decisionForm(checkedClosed(closed))), settings_(settings), prepared_(preparedFor(normal_, settings_)) {}

namespace decision_detail {

std::size_t Choice::next(std::size_t forms) {
  const std::uint64_t n = decisions_.fetch_add(1, std::memory_order_relaxed);
  const std::size_t chosen = chosen_.load(std::memory_order_relaxed);
  if (n == 0 || n % kTrialEvery != 0) return chosen;
  // A window of decisions ends; whether they were slow enough for a trial.
  const std::uint64_t count = windowCount_.exchange(0, std::memory_order_relaxed);
  const std::uint64_t nanos = windowNanos_.exchange(0, std::memory_order_relaxed);
  if (count == 0 || nanos / count < kWorthTrying) return chosen;
  return forms;
}

void Choice::decided(std::uint64_t nanos) {
  windowNanos_.fetch_add(nanos, std::memory_order_relaxed);
  windowCount_.fetch_add(1, std::memory_order_relaxed);
}

void Choice::record(const std::vector<std::uint64_t>& nanos) {
  const std::lock_guard<std::mutex> lock(mutex_);
  for (std::size_t i = 0; i < 2 && i < nanos.size(); ++i)
    weighed_[i] = weighed_[i] * kDecay + static_cast<double>(nanos[i]);
  chosen_.store(weighed_[1] < weighed_[0] ? 1 : 0, std::memory_order_relaxed);
}

}  // namespace decision_detail

void DecisionFormula::checkSystemCount(std::size_t count) const {
  using decision_detail::Met;
  const Int n = static_cast<Int>(count);
  const std::vector<Met>& rising = prepared_->rising;
  std::optional<Met> first = prepared_->negative;
  if (!rising.empty() && rising.back().index >= n) {
    const auto it = std::partition_point(rising.begin(), rising.end(), [n](const Met& m) { return m.index < n; });
    if (!first || it->place < first->place) first = *it;
  }
  if (first) trsIndexOutOfBounds(first->index, n);
}

namespace {

using DSig = Signature<DecisionSymbol, UnitSort>;
using DSystem = std::vector<util::Rule<DecisionSymbol, std::string>>;
using DSupply = ConstantSupply<DecisionSymbol, UnitSort>;
using Compiler = FormulaCompiler<DecisionSymbol, UnitSort, std::string>;

// The ranks of the signature's names, in code point order, and their arities.
class SymbolRanks {
 public:
  struct Entry {
    std::int64_t rank;
    std::size_t arity;
  };

  // A negative arity counts as 0; an arity above util::kMaxArity, then a name
  // given two arities, stops (entries in order).
  explicit SymbolRanks(const DecisionSignature& signature) {
    std::vector<std::string> names;
    names.reserve(signature.size());
    for (const auto& [name, arity] : signature) names.push_back(name);
    util::sortUnique(names);
    for (std::size_t i = 0; i < names.size(); ++i) ranks_.emplace(names[i], Entry{static_cast<std::int64_t>(i), 0});
    boost::unordered_flat_set<std::string_view> seen;
    for (const auto& [name, arity] : signature) {
      if (arity > util::kMaxArity) util::fatal("decision: " + util::arityAboveMaximum(name, arity));
      const std::size_t n = arity > 0 ? static_cast<std::size_t>(arity) : 0;
      Entry& e = ranks_.find(name)->second;
      if (seen.insert(name).second)
        e.arity = n;
      else if (e.arity != n)
        util::fatal("decision: the signature gives symbol " + name + " two arities, " + std::to_string(e.arity) +
                    " and " + std::to_string(n));
    }
  }
  // Null when the name is not in the signature.
  const Entry* find(const std::string& name) const {
    auto it = ranks_.find(name);
    return it == ranks_.end() ? nullptr : &it->second;
  }

 private:
  boost::unordered_flat_map<std::string, Entry> ranks_;
};

// One sort: an entry of arity n has n argument sorts; a negative arity counts as 0.
DSig rankedSignature(const DecisionSignature& signature, const SymbolRanks& ranks) {
  DSig out;
  out.reserve(signature.size());
  for (const auto& [name, arity] : signature)
    out.push_back({DecisionSymbol::programSymbol(ranks.find(name)->rank),
                   std::vector<UnitSort>(arity > 0 ? static_cast<std::size_t>(arity) : 0), UnitSort{}});
  return out;
}

using DTerm = util::Term<DecisionSymbol, std::string>;

// The term over the decision's symbols; clears inside where a symbol is not
// ranked or has another number of arguments, and collects the variables. One
// walk without recursion: a caller's term may be of any depth.
DTerm rankedTerm(const util::STerm& t, const SymbolRanks& ranks, bool& inside,
                 util::rule_class_detail::Names& variables) {
  const auto symbol = [&](const util::STerm& u) {
    const auto* entry = ranks.find(u.symbol());
    if (entry == nullptr || entry->arity != u.args().size()) {
      inside = false;
      return DecisionSymbol::freshConstant(0);
    }
    return DecisionSymbol::programSymbol(entry->rank);
  };
  return util::buildTerm<DTerm>(
      t,
      [&](const util::STerm& u) {
        if (!u.isVar()) return DTerm::Fun(symbol(u));
        variables.push_back(&u.var());
        return DTerm::Var(u.var());
      },
      [&](const util::STerm& u, std::vector<DTerm> args) { return DTerm::Fun(symbol(u), std::move(args)); });
}

// The system over the decision's symbols. Stops when a rule falls outside
// the class that the decision decides (Util/RuleClass.hpp), naming the
// system (fixed systems are counted apart, from 0) and the rule: any other
// rule would be compiled as some other rule, or not at all. The check shares
// the ranking's walk; the reason is found again only for a rule outside.
DSystem rankedSystem(const DecisionSystem& s, const SymbolRanks& ranks, bool fixed, std::size_t index) {
  using namespace util::rule_class_detail;
  DSystem out;
  out.reserve(s.size());
  Names left, right;
  for (const auto& r : s) {
    bool inside = true;
    left.clear();
    right.clear();
    DTerm lhs = rankedTerm(r.lhs, ranks, inside, left);
    DTerm rhs = rankedTerm(r.rhs, ranks, inside, right);
    if (!inside || firstRepeated(left) || firstRepeated(right) || firstShared(left, right)) {
      const auto arity = [&](const std::string& f) -> std::optional<std::size_t> {
        const auto* entry = ranks.find(f);
        if (entry == nullptr) return std::nullopt;
        return entry->arity;
      };
      util::fatal(std::string("decision: ") + (fixed ? "fixed system " : "system ") + std::to_string(index) +
                  ": rule " + util::ruleText(r) + " " + util::ruleClassViolation(r, arity));
    }
    out.push_back({std::move(lhs), std::move(rhs)});
  }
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
      : formula(f), ranks(signature), sig(rankedSignature(signature, ranks)), supply(freshConstantSupply(sig)) {
    fixed.reserve(fixedSystems.size());
    for (std::size_t i = 0; i < fixedSystems.size(); ++i)
      fixed.push_back(rankedSystem(fixedSystems[i], ranks, true, i));
    // Over a signature whose contexts cannot be built, compiling a part
    // stops out of memory at once, which no shortcut may avoid.
    if (formula.settings().criticalPairs && RelationCompiler<DecisionSymbol, UnitSort, std::string>::contextsFit(sig))
      pairs.emplace(sig, fixed);
  }

  DecisionFormula formula;
  SymbolRanks ranks;
  DSig sig;
  DSupply supply;
  std::vector<DSystem> fixed;
  std::optional<PairRules> pairs;  // with critical pairs, where they may be used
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
  std::vector<DSystem> ranked;
  ranked.reserve(systems.size());
  for (std::size_t i = 0; i < systems.size(); ++i) {
    if (systems[i] == nullptr) util::fatal("decision: system " + std::to_string(i) + " is a null pointer");
    ranked.push_back(rankedSystem(*systems[i], d.ranks, false, i));
  }
  // The fixed systems follow, where they are.
  Compiler compiler(false, d.sig, d.supply, SystemList<DSystem>(ranked, d.fixed));
  // Only the answer is read: any automata with the right languages serve.
  compiler.setLanguageOnly(true);
  compiler.setUsablePairs(d.formula.settings().usablePairs);
  const decision_detail::Prepared& prepared = d.formula.prepared();
  const auto decideWith = [&](const decision_detail::Form& form) {
    compiler.setDerivedForms(form.forms.get());
    if (form.parts && form.peaks && d.pairs) {
      const PeakJoins joins(*form.peaks, *d.pairs, ranked, d.formula.settings().pairReducts);
      return decideClosedParts(compiler, d.supply, *form.parts, form.order.get(), &joins);
    }
    if (form.parts) return decideClosedParts(compiler, d.supply, *form.parts, form.order.get());
    return decideNormalForm(compiler, d.supply, form.compiled);
  };
  const std::size_t forms = prepared.forms.size();
  if (forms == 1) return decideWith(prepared.forms[0]);
  decision_detail::Choice& choice = *prepared.choice;
  using Clock = std::chrono::steady_clock;
  // The answer of form i, and in nanos the time it took.
  const auto timed = [&](std::size_t i, std::uint64_t& nanos) {
    const auto start = Clock::now();
    const bool answer = decideWith(prepared.forms[i]);
    nanos =
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
    return answer;
  };
  const std::size_t which = choice.next(forms);
  if (which < forms) {
    std::uint64_t nanos = 0;
    const bool answer = timed(which, nanos);
    choice.decided(nanos);
    return answer;
  }
  // A trial: every form, each timed; they give one answer.
  std::vector<std::uint64_t> nanos(forms);
  bool answer = false;
  for (std::size_t i = 0; i < forms; ++i) {
    const bool got = timed(i, nanos[i]);
    TARN_CHECK(i == 0 || got == answer);
    answer = got;
  }
  choice.record(nanos);
  return answer;
}

}  // namespace tarn::formula
