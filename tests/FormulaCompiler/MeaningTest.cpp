// Both normal forms keep the meaning of random formulas: every formula is
// evaluated by brute force over a small finite model in which each atom's
// relation is a random set or relation on a few elements, for every
// assignment of its free variables. Signature extensions are read as
// transparent here; the check is about connectives, quantifiers and binders.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "FormulaCompiler/ClosedParts.hpp"
#include "FormulaCompiler/OrderFree.hpp"
#include "FormulaCompiler/Passes.hpp"
#include "FormulaCompiler/Simplify.hpp"
#include "FormulaLanguage/StructuralText.hpp"

using namespace tarn::formula;

namespace {

// Each model has three elements. An evaluation visits up to 3^n bodies for n nested quantifiers,
// so raising this makes the brute force much slower.
constexpr int kElems = 3;
// Free variables are 0 and 1. The tests spell out one loop for each, x0 and x1, so a change here
// needs matching loops and longer assignments there.
constexpr int kFree = 2;

// The unary atoms that Gen and ClosedGen draw from. Model has a table for these values and no
// others, and the generators index them with pick(3), so the length must stay three.
const std::vector<RR1_rel>& sets() {
  static const std::vector<RR1_rel> v = {R1Terms(), R1NF({Fwd(0)}), R1Inf(R2Step({Bwd(1)}))};
  return v;
}
// The binary atoms, under the same rule of three. R2Eq is a plain atom here: Model gives it a
// random table and not the identity, so a form that used the laws of equality would be caught as
// changing the meaning.
const std::vector<RR2_rel>& rels() {
  static const std::vector<RR2_rel> v = {R2Eq(), R2Step({Fwd(0)}), R2Steps({Fwd(0), Bwd(0)})};
  return v;
}

// One truth table per atom of sets() and rels(). Two formulas evaluated in one Model therefore
// differ only through their connectives, quantifiers and variable indices.
struct Model {
  std::map<RR1_rel, std::vector<bool>> unary;   // element -> member
  std::map<RR2_rel, std::vector<bool>> binary;  // x * kElems + y -> related

  // Takes 3 * 3 + 3 * 9 = 36 coin flips from the caller's generator. The tests draw formulas from
  // the same generator, so a further flip here changes every formula drawn after it.
  explicit Model(std::mt19937& rng) {
    std::bernoulli_distribution coin(0.5);
    for (const auto& s : sets()) {
      auto& v = unary[s];
      for (int i = 0; i < kElems; ++i) v.push_back(coin(rng));
    }
    for (const auto& r : rels()) {
      auto& v = binary[r];
      for (int i = 0; i < kElems * kElems; ++i) v.push_back(coin(rng));
    }
  }

  // env[k] is the value of de Bruijn index k.
  bool eval(const Formula& f, std::vector<int>& env) const {
    // The index is not checked, so env must be longer than the largest free variable of the
    // formula evaluated.
    auto val = [&](Int v) { return env[static_cast<std::size_t>(v)]; };
    switch (f.tag()) {
      case Formula::Tag::FRR1: return unary.at(f.a())[static_cast<std::size_t>(val(f.x()))];
      // The row is x and the column y: x = 2, y = 1 reads entry 2 * 3 + 1 = 7.
      case Formula::Tag::FRR2: return binary.at(f.r())[static_cast<std::size_t>(val(f.x()) * kElems + val(f.y()))];
      // An empty conjunction is true and an empty disjunction false. Gen asks for lists without
      // operands, so the forms must agree with both.
      case Formula::Tag::FAnd:
        for (Formula g : f.list())
          if (!eval(g, env)) return false;
        return true;
      case Formula::Tag::FOr:
        for (Formula g : f.list())
          if (eval(g, env)) return true;
        return false;
      case Formula::Tag::FNot: return !eval(f.body(), env);
      // The new value goes in front because index 0 is the innermost binder, which moves the outer
      // variables up by one. The erase after each body restores env, since siblings and the caller
      // go on using the same vector.
      case Formula::Tag::FExists:
      case Formula::Tag::FForall: {
        const bool exists = f.tag() == Formula::Tag::FExists;
        for (int e = 0; e < kElems; ++e) {
          env.insert(env.begin(), e);
          const bool v = eval(f.body(), env);
          env.erase(env.begin());
          // One value settles the quantifier: a true body ends FExists with true, a false body
          // ends FForall with false.
          if (v == exists) return exists;
        }
        // No element settled it, so FExists is false and FForall true.
        return !exists;
      }
      case Formula::Tag::FTrue: return true;
      case Formula::Tag::FFalse: return false;
      case Formula::Tag::FExtendSig:
      case Formula::Tag::FRestrict: return eval(f.body(), env);
    }
    return false;
  }
};

// Holds a reference to the test's generator, which must outlive it. Formulas and models come from
// one stream, so a run depends on the order of all draws.
struct Gen {
  std::mt19937& rng;
  // Uniform over 0 to n - 1. n must be at least 1, since the distribution needs a range that is
  // not empty.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  // Variables stay below binders + kFree, so every index has a value.
  Formula formula(int depth, int binders) {
    // Without depth left only cases 0 to 3 are drawn, which are atoms and constants, and that ends
    // the recursion.
    const int k = depth <= 0 ? pick(4) : pick(10);
    const Int vars = binders + kFree;
    switch (k) {
      case 0:
      case 1: return FRR1(sets()[static_cast<std::size_t>(pick(3))], pick(static_cast<int>(vars)));
      case 2:
        // The compiler chooses the order in which these arguments are evaluated, so the same seed
        // can give other formulas on another platform.
        return FRR2(rels()[static_cast<std::size_t>(pick(3))], pick(static_cast<int>(vars)),
                    pick(static_cast<int>(vars)));
      case 3: return pick(2) ? FTrue() : FFalse();
      case 4:
      case 5: {
        std::vector<Formula> fs;
        // The start value is drawn once, so the list gets zero to three operands.
        for (int i = pick(4); i > 0; --i) fs.push_back(formula(depth - 1, binders));
        return k == 4 ? FAnd(fs) : FOr(fs);
      }
      case 6: return FNot(formula(depth - 1, binders));
      case 7: return FExists(formula(depth - 1, binders + 1));
      case 8: return FForall(formula(depth - 1, binders + 1));
      // The count is -1, 0 or 1. The evaluators here ignore it, so a form that altered the count
      // would not be noticed by them.
      default: return FExtendSig(formula(depth - 1, binders), pick(3) - 1);
    }
  }
};

// The structural promises of the existential normal form.
void checkExShape(const Formula& f, bool underNot, std::string& why) {
  using T = Formula::Tag;
  // Once a violation is recorded the walk stops, so the message names the first one met.
  if (!why.empty()) return;
  switch (f.tag()) {
    case T::FForall: why = "FForall left"; return;
    case T::FRestrict: why = "FRestrict left"; return;
    case T::FNot: {
      const Formula g = f.body();
      // A negation may stand above a chain of extensions only if the chain ends in an atom:
      // FNot(FExtendSig(FExtendSig(FRR1))) passes, and the same chain over a conjunction does not.
      if (g.tag() == T::FExtendSig) {
        Formula h = g;
        while (h.tag() == T::FExtendSig) h = h.body();
        if (h.tag() != T::FRR1 && h.tag() != T::FRR2) why = "FNot above an extension of a non-atom";
      } else if (g.tag() != T::FRR1 && g.tag() != T::FRR2 && g.tag() != T::FExists) {
        // Directly below a negation only an atom or FExists is allowed. FNot over FAnd, FOr, a
        // constant or another FNot ends here.
        why = "FNot above " + toText(g);
      }
      break;
    }
    // Negations and quantifiers have to be outside an extension, so a negated atom under an
    // extension appears as FNot(FExtendSig(atom)).
    case T::FExtendSig:
      if (f.body().tag() == T::FNot || f.body().tag() == T::FExists) why = "extension above FNot/FExists";
      break;
    default: break;
  }
  if (f.tag() == T::FAnd || f.tag() == T::FOr) {
    for (Formula g : f.list()) checkExShape(g, false, why);
  } else if (f.tag() == T::FNot || f.tag() == T::FExists || f.tag() == T::FExtendSig) {
    checkExShape(f.body(), f.tag() == T::FNot, why);
  }
  (void)underNot;
}

// Counts of the nodes that the forms must keep.
struct Census {
  // lists counts FAnd and FOr nodes and listItems adds up their operands. FAnd({a, FOr({b, c})})
  // has two lists and 2 + 2 = 4 items.
  int quantifiers = 0, extensions = 0, lists = 0, listItems = 0;
};
// Adds to c, which the caller starts at zero. Both quantifiers share one count, because the
// existential form turns FForall into FExists between negations. Negations are walked through but
// not counted, as the forms may add and drop them.
void census(const Formula& f, Census& c) {
  using T = Formula::Tag;
  switch (f.tag()) {
    case T::FExists:
    case T::FForall:
      ++c.quantifiers;
      census(f.body(), c);
      break;
    case T::FExtendSig:
      ++c.extensions;
      census(f.body(), c);
      break;
    case T::FNot: census(f.body(), c); break;
    case T::FAnd:
    case T::FOr:
      ++c.lists;
      c.listItems += static_cast<int>(f.list().size());
      for (Formula g : f.list()) census(g, c);
      break;
    // Atoms and constants end the walk. FRestrict ends it too, with its body uncounted; Gen builds
    // none.
    default: break;
  }
}

// Walks the simplified negation normal form. Negation sits directly on atoms, so
// FNot(FExtendSig(atom)), which checkExShape accepts, is refused here. The checks of one node may
// overwrite each other's message, but no further node is entered once one is set.
void checkNNFShape(const Formula& f, std::string& why) {
  using T = Formula::Tag;
  if (!why.empty()) return;
  if (f.tag() == T::FNot && f.body().tag() != T::FRR1 && f.body().tag() != T::FRR2) why = "FNot above non-atom";
  if (f.tag() == T::FAnd || f.tag() == T::FOr) {
    const auto xs = f.list().toVector();
    // Lists with no operand or just one must have been replaced by a constant or by the operand
    // itself.
    if (xs.size() < 2) why = "short list";
    for (std::size_t i = 0; i < xs.size(); ++i) {
      // The strict order rules out duplicates as well as disorder: for {a, a} the test a < a
      // fails. Equal sets of operands thus give equal lists.
      if (i > 0 && !(xs[i - 1] < xs[i])) why = "list not strictly ascending";
      if (xs[i].tag() == T::FTrue || xs[i].tag() == T::FFalse) why = "constant in list";
      if (xs[i].tag() == f.tag()) why = "nested list of the same connective";
      checkNNFShape(xs[i], why);
    }
  } else if (f.tag() == T::FNot || f.tag() == T::FExists || f.tag() == T::FForall || f.tag() == T::FExtendSig ||
             f.tag() == T::FRestrict) {
    checkNNFShape(f.body(), why);
  }
}

}  // namespace

