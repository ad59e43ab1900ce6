// Shared by the formula-compiler tests: string symbols, sorts and variables,
// a supply of fresh constants "#0", "#1", ..., the decision of a closed
// formula (over either kind of symbols), and a brute-force evaluator for
// signatures of constants only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "FormulaCompiler/ClosedPartsWalk.hpp"
#include "FormulaCompiler/Decision.hpp"
#include "FormulaCompiler/FormulaCompiler.hpp"
#include "FormulaCompiler/FormulaCompilerSymbols.hpp"
#include "FormulaCompiler/Passes.hpp"
#include "FormulaCompiler/Simplify.hpp"
#include "FormulaLanguage/Type.hpp"
#include "TA/Reachability.hpp"
#include "Util/Term.hpp"

namespace tarn::formula::fixtures {

using Str = std::string;
using Sig = Signature<Str, Str>;
using Decl = util::SymbolDecl<Str, Str>;
using Rel = Relation<Str, Str>;
using TermS = util::STerm;
using RuleS = util::SRule;
using SystemS = std::vector<RuleS>;
using Compiler = FormulaCompiler<Str, Str, Str>;
using State = Data<Str, Str>;
using Supply = ConstantSupply<Str, Str>;

// The parsed form of a property keyword (CR, WCR, SN, ...) over system 0.
Formula keyword(const std::string& text);

// Both helpers use the one sort "0" for results and arguments, so any term built from these
// symbols is well sorted.
inline Decl constant(const Str& c) { return Decl{c, {}, "0"}; }
inline Decl unary(const Str& f) { return Decl{f, {"0"}, "0"}; }

// The name is computed from the index, so index 3 gives "#3" and distinct indices give distinct
// constants. A test signature must not declare such names itself.
inline Supply freshSupply() {
  return {ConstantSequence<Str, Str>{[](Int i) { return constant("#" + std::to_string(i)); }}};
}

inline TermS c(const Str& name) { return TermS::Fun(name); }
inline TermS v(const Str& name) { return TermS::Var(name); }
inline TermS app(const Str& f, TermS t) { return TermS::Fun(f, {std::move(t)}); }
inline RuleS rule(TermS l, TermS r) { return RuleS{std::move(l), std::move(r)}; }

// The decision of a closed formula over sig, as the tool makes it, with the
// symbols of kind K.
template <class K = kinds::Strings>
bool decide(const Formula& f, const Sig& sig, const std::vector<SystemS>& systems) {
  using X = kinds::Kit<K>;
  const typename X::Sig s = X::sig(sig);
  const typename X::Supply supply = X::freshSupply();
  const std::vector<typename X::System> sys = X::systems(systems);
  const typename X::Compiler fc(false, s, supply, sys);
  return decideNormalForm(fc, supply, decisionForm(f));
}

// How a fixture decision runs: the compiler's decision settings, each of
// which keeps every answer. The first is the plain compiler above.
struct CompilerSettings {
  const char* name;
  bool closedParts;
  bool sharedRelations;
  bool languageOnly;
  // Closed parts tried in the order that the earlier decisions of the same
  // formula (by any test) measured as the quickest to settle them.
  bool learnedOrder = false;
  // With shared relations: joins as compositions of transducers.
  bool joinsAsTransducers = false;
};

// The rows are positional, so the order of the fields in CompilerSettings matters. Rows with four
// values leave learnedOrder and joinsAsTransducers at their default, false; only the last row
// turns both on.
inline const std::vector<CompilerSettings>& compilerSettings() {
  static const std::vector<CompilerSettings> all = {
      {"plain", false, false, false},
      {"closed parts", true, false, false},
      {"shared relations", false, true, false},
      {"closed parts and shared relations", true, true, false},
      {"as the program decides", true, true, true},
      {"as the program decides, in learned order, joins as transducers", true, true, true, true, true},
  };
  return all;
}

// The closed parts of a formula's decision form with the order that its
// decisions learn, one per formula (with shared relations or without) for
// the whole test program; the map holds its formulas.
struct LearnedParts {
  // This must stay declared before order: members are initialised in declaration order, and order
  // is built from parts.
  ClosedParts parts;
  OperandOrder order;
  explicit LearnedParts(const Formula& f) : parts(f), order(parts) {}
};

// The lock covers both the lookup and the first construction, so two threads asking for the same
// key cannot build it twice. Entries are not erased, so the returned reference stays valid after
// the lock is released.
inline LearnedParts& learnedParts(const Formula& f, bool sharedRelations, bool transducerJoins) {
  static std::mutex mutex;
  static std::map<std::tuple<Formula, bool, bool>, std::unique_ptr<LearnedParts>> all;
  const std::lock_guard<std::mutex> lock(mutex);
  // The key holds the formula as passed in, not the rewritten one, and both flags, because the
  // flags change which parts are built. A new key yields an empty pointer, which the test below
  // fills once.
  auto& slot = all[{f, sharedRelations, transducerJoins}];
  if (!slot) {
    Formula g = f;
    if (sharedRelations) g = canonicalRelations(g);
    // Joins are rewritten only on top of shared relations. With transducerJoins alone the formula
    // stays as it is, though it still gets an entry of its own.
    if (sharedRelations && transducerJoins) g = joinsAsTransducers(g);
    slot = std::make_unique<LearnedParts>(g);
  }
  return *slot;
}

// decide, with the compiler set as the settings say.
template <class K = kinds::Strings>
bool decide(const Formula& f, const Sig& sig, const std::vector<SystemS>& systems, const CompilerSettings& settings) {
  using X = kinds::Kit<K>;
  const typename X::Sig s = X::sig(sig);
  const typename X::Supply supply = X::freshSupply();
  const std::vector<typename X::System> sys = X::systems(systems);
  // Not const, unlike in the plain overload: the setters below must run before the decision is
  // made with this compiler.
  typename X::Compiler fc(false, s, supply, sys);
  fc.setClosedParts(settings.closedParts);
  fc.setSharedRelations(settings.sharedRelations);
  fc.setLanguageOnly(settings.languageOnly);
  fc.setJoinsAsTransducers(settings.joinsAsTransducers);
  const Formula normal = decisionForm(f);
  // A learned order needs closed parts switched on and a formula without free variables; in every
  // other case the decision takes the ordinary path at the end.
  if (settings.learnedOrder && settings.closedParts && freeVars(normal).empty()) {
    // The decision form is the key, so formulas that reach the same form share one entry and what
    // was learned for it.
    LearnedParts& learned = learnedParts(normal, settings.sharedRelations, settings.joinsAsTransducers);
    return decideClosedParts(fc, supply, learned.parts, &learned.order);
  }
  return decideNormalForm(fc, supply, normal);
}

// ---------------------------------------------------------------- brute force

// Ground semantics over a universe of n constants (numbered 0..n-1): relations
// as Boolean matrices. Rules may use constants and variables only.
class BruteForce {
 public:
  using Matrix = std::vector<std::vector<bool>>;
  using Set = std::vector<bool>;

  // The position of a name in this list is the constant's number, used as row and column index in
  // every matrix.
  BruteForce(std::vector<Str> constants, const std::vector<SystemS>& systems)
      : names_(std::move(constants)), systems_(systems) {}

  // Evaluation starts with an empty environment, so the formula must be closed: a free variable
  // makes the checked lookup in eval throw.
  bool holds(const Formula& f) { return eval(f, names_.size(), {}); }

 private:
  Matrix empty(std::size_t n) const { return Matrix(n, std::vector<bool>(n, false)); }
  Matrix identity(std::size_t n) const {
    Matrix m = empty(n);
    for (std::size_t i = 0; i < n; ++i) m[i][i] = true;
    return m;
  }
  // The first matrix is taken by value and serves as the result, so the caller's matrix is
  // untouched. Both must have the same size; meet and minus below work alike.
  static Matrix unite(Matrix a, const Matrix& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
      for (std::size_t j = 0; j < a.size(); ++j) a[i][j] = a[i][j] || b[i][j];
    return a;
  }
  static Matrix meet(Matrix a, const Matrix& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
      for (std::size_t j = 0; j < a.size(); ++j) a[i][j] = a[i][j] && b[i][j];
    return a;
  }
  static Matrix minus(Matrix a, const Matrix& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
      for (std::size_t j = 0; j < a.size(); ++j) a[i][j] = a[i][j] && !b[i][j];
    return a;
  }
  // Relates i to j when some k has a[i][k] and b[k][j]. With 0 to 1 in a and 1 to 2 in b, the
  // result holds 0 to 2.
  static Matrix compose(const Matrix& a, const Matrix& b) {
    const std::size_t n = a.size();
    Matrix m(n, std::vector<bool>(n, false));
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t k = 0; k < n; ++k)
        if (a[i][k])
          for (std::size_t j = 0; j < n; ++j) m[i][j] = m[i][j] || b[k][j];
    return m;
  }
  static Matrix inverse(const Matrix& a) {
    Matrix m = a;
    for (std::size_t i = 0; i < a.size(); ++i)
      for (std::size_t j = 0; j < a.size(); ++j) m[i][j] = a[j][i];
    return m;
  }
  Matrix star(const Matrix& a) const { return unite(plus(a), identity(a.size())); }
  // Transitive closure by Warshall's method. The middle point k must be the outermost loop: after
  // its round, m holds every path whose inner points are at most k. With steps 0 to 1 and 1 to 2,
  // the round k = 1 adds 0 to 2. A point relates to itself only if it lies on a cycle; star adds
  // the rest.
  static Matrix plus(Matrix m) {
    const std::size_t n = m.size();
    for (std::size_t k = 0; k < n; ++k)
      for (std::size_t i = 0; i < n; ++i)
        if (m[i][k])
          for (std::size_t j = 0; j < n; ++j) m[i][j] = m[i][j] || m[k][j];
    return m;
  }