// Each random formula goes through three stages: the shape of its forms, the node counts and
// idempotence, and then brute-force evaluation in four models. The shape checks come first because
// they explain a fault better than a differing truth value would.
TEST(NormalFormMeaning, BothFormsKeepTheMeaningOfRandomFormulas) {
  std::mt19937 rng(20261221);
  Gen gen{rng};
  int checked = 0;
  for (int round = 0; round < 1500; ++round) {
    // Depth one to five and no binders yet, so the free variables are at most 0 and 1, the two
    // that env supplies.
    const Formula f = gen.formula(1 + gen.pick(5), 0);
    const Formula ex = exForm(f), nnfS = toNNFSimplified(f), nnfK = toNNFKeepLists(f), scoped = exFormScoped(f);
    {
      std::string why;
      checkExShape(ex, false, why);
      ASSERT_EQ(why, "") << toText(f) << "\n -> " << toText(ex);
      // why is known to be empty here, since the assertion above would have left the test
      // otherwise. That matters, as checkNNFShape returns at once when a message is already set.
      checkNNFShape(nnfS, why);
      ASSERT_EQ(why, "") << toText(f) << "\n -> " << toText(nnfS);
      // The simplified form is not counted: its shape allows no constants in lists and no nested
      // lists of one connective, so it cannot keep the numbers.
      Census a, b, c;
      census(f, a);
      census(ex, b);
      census(nnfK, c);
      ASSERT_EQ(a.quantifiers, b.quantifiers) << toText(f);
      ASSERT_EQ(a.extensions, b.extensions) << toText(f);
      ASSERT_EQ(a.listItems, b.listItems) << toText(f);
      // Only toNNFKeepLists is held to the number of list nodes; for exForm the total of operands
      // is compared.
      ASSERT_EQ(a.lists, c.lists) << toText(f);
      ASSERT_EQ(a.listItems, c.listItems) << toText(f);
      // A form applied to its own result must return it unchanged, for all three normalising
      // passes below.
      ASSERT_EQ(exForm(ex), ex) << "not idempotent: " << toText(f);
      ASSERT_EQ(exFormScoped(scoped), scoped) << "not idempotent: " << toText(f);
      ASSERT_EQ(toNNFSimplified(nnfS), nnfS) << "not idempotent: " << toText(f);
    }
    for (int m = 0; m < 4; ++m) {
      const Model model(rng);
      for (int x0 = 0; x0 < kElems; ++x0)
        for (int x1 = 0; x1 < kElems; ++x1) {
          // env[0] is the value of variable 0. The evaluator restores the vector after each
          // quantifier, so one env serves all the calls below.
          std::vector<int> env = {x0, x1};
          const bool want = model.eval(f, env);
          ASSERT_EQ(model.eval(ex, env), want) << toText(f) << "\n exForm: " << toText(ex);
          // With true as first argument exFormWith gives the form of the negated formula, so its
          // value is the opposite of want.
          ASSERT_EQ(model.eval(exFormWith(true, f), env), !want) << toText(f);
          ASSERT_EQ(model.eval(scoped, env), want) << toText(f) << "\n exFormScoped: " << toText(scoped);
          ASSERT_EQ(model.eval(nnfS, env), want) << toText(f) << "\n nnf: " << toText(nnfS);
          ASSERT_EQ(model.eval(nnfK, env), want) << toText(f) << "\n nnf: " << toText(nnfK);
          ++checked;
        }
    }
  }
  // 1500 * 4 * 3 * 3 = 54000 assignments. The count shows that no round, model or assignment was
  // skipped.
  EXPECT_EQ(checked, 1500 * 4 * kElems * kElems);
}

TEST(NormalFormMeaning, RenamingFreeVariablesMatchesAShiftedAssignment) {
  // renameFreeVars with v -> v + 1 over env (d, x0, x1) equals the original
  // over (x0, x1): the shifted formula reads its free variables one further.
  std::mt19937 rng(7);
  Gen gen{rng};
  for (int round = 0; round < 500; ++round) {
    const Formula f = gen.formula(1 + gen.pick(4), 0);
    // Only free variables move. A variable bound inside f keeps its index, and a free one below
    // binders has to be shifted relative to them.
    const Formula g = renameFreeVars([](Int v) { return v + 1; }, f);
    const Model model(rng);
    for (int x0 = 0; x0 < kElems; ++x0)
      for (int x1 = 0; x1 < kElems; ++x1) {
        // Slot 0 holds a 2 that no renamed variable should read. An occurrence left at its old
        // index would read one slot too early and get another variable's value.
        std::vector<int> env = {x0, x1}, shifted = {2, x0, x1};
        ASSERT_EQ(model.eval(g, shifted), model.eval(f, env)) << toText(f) << "\n -> " << toText(g);
      }
    const VarSet before = freeVars(f), after = freeVars(g);
    // The shift maps distinct variables to distinct variables, so the set keeps its size.
    ASSERT_EQ(before.size(), after.size());
    // The bound is one past the largest free variable. With {0, 1} before the shift the largest
    // becomes 2 and the bound 1 + 2 = 3; without free variables it stays 0.
    ASSERT_EQ(freeVarBound(g), before.empty() ? 0 : *before.rbegin() + 2);
  }
}

// ---------------------------------------------------------------- closed parts

namespace {

// The compiler's reading of a formula over the first `elems` elements of a
// model: a quantifier whose body does not use its variable is dropped, over
// no elements too; a used one ranges over the elements.
bool evalCompiled(const Model& m, const Formula& f, std::vector<int>& env, int elems) {
  switch (f.tag()) {
    case Formula::Tag::FAnd:
      for (Formula g : f.list())
        if (!evalCompiled(m, g, env, elems)) return false;
      return true;
    case Formula::Tag::FOr:
      for (Formula g : f.list())
        if (evalCompiled(m, g, env, elems)) return true;
      return false;
    case Formula::Tag::FNot: return !evalCompiled(m, f.body(), env, elems);
    case Formula::Tag::FExists:
    case Formula::Tag::FForall: {
      const bool exists = f.tag() == Formula::Tag::FExists;
      // Index 0 in the body is the variable of this quantifier. FExists(FTrue) is therefore true
      // over no elements, where a plain loop would make it false.
      if (!freeVars(f.body()).contains(0)) {
        env.insert(env.begin(), -1);  // never read
        // The slot is still needed although its value is not: the body was written under a binder,
        // so the outer variable 0 is index 1 inside it.
        const bool v = evalCompiled(m, f.body(), env, elems);
        env.erase(env.begin());
        return v;
      }
      // Over no elements the loop does not run, so a used FExists is false and a used FForall
      // true.
      for (int e = 0; e < elems; ++e) {
        env.insert(env.begin(), e);
        const bool v = evalCompiled(m, f.body(), env, elems);
        env.erase(env.begin());
        if (v == exists) return exists;
      }
      return !exists;
    }
    case Formula::Tag::FExtendSig:
    case Formula::Tag::FRestrict: return evalCompiled(m, f.body(), env, elems);
    // Atoms and constants go to the model's tables. Values stay below elems, which must not exceed
    // kElems for the lookups to fit.
    default: return m.eval(f, env);
  }
}

// Whether some assignment of the variables below `width` satisfies holds.
template <class Holds>
bool someAssignment(int width, int elems, Holds&& holds) {
  std::vector<int> env(static_cast<std::size_t>(width), 0);
  // With variables but no elements there is no assignment at all. With width 0 there is exactly
  // one, the empty one, and the loop below tries it whatever elems is.
  if (width > 0 && elems == 0) return false;
  while (true) {
    // env is also the counter of this loop, so holds must leave it as it found it. evalCompiled
    // does, by erasing what it inserts.
    if (holds(env)) return true;
    // Counts like an odometer with slot 0 fastest. For width 2 and three elements the order is
    // (0,0), (1,0), (2,0), (0,1) and so on; when every slot has wrapped, i reaches the end and the
    // search is over.
    std::size_t i = 0;
    while (i < env.size() && ++env[i] == elems) env[i++] = 0;
    if (i == env.size()) return false;
  }
}

// Evaluates part i by recursion. Operands are indices into the same ClosedParts, so a call on
// root() gives the value of the whole formula, and the recursion relies on no part leading back to
// itself.
bool evalPart(const ClosedParts& parts, std::size_t i, const Model& m, int elems) {
  using K = ClosedPart::Kind;
  const ClosedPart& p = parts.part(i);
  switch (p.kind) {
    case K::Truth: return p.value;
    case K::Not: return !evalPart(parts, p.operands[0], m, elems);
    case K::And:
      for (std::size_t j : p.operands)
        if (!evalPart(parts, j, m, elems)) return false;
      return true;
    case K::Or:
      for (std::size_t j : p.operands)
        if (evalPart(parts, j, m, elems)) return true;
      return false;
    case K::Extend: return evalPart(parts, p.operands[0], m, elems);
    // Depends on the number of elements alone, so it is false just over the empty domain.
    case K::Inhabited: return elems > 0;
    // The body may have free variables, and they are read existentially: the part is true if some
    // assignment satisfies it. A body without any is evaluated once.
    case K::Holds:
      return someAssignment(static_cast<int>(freeVarBound(p.body)), elems,
                            [&](std::vector<int>& env) { return evalCompiled(m, p.body, env, elems); });
    // True when some assignment satisfies body but not other, so its negation says that body is
    // included in other. The width is the larger of the two bounds because both must read the same
    // assignment.
    case K::Differs:
      return someAssignment(static_cast<int>(std::max(freeVarBound(p.body), freeVarBound(p.other))), elems,
                            [&](std::vector<int>& env) {
                              return evalCompiled(m, p.body, env, elems) && !evalCompiled(m, p.other, env, elems);
                            });
  }
  return false;
}

// Closed formulas that favour quantifier blocks over conjunctions and
// disjunctions of atoms, whose variables often fall into separate groups.
struct ClosedGen {
  // The test's generator, shared by reference as in Gen.
  std::mt19937& rng;
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  // With no binder around it a closed formula has no variable to use, so only constants are
  // possible. This also keeps pick(binders) from being called with 0.
  Formula atom(int binders) {
    if (binders == 0) return pick(2) ? FTrue() : FFalse();
    if (pick(2)) return FRR1(sets()[static_cast<std::size_t>(pick(3))], pick(binders));
    return FRR2(rels()[static_cast<std::size_t>(pick(3))], pick(binders), pick(binders));
  }
  Formula formula(int depth, int binders) {
    if (depth <= 0) return atom(binders);
    // Values 10 and 11 have no label of their own and fall to the default, so the inclusion-like
    // conjunctions come up twice in thirteen.
    switch (pick(13)) {
      case 0:
      case 1: return atom(binders);
      case 12: {
        // A disjunct below a quantifier that does not use its variable.
        const Formula other = renameFreeVars([](Int v) { return v + 1; }, formula(depth - 1, binders));
        // other was shifted by one, so its variables skip this quantifier and mean what they meant
        // outside. Only the first disjunct uses index 0.
        return FExists(FOr({FRR1(sets()[static_cast<std::size_t>(pick(3))], 0), other}));
      }
      case 2:
      case 3:
      case 4: {
        std::vector<Formula> fs;
        for (int i = pick(4); i > 0; --i) fs.push_back(formula(depth - 1, binders));
        // Two lists in three are conjunctions.
        return pick(3) ? FAnd(fs) : FOr(fs);
      }
      case 5: return FNot(formula(depth - 1, binders));
      case 6:
      case 7: {
        // A block of one to four quantifiers.
        const int k = 1 + pick(4);
        // The body is generated first, with all k variables already in scope, and the quantifiers
        // are then wrapped around it from the inside out.
        Formula f = formula(depth - 1, binders + k);
        // Each quantifier is drawn separately, three in four existential, so a block can mix both
        // kinds.
        for (int i = 0; i < k; ++i) f = pick(4) ? FExists(f) : FForall(f);
        return f;
      }
      case 8: return FForall(formula(depth - 1, binders + 1));
      case 9: return FExtendSig(formula(depth - 1, binders), pick(2));
      default: {
        // Negated atoms next to positive ones, as in an inclusion.
        std::vector<Formula> fs = {atom(binders), FNot(atom(binders))};
        if (pick(2)) fs.push_back(FNot(formula(depth - 1, binders)));
        return FAnd(fs);
      }
    }
  }
};

}  // namespace