  // The constant of a term, or -1 for a variable.
  int constantOf(const TermS& t) const {
    if (t.isVar()) return -1;
    // Any function symbol must be in names_; its arguments are not looked at, which is why rules
    // are limited to constants and variables.
    for (std::size_t i = 0; i < names_.size(); ++i)
      if (names_[i] == t.symbol()) return static_cast<int>(i);
    throw std::logic_error("brute force: unknown constant " + t.symbol());
  }

  // The result is the union of the steps of all rules of all listed systems. A system index out of
  // range throws through at().
  Matrix step(const std::vector<Trs>& ts, std::size_t n) const {
    Matrix m = empty(n);
    for (const Trs& t : ts)
      for (const RuleS& r : systems_.at(static_cast<std::size_t>(t.index))) {
        // A backward entry reads its rules from right to left, so a rule from constant 0 to
        // constant 1 contributes the pair (1, 0).
        const TermS& l = t.isFwd() ? r.lhs : r.rhs;
        const TermS& rr = t.isFwd() ? r.rhs : r.lhs;
        const int a = constantOf(l), b = constantOf(rr);
        for (std::size_t x = 0; x < n; ++x)
          for (std::size_t y = 0; y < n; ++y) {
            // A constant fixes its side and a variable leaves it open. With three constants, a
            // rule from constant 0 to a variable gives (0,0), (0,1) and (0,2). Two variables give
            // only the diagonal if they are the same, and all pairs if they differ.
            bool ok;
            if (a >= 0 && b >= 0)
              ok = static_cast<int>(x) == a && static_cast<int>(y) == b;
            else if (a >= 0)
              ok = static_cast<int>(x) == a;
            else if (b >= 0)
              ok = static_cast<int>(y) == b;
            else
              ok = l.var() == rr.var() ? x == y : true;
            // Entries are only ever set, never cleared, so a later rule cannot remove the steps of
            // an earlier one.
            if (ok) m[x][y] = true;
          }
      }
    return m;
  }

  // Every constant starts as a normal form and loses that with its first outgoing step, a step to
  // itself included. Without rules, all remain.
  Set normalForms(const std::vector<Trs>& ts, std::size_t n) const {
    const Matrix s = step(ts, n);
    Set out(n, true);
    for (std::size_t x = 0; x < n; ++x)
      for (std::size_t y = 0; y < n; ++y)
        if (s[x][y]) out[x] = false;
    return out;
  }

  Set set1(const RR1_rel& a, std::size_t n) const {
    using T = RR1_rel::Tag;
    switch (a.tag()) {
      case T::R1Terms: return Set(n, true);
      case T::R1NF: return normalForms(a.trs(), n);
      // A universe of n constants has nothing infinite, so this set is empty and the finite one
      // below is full, without evaluating the relation inside.
      case T::R1Inf: return Set(n, false);
      case T::R1Fin: return Set(n, true);
      case T::R1Proj: {
        const Matrix m = rel2(a.r(), n);
        Set out(n, false);
        for (std::size_t x = 0; x < n; ++x)
          for (std::size_t y = 0; y < n; ++y)
            if (m[x][y]) out[a.index() == 0 ? x : y] = true;
        return out;
      }
      case T::R1Union:
      case T::R1Inter:
      case T::R1Diff: {
        const Set p = set1(a.a(), n), q = set1(a.b(), n);
        Set out(n);
        for (std::size_t x = 0; x < n; ++x)
          out[x] = a.tag() == T::R1Union ? p[x] || q[x] : a.tag() == T::R1Inter ? p[x] && q[x] : p[x] && !q[x];
        return out;
      }
    }
    throw std::logic_error("brute force: unary form");
  }