// Compares three readings of one closed formula: f itself, its exFormScoped form and the parts
// built from that form. All use the compiler's reading of unused quantifiers, not that of
// Model::eval.
TEST(ClosedPartsMeaning, PartsKeepTheCompilersReadingOfRandomClosedFormulas) {
  std::mt19937 rng(20260105);
  ClosedGen gen{rng};
  std::map<ClosedPart::Kind, int> kinds;
  for (int round = 0; round < 1500; ++round) {
    const Formula f = gen.formula(2 + gen.pick(4), 0);
    const Formula ex = exFormScoped(f);
    const ClosedParts parts(ex);
    for (std::size_t i = 0; i < parts.size(); ++i) ++kinds[parts.part(i).kind];
    for (int m = 0; m < 3; ++m) {
      const Model model(rng);
      // Starts at zero elements, where dropping a quantifier and ranging over it give different
      // answers. The tables have room for three, and smaller domains use a prefix of them.
      for (int elems = 0; elems <= kElems; ++elems) {
        std::vector<int> env;
        const bool want = evalCompiled(model, f, env, elems);
        // Checked before the parts, so a failure here points at exFormScoped and one below at the
        // split into parts.
        ASSERT_EQ(evalCompiled(model, ex, env, elems), want) << toText(f) << " over " << elems;
        ASSERT_EQ(evalPart(parts, parts.root(), model, elems), want)
            << toText(f) << "\n exFormScoped: " << toText(ex) << "\n over " << elems << " elements";
      }
    }
  }
  // Every kind of part is met often.
  for (const auto k :
       {ClosedPart::Kind::Truth, ClosedPart::Kind::Not, ClosedPart::Kind::And, ClosedPart::Kind::Or,
        ClosedPart::Kind::Extend, ClosedPart::Kind::Inhabited, ClosedPart::Kind::Holds, ClosedPart::Kind::Differs})
    EXPECT_GT(kinds[k], 100) << static_cast<int>(k);
}

// ---------------------------------------------------------------- one spelling per relation

namespace {

using Matrix = std::vector<std::vector<bool>>;
using Set = std::vector<bool>;

// In every Matrix m[i][j] says that i is related to j: rows are first components, columns second.
Matrix emptyMatrix() { return Matrix(kElems, std::vector<bool>(kElems, false)); }
Matrix identityMatrix() {
  Matrix m = emptyMatrix();
  for (int i = 0; i < kElems; ++i) m[i][i] = true;
  return m;
}
Matrix combined(const Matrix& a, const Matrix& b, int op) {  // 0 union, 1 intersection, 2 difference
  Matrix m = emptyMatrix();
  for (int i = 0; i < kElems; ++i)
    for (int j = 0; j < kElems; ++j)
      m[i][j] = op == 0 ? a[i][j] || b[i][j] : op == 1 ? a[i][j] && b[i][j] : a[i][j] && !b[i][j];
  return m;
}
Matrix inverted(const Matrix& a) {
  Matrix m = emptyMatrix();
  for (int i = 0; i < kElems; ++i)
    for (int j = 0; j < kElems; ++j) m[i][j] = a[j][i];
  return m;
}
// Follows a first and then b: a = {0 to 1} and b = {1 to 2} give {0 to 2}. The order of the
// arguments matters.
Matrix composed(const Matrix& a, const Matrix& b) {
  Matrix m = emptyMatrix();
  for (int i = 0; i < kElems; ++i)
    for (int k = 0; k < kElems; ++k)
      if (a[i][k])
        for (int j = 0; j < kElems; ++j) m[i][j] = m[i][j] || b[k][j];
  return m;
}
// Transitive closure in place on a copy. The intermediate element k has to be the outermost loop:
// with 0 to 1 and 1 to 2, the round k = 1 adds row 1 to row 0 and so finds 0 to 2.
Matrix plus(Matrix m) {
  for (int k = 0; k < kElems; ++k)
    for (int i = 0; i < kElems; ++i)
      if (m[i][k])
        for (int j = 0; j < kElems; ++j) m[i][j] = m[i][j] || m[k][j];
  return m;
}
Matrix star(const Matrix& m) { return combined(plus(m), identityMatrix(), 0); }

// Rewrite steps drawn at random for two systems, the relation names read from
// them as the compiler defines them: steps anywhere, at the root, below it
// and in parallel are four relations of each system, a backward reference
// takes the inverse, and the rest follows from those.
struct StepModel {
  // steps[kind][system]; kinds: any position, root, below the root, parallel.
  std::vector<std::vector<Matrix>> steps;

  // At 0.3 a row of one matrix is empty with chance 0.7^3 = 0.343, so elements without a step are
  // common and closures do not always fill the matrix.
  explicit StepModel(std::mt19937& rng) {
    std::bernoulli_distribution coin(0.3);
    steps.assign(4, std::vector<Matrix>(2, emptyMatrix()));
    // The four kinds are drawn independently, so a root step need not be a step at any position. A
    // respelling that relied on one kind containing another would fail in some model.
    for (auto& kind : steps)
      for (auto& m : kind)
        for (auto& row : m)
          for (std::size_t j = 0; j < row.size(); ++j) row[j] = coin(rng);
  }

  // The union of the steps of all references in ts, with backward ones inverted. An empty list
  // gives the empty relation, and order and repeats do not matter. The indices must be 0 or 1, as
  // there are two systems.
  Matrix base(int kind, const std::vector<Trs>& ts) const {
    Matrix m = emptyMatrix();
    for (const Trs& t : ts) {
      const Matrix& s = steps[static_cast<std::size_t>(kind)][static_cast<std::size_t>(t.index)];
      m = combined(m, t.isFwd() ? s : inverted(s), 0);
    }
    return m;
  }
  // An element is a normal form if its row is empty, that is, if no reference leads away from it.
  // For a backward reference this means that nothing steps to it. Over an empty list every element
  // qualifies.
  Set normalForms(const std::vector<Trs>& ts) const {
    const Matrix s = base(0, ts);
    Set out(kElems, true);
    for (int i = 0; i < kElems; ++i)
      for (int j = 0; j < kElems; ++j)
        if (s[i][j]) out[i] = false;
    return out;
  }