  Matrix rel2(const RR2_rel& r, std::size_t n) const {
    using T = RR2_rel::Tag;
    switch (r.tag()) {
      case T::R2Diag: {
        const Set a = set1(r.a(), n);
        Matrix m = empty(n);
        for (std::size_t x = 0; x < n; ++x) m[x][x] = a[x];
        return m;
      }
      case T::R2Prod: {
        const Set a = set1(r.a(), n), b = set1(r.b(), n);
        Matrix m = empty(n);
        for (std::size_t x = 0; x < n; ++x)
          for (std::size_t y = 0; y < n; ++y) m[x][y] = a[x] && b[y];
        return m;
      }
      case T::R2Inv: return inverse(rel2(r.r(), n));
      case T::R2Union: return unite(rel2(r.r(), n), rel2(r.q(), n));
      case T::R2Inter: return meet(rel2(r.r(), n), rel2(r.q(), n));
      case T::R2Diff: return minus(rel2(r.r(), n), rel2(r.q(), n));
      case T::R2Comp: return compose(rel2(r.r(), n), rel2(r.q(), n));
      case T::R2Eq: return identity(n);
      case T::R2Reflc: return unite(rel2(r.r(), n), identity(n));
      // Over constants every step is a root step.
      case T::R2Step:
      case T::R2RootStep: return step(r.trs(), n);
      case T::R2StepEq:
      case T::R2RootStepEq:
      // A parallel step may contract nothing, so it includes the identity like the reflexive
      // forms.
      case T::R2ParStep: return unite(step(r.trs(), n), identity(n));
      case T::R2Steps:
      case T::R2RootSteps: return plus(step(r.trs(), n));
      case T::R2StepsEq:
      case T::R2RootStepsEq: return star(step(r.trs(), n));
      case T::R2NonRootStep:
      // A constant has no position below its root, so these relations are empty and their
      // reflexive forms below are just the identity.
      case T::R2NonRootSteps: return empty(n);
      case T::R2NonRootStepEq:
      case T::R2NonRootStepsEq: return identity(n);
      case T::R2StepsNF: {
        // The reflexive closure is needed here: a constant that is already a normal form must be
        // related to itself.
        Matrix m = star(step(r.trs(), n));
        const Set nf = normalForms(r.trs(), n);
        for (std::size_t x = 0; x < n; ++x)
          for (std::size_t y = 0; y < n; ++y) m[x][y] = m[x][y] && nf[y];
        return m;
      }
      // Meet holds for x and y when some z reaches both, join when both reach some z. With steps 0
      // to 1 and 0 to 2 only, (1, 2) is in the meet but not in the join.
      case T::R2Meet: {
        const Matrix s = star(step(r.trs(), n));
        return compose(inverse(s), s);
      }
      case T::R2Join: {
        const Matrix s = star(step(r.trs(), n));
        return compose(s, inverse(s));
      }
      case T::R2GTT: break;
    }
    throw std::logic_error("brute force: binary form");
  }

  // env.back() is variable 0.
  bool eval(const Formula& f, std::size_t n, std::vector<std::size_t> env) const {
    using T = Formula::Tag;
    // Variables count from the innermost quantifier outwards: with three values held, variable 0
    // is env[2] and variable 2 is env[0]. An index too large wraps around, and at() throws.
    const auto var = [&](Int i) { return env.at(env.size() - 1 - static_cast<std::size_t>(i)); };
    switch (f.tag()) {
      case T::FRR1: return set1(f.a(), n)[var(f.x())];
      case T::FRR2: return rel2(f.r(), n)[var(f.x())][var(f.y())];
      case T::FAnd:
        for (const Formula& g : f.list())
          if (!eval(g, n, env)) return false;
        return true;
      case T::FOr:
        for (const Formula& g : f.list())
          if (eval(g, n, env)) return true;
        return false;
      case T::FNot: return !eval(f.body(), n, env);
      case T::FExists:
      case T::FForall: {
        // One loop serves both quantifiers: it stops at the first witness for exists, or the first
        // counterexample for forall. Over an empty universe exists is false and forall true.
        const bool exists = f.tag() == T::FExists;
        for (std::size_t x = 0; x < n; ++x) {
          env.push_back(x);
          const bool b = eval(f.body(), n, env);
          // The value must come off before the next one is tried, or the body's variable numbers
          // would point at the wrong entries.
          env.pop_back();
          if (b == exists) return exists;
        }
        return !exists;
      }
      case T::FTrue: return true;
      case T::FFalse: return false;
      case T::FExtendSig: {
        const Int k = f.count();
        if (k <= 0) return eval(f.body(), n, env);
        // The extension works on a copy, so the added constants vanish once the body is evaluated
        // and siblings of this formula see the old universe.
        BruteForce wider = *this;
        // Numbering goes on from n, so nested extensions do not clash: two constants added to two
        // are "#fresh2" and "#fresh3", and one more inside is "#fresh4". Old constants keep their
        // numbers, so env stays valid.
        for (Int i = 0; i < k; ++i) wider.names_.push_back("#fresh" + std::to_string(n + static_cast<std::size_t>(i)));
        return wider.eval(f.body(), n + static_cast<std::size_t>(k), env);
      }
      case T::FRestrict: break;
    }
    throw std::logic_error("brute force: restriction");
  }

  // Its size must equal the n handed to eval, since constantOf returns indices into this list and
  // step compares them with numbers below n.
  std::vector<Str> names_;
  std::vector<SystemS> systems_;
};

}  // namespace tarn::formula::fixtures