  // set and rel call each other and follow the structure of the expression, so they end at
  // R1Terms, R1NF and the relations that take only references.
  Set set(const RR1_rel& a) const {
    using T = RR1_rel::Tag;
    Set out(kElems, false);
    switch (a.tag()) {
      case T::R1Terms: return Set(kElems, true);
      case T::R1NF: return normalForms(a.trs());
      case T::R1Inf:
      case T::R1Fin: {
        // Read here as "at least two partners", a function of the relation.
        const Matrix m = rel(a.r());
        for (int i = 0; i < kElems; ++i) out[i] = std::count(m[i].begin(), m[i].end(), true) >= 2;
        // The exact complement: an element with two partners is in R1Inf, one with one or none in
        // R1Fin.
        if (a.tag() == T::R1Fin) out.flip();
        return out;
      }
      // Index 0 keeps the first component and any other the second: for the single pair (0, 2) the
      // result is {0} or {2}.
      case T::R1Proj: {
        const Matrix m = rel(a.r());
        for (int i = 0; i < kElems; ++i)
          for (int j = 0; j < kElems; ++j)
            if (m[i][j]) out[a.index() == 0 ? i : j] = true;
        return out;
      }
      case T::R1Union:
      case T::R1Inter:
      case T::R1Diff: {
        const Set p = set(a.a()), q = set(a.b());
        for (int i = 0; i < kElems; ++i)
          out[i] = a.tag() == T::R1Union ? p[i] || q[i] : a.tag() == T::R1Inter ? p[i] && q[i] : p[i] && !q[i];
        return out;
      }
    }
    return out;
  }

  // Step relations come in groups of four on one base kind: the plain step, Eq with the identity
  // added, Steps as transitive closure and StepsEq with both.
  Matrix rel(const RR2_rel& r) const {
    using T = RR2_rel::Tag;
    switch (r.tag()) {
      case T::R2Eq: return identityMatrix();
      case T::R2Diag: {
        const Set a = set(r.a());
        Matrix m = emptyMatrix();
        for (int i = 0; i < kElems; ++i) m[i][i] = a[i];
        return m;
      }
      case T::R2Prod: {
        const Set a = set(r.a()), b = set(r.b());
        Matrix m = emptyMatrix();
        for (int i = 0; i < kElems; ++i)
          for (int j = 0; j < kElems; ++j) m[i][j] = a[i] && b[j];
        return m;
      }
      case T::R2Inv: return inverted(rel(r.r()));
      case T::R2Union: return combined(rel(r.r()), rel(r.q()), 0);
      case T::R2Inter: return combined(rel(r.r()), rel(r.q()), 1);
      case T::R2Diff: return combined(rel(r.r()), rel(r.q()), 2);
      case T::R2Comp: return composed(rel(r.r()), rel(r.q()));
      case T::R2Reflc: return combined(rel(r.r()), identityMatrix(), 0);
      case T::R2Step: return base(0, r.trs());
      case T::R2StepEq: return combined(base(0, r.trs()), identityMatrix(), 0);
      case T::R2Steps: return plus(base(0, r.trs()));
      case T::R2StepsEq: return star(base(0, r.trs()));
      case T::R2RootStep: return base(1, r.trs());
      case T::R2RootStepEq: return combined(base(1, r.trs()), identityMatrix(), 0);
      case T::R2RootSteps: return plus(base(1, r.trs()));
      case T::R2RootStepsEq: return star(base(1, r.trs()));
      case T::R2NonRootStep: return base(2, r.trs());
      case T::R2NonRootStepEq: return combined(base(2, r.trs()), identityMatrix(), 0);
      case T::R2NonRootSteps: return plus(base(2, r.trs()));
      case T::R2NonRootStepsEq: return star(base(2, r.trs()));
      case T::R2ParStep: return base(3, r.trs());
      case T::R2StepsNF: {
        // Over backward references only: the inverse over the forward ones.
        const std::vector<Trs>& ts = r.trs();
        // The check for an empty list is necessary: all_of is true on an empty range, and the
        // branch would then call rel on the same expression without end. With references present
        // the inner call has only forward ones and takes the other path.
        if (!ts.empty() && std::all_of(ts.begin(), ts.end(), [](const Trs& t) { return t.isBwd(); })) {
          std::vector<Trs> fwd;
          for (const Trs& t : ts) fwd.push_back(Fwd(t.index));
          return inverted(rel(R2StepsNF(fwd)));
        }
        // Any number of steps, none included, kept only where the target is a normal form over the
        // same references. Mixed lists are read this way too.
        Matrix m = star(base(0, ts));
        const Set nf = normalForms(ts);
        for (int i = 0; i < kElems; ++i)
          for (int j = 0; j < kElems; ++j) m[i][j] = m[i][j] && nf[j];
        return m;
      }
      // x and y are joined if both reach some common z, so the way from y is walked backwards.
      // R2Meet below starts backwards instead: some z reaches both.
      case T::R2Join: return composed(star(base(0, r.trs())), inverted(star(base(0, r.trs()))));
      case T::R2Meet: return composed(inverted(star(base(0, r.trs()))), star(base(0, r.trs())));
      // No reading is defined for R2GTT, so it leads to the failure below. The failure does not
      // stop the test, which goes on with an empty relation.
      case T::R2GTT: break;
    }
    ADD_FAILURE() << "no reading of " << toText(FRR2(r, 0, 1));
    return emptyMatrix();
  }

  // Whatever is not FRR1 is read as FRR2, so callers pass atoms only. The whole relation is
  // rebuilt at each lookup, which three elements make affordable.
  bool atom(const Formula& f, const std::vector<int>& env) const {
    if (f.tag() == Formula::Tag::FRR1)
      return set(f.a())[static_cast<std::size_t>(env[static_cast<std::size_t>(f.x())])];
    return rel(f.r())[static_cast<std::size_t>(env[static_cast<std::size_t>(f.x())])]
                     [static_cast<std::size_t>(env[static_cast<std::size_t>(f.y())])];
  }
};

struct RelationGen {
  std::mt19937& rng;
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  // Zero to three references to systems 0 and 1, with repeats and both directions possible, so
  // sorting and removing duplicates get exercised.
  std::vector<Trs> refs() {
    std::vector<Trs> ts;
    for (int i = pick(4); i > 0; --i) ts.push_back(pick(2) ? Fwd(pick(2)) : Bwd(pick(2)));
    return ts;
  }
  RR1_rel set(int depth) {
    // Without depth left only R1Terms and R1NF are drawn, as neither contains a relation.
    switch (depth <= 0 ? pick(2) : pick(7)) {
      case 0: return R1Terms();
      case 1: return R1NF(refs());
      case 2: return R1Inf(rel(depth - 1));
      case 3: return R1Fin(rel(depth - 1));
      case 4: return R1Proj(pick(2), rel(depth - 1));
      case 5: return R1Union(set(depth - 1), set(depth - 1));
      default: return pick(2) ? R1Inter(set(depth - 1), set(depth - 1)) : R1Diff(set(depth - 1), set(depth - 1));
    }
  }
  RR2_rel rel(int depth) {
    const int k = depth <= 0 ? 0 : pick(10);
    switch (k) {
      case 0:
      case 1:
      case 2: {
        const int t = pick(17);
        if (t == 16) return R2Eq();
        // Adds 0 to 15 to the value of R2Step. This relies on sixteen consecutive enumerators from
        // there on that each take a reference list, so a reordering of RR2_rel::Tag has to be
        // followed here.
        return R2WithTrs(static_cast<RR2_rel::Tag>(static_cast<int>(RR2_rel::Tag::R2Step) + t), refs());
      }
      case 3: return R2Inv(rel(depth - 1));
      case 4: return R2Comp(rel(depth - 1), rel(depth - 1));
      case 5: return R2Union(rel(depth - 1), rel(depth - 1));
      case 6: return pick(2) ? R2Inter(rel(depth - 1), rel(depth - 1)) : R2Diff(rel(depth - 1), rel(depth - 1));
      case 7: return R2Reflc(rel(depth - 1));
      case 8: return pick(2) ? R2Diag(set(depth - 1)) : R2Prod(set(depth - 1), set(depth - 1));
      default: return r2Compl(rel(depth - 1));
    }
  }
};

// The atoms of a formula in the order a walk meets them.
void atomsOf(const Formula& f, std::vector<Formula>& out) {
  if (f.tag() == Formula::Tag::FRR1 || f.tag() == Formula::Tag::FRR2) {
    out.push_back(f);
  } else if (f.tag() == Formula::Tag::FAnd || f.tag() == Formula::Tag::FOr) {
    for (Formula g : f.list()) atomsOf(g, out);
  } else if (f.tag() != Formula::Tag::FTrue && f.tag() != Formula::Tag::FFalse) {
    atomsOf(f.body(), out);
  }
}

}  // namespace

// Respelling may change the expression and swap the variables of an atom, but not the pairs it
// describes. StepModel is used because its relations are computed from steps, so an inverse or a
// union means the same in both spellings.
TEST(OneSpellingMeaning, EveryAtomKeepsItsTuples) {
  std::mt19937 rng(20260106);
  RelationGen gen{rng};
  int inverted = 0;
  for (int round = 0; round < 2000; ++round) {
    const RR2_rel r = gen.rel(1 + gen.pick(4));
    const RR1_rel a = gen.set(1 + gen.pick(3));
    // One relation with its variables in order, swapped and equal, and a set, so each way of
    // turning an atom round is met.
    const std::vector<Formula> atoms = {FRR2(r, 0, 1), FRR2(r, 1, 0), FRR2(r, 1, 1), FRR1(a, 1)};
    const Formula f = FAnd(atoms);
    const Formula g = canonicalRelations(f);
    ASSERT_EQ(canonicalRelations(g), g) << "not idempotent: " << toText(f);
    std::vector<Formula> got;
    atomsOf(g, got);
    // Atoms are compared by position further down, so none may be dropped, merged or moved.
    ASSERT_EQ(got.size(), atoms.size()) << toText(g);
    for (const Formula& x : got)
      if (x.tag() == Formula::Tag::FRR2) {
        // The smaller variable comes first. An atom given as r(1, 0) has to be turned round, with
        // the inverse moved into the relation.
        EXPECT_LE(x.x(), x.y()) << toText(x);
        inverted += x.r().tag() == RR2_rel::Tag::R2Inv;
      }
    for (int m = 0; m < 3; ++m) {
      const StepModel model(rng);
      for (int x0 = 0; x0 < kElems; ++x0)
        for (int x1 = 0; x1 < kElems; ++x1) {
          const std::vector<int> env = {x0, x1};
          for (std::size_t i = 0; i < atoms.size(); ++i)
            ASSERT_EQ(model.atom(got[i], env), model.atom(atoms[i], env))
                << toText(atoms[i]) << "\n respelt: " << toText(got[i]);
        }
    }
  }
  // Guards the test itself: enough results must keep an inverse at the top, or that spelling would
  // hardly be checked.
  EXPECT_GT(inverted, 200);
}

// Spellings of one relation meet in one expression.
TEST(OneSpellingMeaning, SpellingsOfOneRelationMeet) {
  // f10 is f01 in another order and with Fwd(1) repeated. Both must give one spelling, since a
  // list of references stands for a union.
  const std::vector<Trs> f0 = {Fwd(0)}, b0 = {Bwd(0)}, f01 = {Fwd(0), Fwd(1)}, f10 = {Fwd(1), Fwd(0), Fwd(1)};
  const RR2_rel steps = R2StepsEq(f0);
  struct Case {
    const char* name;
    Formula a, b;
  };
  const std::vector<Case> cases = {
      {"joins of CR and WCR", FRR2(R2Comp(steps, R2StepsEq(b0)), 0, 1), FRR2(R2Comp(steps, R2Inv(steps)), 0, 1)},
      {"peaks of CR and WCR", FRR2(R2Comp(R2Step(b0), R2Step(f0)), 0, 1),
       FRR2(R2Comp(R2Inv(R2Step(f0)), R2Step(f0)), 0, 1)},
      {"a backward step", FRR2(R2Step(b0), 0, 1), FRR2(R2Step(f0), 1, 0)},
      {"a double inverse", FRR2(R2Inv(R2Inv(R2ParStep(f0))), 0, 1), FRR2(R2ParStep(f0), 0, 1)},
      {"the variables swapped", FRR2(R2Steps(f0), 1, 0), FRR2(R2Inv(R2Steps(f0)), 0, 1)},
      {"a join read backwards", FRR2(R2Join(f0), 1, 0), FRR2(R2Join(f0), 0, 1)},
      {"a join over reversed rules", FRR2(R2Join(b0), 0, 1), FRR2(R2Meet(f0), 0, 1)},
      {"normal forms backwards", FRR2(R2StepsNF(b0), 0, 1), FRR2(R2StepsNF(f0), 1, 0)},
      {"an inverted composition", FRR2(R2Inv(R2Comp(R2Step(f0), steps)), 0, 1),
       FRR2(R2Comp(R2Inv(steps), R2Step(b0)), 0, 1)},
      {"an inverted union", FRR2(R2Inv(R2Union(R2Step(f0), R2Eq())), 0, 1), FRR2(R2Union(R2Step(b0), R2Eq()), 0, 1)},
      {"references in any order", FRR2(R2RootSteps(f10), 0, 1), FRR2(R2RootSteps(f01), 0, 1)},
      {"normal forms in any order", FRR1(R1NF(f10), 0), FRR1(R1NF(f01), 0)},
      {"a projection of an inverse", FRR1(R1Proj(0, R2Step(b0)), 0), FRR1(R1Proj(1, R2Step(f0)), 0)},
  };
  // Uses EXPECT, so one pair that fails does not hide the others.
  for (const auto& tc : cases) {
    const Formula a = canonicalRelations(tc.a), b = canonicalRelations(tc.b);
    EXPECT_EQ(a, b) << tc.name << ": " << toText(a) << " vs " << toText(b);
  }
  // Distinct relations stay apart.
  EXPECT_NE(canonicalRelations(FRR2(R2StepsNF(b0), 0, 1)), canonicalRelations(FRR2(R2StepsNF(f0), 0, 1)));
  // A list with both directions of system 0 is a symmetric relation and must not be reduced to the
  // forward one.
  EXPECT_NE(canonicalRelations(FRR2(R2Steps({Fwd(0), Bwd(0)}), 0, 1)), canonicalRelations(FRR2(R2Steps(f0), 0, 1)));
  EXPECT_NE(canonicalRelations(FRR2(R2Comp(R2Step(f0), steps), 0, 1)),
            canonicalRelations(FRR2(R2Comp(steps, R2Step(f0)), 0, 1)));
}

// ---------------------------------------------------------------- the same up to order

namespace {

// The same walk as Model::eval, but atoms are computed by StepModel. The forms checked below
// respell relations, which fixed tables keyed by expression could not follow.
bool evalSteps(const StepModel& m, const Formula& f, std::vector<int>& env) {
  switch (f.tag()) {
    case Formula::Tag::FRR1:
    case Formula::Tag::FRR2: return m.atom(f, env);
    case Formula::Tag::FAnd:
      for (Formula g : f.list())
        if (!evalSteps(m, g, env)) return false;
      return true;
    case Formula::Tag::FOr:
      for (Formula g : f.list())
        if (evalSteps(m, g, env)) return true;
      return false;
    case Formula::Tag::FNot: return !evalSteps(m, f.body(), env);
    case Formula::Tag::FExists:
    case Formula::Tag::FForall: {
      const bool exists = f.tag() == Formula::Tag::FExists;
      for (int e = 0; e < kElems; ++e) {
        env.insert(env.begin(), e);
        const bool v = evalSteps(m, f.body(), env);
        env.erase(env.begin());
        if (v == exists) return exists;
      }
      return !exists;
    }
    case Formula::Tag::FTrue: return true;
    case Formula::Tag::FFalse: return false;
    case Formula::Tag::FExtendSig:
    case Formula::Tag::FRestrict: return evalSteps(m, f.body(), env);
  }
  return false;
}

// The model with its two systems exchanged.
StepModel exchanged(StepModel m) {
  // Exchanges the systems in all four kinds of step. m is a copy, so the caller keeps the
  // original. Reading f here equals reading f with its systems renumbered in the original.
  for (auto& kind : m.steps) std::swap(kind[0], kind[1]);
  return m;
}

// Formulas over the relations of two systems whose quantifiers come in
// blocks, and that are often built symmetric: a part next to its image with
// the systems exchanged, in a block whose variables that image exchanges too.
struct SymmetricGen {
  std::mt19937& rng;
  // Built from the rng member, which must stay declared before it. The tests initialise the struct
  // with {rng} alone and leave this member to its default.
  RelationGen rel{rng};
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  Formula atom(int vars) {
    // vars counts free and bound variables together. With none in scope only a constant can be
    // built.
    if (vars == 0) return pick(2) ? FTrue() : FFalse();
    if (pick(4) == 0) return FRR1(rel.set(pick(2)), pick(vars));
    return FRR2(rel.rel(pick(3)), pick(vars), pick(vars));
  }
  Formula formula(int depth, int vars) {
    if (depth <= 0) return atom(vars);
    switch (pick(9)) {
      case 0: return atom(vars);
      case 1:
      case 2: {
        std::vector<Formula> fs;
        for (int i = pick(4); i > 0; --i) fs.push_back(formula(depth - 1, vars));
        return pick(2) ? FAnd(fs) : FOr(fs);
      }
      case 3: return FNot(formula(depth - 1, vars));
      case 4:
      case 5: {
        const int k = 1 + pick(3);
        Formula f = formula(depth - 1, vars + k);
        // Drawn once for the whole block, so its quantifiers are alike and their variables may be
        // exchanged.
        const bool exists = pick(2) == 1;
        for (int i = 0; i < k; ++i) f = exists ? FExists(f) : FForall(f);
        return f;
      }
      case 6: return FExtendSig(formula(depth - 1, vars), 1);
      default: {
        // b and its image, the systems exchanged and the block's two
        // variables with them.
        const Formula b = formula(depth - 1, vars + 2);
        // Variables 0 and 1, bound by the two quantifiers added below, trade places and the rest
        // stay. Exchanging the systems turns b into image and image into b up to that swap, so the
        // whole formula is symmetric.
        const Formula image = renameFreeVars([](Int v) { return v < 2 ? 1 - v : v; }, renumberSystems(b, {1, 0}));
        std::vector<Formula> both = {b, image};
        if (pick(2)) std::swap(both[0], both[1]);
        Formula f = pick(2) ? FAnd(both) : FOr(both);
        // Both quantifiers must be alike: exchanging the variables of FExists(FForall(...)) could
        // change the meaning.
        const bool exists = pick(2) == 1;
        for (int i = 0; i < 2; ++i) f = exists ? FExists(f) : FForall(f);
        return f;
      }
    }
  }
};

// f with what its form may reorder reordered at random: operands of
// conjunctions and disjunctions shuffled and regrouped, the variables of each
// block of like quantifiers exchanged, atoms x R y written y R⁻ x and
// negations doubled.
Formula reordered(const Formula& f, std::mt19937& rng) {
  auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  switch (f.tag()) {
    case Formula::Tag::FRR2:
      // FRR1 atoms have no second spelling of this sort and fall to the default.
      if (pick(2)) return FRR2(R2Inv(f.r()), f.y(), f.x());
      return f;
    case Formula::Tag::FAnd:
    case Formula::Tag::FOr: {
      std::vector<Formula> xs;
      for (Formula g : f.list()) xs.push_back(reordered(g, rng));
      // Neither addition changes the meaning: an empty list gets its own neutral constant, any
      // other a second copy of an operand.
      if (pick(3) == 0) xs.push_back(xs.empty() ? (f.tag() == Formula::Tag::FAnd ? FTrue() : FFalse()) : xs[0]);
      std::shuffle(xs.begin(), xs.end(), rng);
      auto list = [&f](std::vector<Formula> ys) { return f.tag() == Formula::Tag::FAnd ? FAnd(ys) : FOr(ys); };
      if (xs.size() >= 3 && pick(2)) {
        // The cut lies between 1 and size - 1, so both halves have an operand. With three operands
        // it is 1 or 2.
        const auto cut = xs.begin() + 1 + pick(static_cast<int>(xs.size()) - 1);
        return list({list(std::vector<Formula>(xs.begin(), cut)), list(std::vector<Formula>(cut, xs.end()))});
      }
      return list(xs);
    }
    case Formula::Tag::FNot: {
      const Formula b = FNot(reordered(f.body(), rng));
      // One time in four the negation becomes three in a row, which means the same as one.
      return pick(4) == 0 ? FNot(FNot(b)) : b;
    }
    case Formula::Tag::FExists:
    case Formula::Tag::FForall: {
      Formula b = f;
      Int k = 0;
      // Takes off the whole run of like quantifiers before anything is renamed, so the recursion
      // below does not see a part of the block. k is at least 1, as b starts as f.
      while (b.tag() == f.tag()) {
        b = b.body();
        ++k;
      }
      std::vector<Int> order(static_cast<std::size_t>(k));
      for (Int i = 0; i < k; ++i) order[static_cast<std::size_t>(i)] = i;
      // Blocks of up to five variables are permuted. A longer one keeps its order, and the
      // renaming below then changes nothing.
      if (k <= 5) std::shuffle(order.begin(), order.end(), rng);
      Formula out =
          reordered(renameFreeVars([&](Int v) { return v < k ? order[static_cast<std::size_t>(v)] : v; }, b), rng);
      // order is a permutation of 0 to k - 1, so the same k quantifiers bind the renamed
      // variables, and indices from k on still mean the outer ones.
      for (Int i = 0; i < k; ++i) out = f.tag() == Formula::Tag::FExists ? FExists(out) : FForall(out);
      return out;
    }
    case Formula::Tag::FExtendSig: return FExtendSig(reordered(f.body(), rng), f.count());
    default: return f;
  }
}

}  // namespace

// The form of a random formula holds in a model exactly where the formula
// does, for every assignment of its free variables; a formula reordered has
// the formula's form; and where a formula with its two systems exchanged has
// its form, the formula holds in a model exactly where it holds in the model
// with the systems exchanged.
TEST(OrderFreeMeaning, TheFormKeepsTheMeaningAndExchangesItShowsKeepTheAnswer) {
  std::mt19937 rng(20260312);
  SymmetricGen gen{rng};
  int claimed = 0, apart = 0, outOfBudget = 0, nontrivial = 0;
  for (int round = 0; round < 1000; ++round) {
    // Zero to two free variables, all covered by x0 and x1 below.
    const Formula f = gen.formula(1 + gen.pick(4), gen.pick(kFree + 1));
    // orderFreeForm takes its work off this counter, so each of the three calls gets one of its
    // own and none runs short because of another.
    std::int64_t budget = 1 << 16;
    const auto form = orderFreeForm(f, budget);
    if (!form) {
      ++outOfBudget;
      continue;
    }
    const Formula g = reordered(f, rng);
    std::int64_t more = 1 << 16;
    const auto again = orderFreeForm(g, more);
    // Reordering must not make the work much larger: if the first form fitted the budget, this one
    // has to fit too.
    ASSERT_TRUE(again.has_value()) << toText(g);
    EXPECT_EQ(*again, *form) << toText(f) << "\n reordered: " << toText(g);
    std::int64_t rest = 1 << 16;
    const auto image = orderFreeForm(renumberSystems(f, {1, 0}), rest);
    // An exchange whose form ran out of budget proves nothing and is counted as apart.
    const bool symmetric = image && *image == *form;
    (symmetric ? claimed : apart) += 1;
    // Counts the claims that are more than textual, where the exchanged formula is written
    // differently from f.
    nontrivial += symmetric && renumberSystems(f, {1, 0}) != f;
    for (int m = 0; m < 3; ++m) {
      const StepModel model(rng), other = exchanged(model);
      for (int x0 = 0; x0 < kElems; ++x0)
        for (int x1 = 0; x1 < kElems; ++x1) {
          std::vector<int> env = {x0, x1};
          const bool want = evalSteps(model, f, env);
          ASSERT_EQ(evalSteps(model, *form, env), want) << toText(f) << "\n form: " << toText(*form);
          // Equal forms claim that f cannot tell the two systems apart, so it must hold in the
          // exchanged model under the same assignment.
          if (symmetric) {
            ASSERT_EQ(evalSteps(other, f, env), want) << toText(f) << "\n form: " << toText(*form);
          }
        }
    }
  }
  // Claims where the exchange changes the formula as written, not only its form.
  EXPECT_GT(claimed, nontrivial);
  // Minimum counts, so the test cannot pass with hardly a symmetric or an asymmetric formula
  // drawn. The last bound keeps skipped rounds below ten in a thousand.
  EXPECT_GT(nontrivial, 200);
  EXPECT_GT(apart, 200);
  EXPECT_LT(outOfBudget, 10);
}

// What the form is not: the formulas of a pair differ in meaning, and their
// forms differ; a budget too small or a formula nested too deeply gives none.
TEST(OrderFreeMeaning, FormsOfDifferentFormulasDifferAndWorkIsBounded) {
  const std::vector<Trs> f0 = {Fwd(0)}, f1 = {Fwd(1)};
  const RR2_rel s0 = R2StepsEq(f0), s1 = R2StepsEq(f1);
  struct Case {
    const char* name;
    Formula a, b;
  };
  // Each pair is close to something the form does identify. In the third the two quantifiers are
  // alike, but the extension between them keeps them from forming one block. In the last, a list
  // with both directions cannot be reversed by an inverse: one relation ends in normal forms, the
  // other starts in them.
  const std::vector<Case> cases = {
      {"a composition reversed", FExists(FExists(FRR2(R2Comp(R2Step(f0), R2Step(f1)), 0, 1))),
       FExists(FExists(FRR2(R2Comp(R2Step(f1), R2Step(f0)), 0, 1)))},
      {"unlike quantifiers", FExists(FForall(FRR2(s0, 0, 1))), FForall(FExists(FRR2(s0, 0, 1)))},
      {"a quantifier across an extension", FExists(FExtendSig(FExists(FRR2(R2Step(f0), 0, 1)), 1)),
       FExists(FExtendSig(FExists(FRR2(R2Step(f0), 1, 0)), 1))},
      {"a free variable", FExists(FRR2(s0, 0, 1)), FExists(FRR2(s0, 1, 0))},
      {"an inclusion", FForall(FForall(FOr({FNot(FRR2(s0, 0, 1)), FRR2(s1, 0, 1)}))),
       FForall(FForall(FOr({FNot(FRR2(s1, 0, 1)), FRR2(s0, 0, 1)})))},
      {"normal forms over reversed rules", FRR2(R2StepsNF({Bwd(0), Fwd(1)}), 0, 1),
       FRR2(R2Inv(R2StepsNF({Fwd(0), Bwd(1)})), 0, 1)},
  };
  for (const auto& c : cases) {
    std::int64_t budget = 1000;
    const auto a = orderFreeForm(c.a, budget), b = orderFreeForm(c.b, budget);
    ASSERT_TRUE(a && b) << c.name;
    EXPECT_NE(*a, *b) << c.name << ": " << toText(*a);
  }
  // Symmetric, but not as written. Exchanging the systems gives R2Inv(s0) then s1 on the left,
  // which is the inverse of the old left side; the right side is inverted likewise, and swapping
  // the two FForall variables undoes both.
  const Formula com =
      FForall(FForall(FOr({FNot(FRR2(R2Comp(R2Inv(s1), s0), 0, 1)), FRR2(R2Comp(s0, R2Inv(s1)), 0, 1)})));
  std::int64_t budget = 1000;
  const auto form = orderFreeForm(com, budget);
  ASSERT_TRUE(form.has_value());
  // Draws on the same budget as the call above, so used is the cost of both forms together.
  EXPECT_EQ(orderFreeForm(renumberSystems(com, {1, 0}), budget), form);
  const std::int64_t used = 1000 - budget;
  EXPECT_GT(used, 0);
  // used / 2 stands for the cost of one form, and any smaller budget has to give no result, not a
  // partial form. Each try has its own copy, because the call changes it.
  for (std::int64_t b = 0; b < used / 2; ++b) {
    std::int64_t small = b;
    EXPECT_EQ(orderFreeForm(com, small), std::nullopt) << b;
  }
  Formula deep = FRR2(s0, 0, 0);
  // 300 rounds of negation and conjunction. The budget below is over a million, so it is the depth
  // that has to end the work.
  for (int i = 0; i < 300; ++i) deep = FNot(FAnd({deep, FRR2(s1, 0, 0)}));
  std::int64_t plenty = 1 << 20;
  EXPECT_EQ(orderFreeForm(deep, plenty), std::nullopt);
}

// Renumbering turns the references below the list given and leaves the others.
TEST(OrderFreeMeaning, RenumberingTurnsTheReferencesGiven) {
  const Formula f = FAnd({FRR2(R2Steps({Fwd(0), Bwd(2)}), 0, 1), FRR1(R1NF({Fwd(1), Fwd(3)}), 0),
                          FRR2(R2GTT(ARoot({Bwd(1)}), PAny, ESingle), 1, 0)});
  // System i becomes entry i of the list: 0 to 2, 1 to 0 and 2 to 1. System 3 is past its end and
  // stays. Directions are kept, and the reference inside the R2GTT argument is renumbered as well.
  EXPECT_EQ(renumberSystems(f, {2, 0, 1}), FAnd({FRR2(R2Steps({Fwd(2), Bwd(1)}), 0, 1), FRR1(R1NF({Fwd(0), Fwd(3)}), 0),
                                                 FRR2(R2GTT(ARoot({Bwd(0)}), PAny, ESingle), 1, 0)}));
  // A list shorter than the systems in use is allowed: here 0 and 1 map to themselves and 2 and 3
  // are out of its range.
  EXPECT_EQ(renumberSystems(f, {0, 1}), f);
  EXPECT_EQ(renumberSystems(f, {}), f);
}
