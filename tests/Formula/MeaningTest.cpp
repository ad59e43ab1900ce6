// Both normal forms keep the meaning of random formulas: every formula is
// evaluated by brute force over a small finite model in which each atom's
// relation is a random set or relation on a few elements, for every
// assignment of its free variables. Signature extensions are read as
// transparent here; the check is about connectives, quantifiers and binders.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "Formula/Basics.hpp"
#include "Formula/Show.hpp"
#include "Formula/Simplify.hpp"

using namespace tarn::formula;

namespace {

// Model elements are 0 to kElems - 1. The tests build environments of exactly kFree entries, so
// raising kFree needs longer environments there.
constexpr int kElems = 3;
constexpr int kFree = 2;

// Gen draws an index with pick(3) from this list and from rels(), so the length of both lists and
// that bound must change together.
const std::vector<RR1_rel>& sets() {
  static const std::vector<RR1_rel> v = {R1Terms(), R1NF({Fwd(0)}), R1Inf(R2Step({Bwd(1)}))};
  return v;
}
const std::vector<RR2_rel>& rels() {
  static const std::vector<RR2_rel> v = {R2Eq(), R2Step({Fwd(0)}), R2Steps({Fwd(0), Bwd(0)})};
  return v;
}

struct Model {
  std::map<RR1_rel, std::vector<bool>> unary;  // element -> member
  std::map<RR2_rel, std::vector<bool>> binary; // x * kElems + y -> related

  // Gives a random truth value to each element for every set and to each ordered pair for every
  // relation. Only the atoms of sets() and rels() get an entry; since eval looks them up with
  // at(), a normal form that brought in another atom would throw instead of passing.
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
    auto val = [&](Int v) { return env[static_cast<std::size_t>(v)]; };
    switch (f.tag()) {
      case Formula::Tag::FRR1: return unary.at(f.a())[static_cast<std::size_t>(val(f.x()))];
      case Formula::Tag::FRR2:
        // Pairs are stored row by row: x = 2, y = 1 reads entry 2 * 3 + 1 = 7 of 9.
        return binary.at(f.r())[static_cast<std::size_t>(val(f.x()) * kElems + val(f.y()))];
      case Formula::Tag::FAnd:
        // An empty FAnd is true and an empty FOr false; Gen does produce empty lists, so both
        // cases matter.
        for (Formula g : f.list())
          if (!eval(g, env)) return false;
        return true;
      case Formula::Tag::FOr:
        for (Formula g : f.list())
          if (eval(g, env)) return true;
        return false;
      case Formula::Tag::FNot: return !eval(f.body(), env);
      case Formula::Tag::FExists:
      case Formula::Tag::FForall: {
        const bool exists = f.tag() == Formula::Tag::FExists;
        for (int e = 0; e < kElems; ++e) {
          // The bound element becomes index 0 and the outer variables move up by one. It is erased
          // again before any return, so the caller and sibling subformulas find env as it was.
          env.insert(env.begin(), e);
          const bool v = eval(f.body(), env);
          env.erase(env.begin());
          // A true body settles FExists and a false one settles FForall; if no element settles it,
          // the result is the opposite.
          if (v == exists) return exists;
        }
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

// Draws random formulas from the generator that the tests also use for their models, so one more
// or one fewer draw changes everything generated afterwards.
struct Gen {
  std::mt19937& rng;
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  // Variables stay below binders + kFree, so every index has a value.
  Formula formula(int depth, int binders) {
    // With no depth left only the leaf cases 0 to 3 can come up, which ends the recursion, as
    // every nested call passes depth - 1.
    const int k = depth <= 0 ? pick(4) : pick(10);
    const Int vars = binders + kFree;
    switch (k) {
      case 0: case 1: return FRR1(sets()[static_cast<std::size_t>(pick(3))], pick(static_cast<int>(vars)));
      case 2: return FRR2(rels()[static_cast<std::size_t>(pick(3))], pick(static_cast<int>(vars)),
                          pick(static_cast<int>(vars)));
      case 3: return pick(2) ? FTrue() : FFalse();
      case 4: case 5: {
        std::vector<Formula> fs;
        // Zero to three children, so empty and one-element lists are generated as well.
        for (int i = pick(4); i > 0; --i) fs.push_back(formula(depth - 1, binders));
        return k == 4 ? FAnd(fs) : FOr(fs);
      }
      case 6: return FNot(formula(depth - 1, binders));
      case 7: return FExists(formula(depth - 1, binders + 1));
      case 8: return FForall(formula(depth - 1, binders + 1));
      // The extension amount is -1, 0 or 1.
      default: return FExtendSig(formula(depth - 1, binders), pick(3) - 1);
    }
  }
};

// The structural promises of the existential normal form.
void checkExShape(const Formula& f, bool underNot, std::string& why) {
  using T = Formula::Tag;
  // Keeps the first finding: once why is set, the rest of the walk returns at once.
  if (!why.empty()) return;
  switch (f.tag()) {
    case T::FForall: why = "FForall left"; return;
    case T::FRestrict: why = "FRestrict left"; return;
    case T::FNot: {
      const Formula g = f.body();
      // A negation may stand above a chain of extensions if the chain ends in an atom: FNot over
      // two FExtendSig over FRR1 passes, but with FAnd at the bottom it is reported.
      if (g.tag() == T::FExtendSig) {
        Formula h = g;
        while (h.tag() == T::FExtendSig) h = h.body();
        if (h.tag() != T::FRR1 && h.tag() != T::FRR2) why = "FNot above an extension of a non-atom";
      } else if (g.tag() != T::FRR1 && g.tag() != T::FRR2 && g.tag() != T::FExists) {
        why = "FNot above " + toText(g);
      }
      break;
    }
    case T::FExtendSig:
      // Looks one level down only; in a chain of extensions the recursion reaches the innermost
      // one, which is tested the same way.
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
  int quantifiers = 0, extensions = 0, lists = 0, listItems = 0;
};
// Adds to c without resetting it, so the caller starts from a fresh Census. FRestrict falls under
// default and its body is not counted; Gen builds none.
void census(const Formula& f, Census& c) {
  using T = Formula::Tag;
  switch (f.tag()) {
    case T::FExists: case T::FForall: ++c.quantifiers; census(f.body(), c); break;
    case T::FExtendSig: ++c.extensions; census(f.body(), c); break;
    case T::FNot: census(f.body(), c); break;
    case T::FAnd: case T::FOr:
      ++c.lists;
      c.listItems += static_cast<int>(f.list().size());
      for (Formula g : f.list()) census(g, c);
      break;
    default: break;
  }
}

// Checks that negation stands only on atoms and that lists are flat, free of constants and at
// least two long. As in checkExShape, an earlier finding in why stops the walk.
void checkNNFShape(const Formula& f, std::string& why) {
  using T = Formula::Tag;
  if (!why.empty()) return;
  if (f.tag() == T::FNot && f.body().tag() != T::FRR1 && f.body().tag() != T::FRR2) why = "FNot above non-atom";
  if (f.tag() == T::FAnd || f.tag() == T::FOr) {
    const auto xs = f.list().toVector();
    if (xs.size() < 2) why = "short list";
    for (std::size_t i = 0; i < xs.size(); ++i) {
      // Strict order also rules out duplicates, since two equal neighbours fail the comparison.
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

TEST(NormalFormMeaning, BothFormsKeepTheMeaningOfRandomFormulas) {
  // The fixed seed repeats the same draws on each run with the same standard library, so a failure
  // can be reproduced.
  std::mt19937 rng(20261221);
  Gen gen{rng};
  int checked = 0;
  for (int round = 0; round < 1500; ++round) {
    const Formula f = gen.formula(1 + gen.pick(5), 0);
    const Formula ex = exForm(f), nnfS = toNNFSimplified(f), nnfK = toNNFKeepLists(f), scoped = exFormScoped(f);
    {
      std::string why;
      // One why serves both shape checks: the ASSERT_EQ after the first leaves the test unless why
      // is still empty.
      checkExShape(ex, false, why);
      ASSERT_EQ(why, "") << toText(f) << "\n -> " << toText(ex);
      checkNNFShape(nnfS, why);
      ASSERT_EQ(why, "") << toText(f) << "\n -> " << toText(nnfS);
      Census a, b, c;
      census(f, a);
      census(ex, b);
      census(nnfK, c);
      // The existential form is held to the same number of quantifiers, extensions and list items,
      // though not of lists; toNNFKeepLists must keep both lists and items. The simplified form is
      // not counted at all.
      ASSERT_EQ(a.quantifiers, b.quantifiers) << toText(f);
      ASSERT_EQ(a.extensions, b.extensions) << toText(f);
      ASSERT_EQ(a.listItems, b.listItems) << toText(f);
      ASSERT_EQ(a.lists, c.lists) << toText(f);
      ASSERT_EQ(a.listItems, c.listItems) << toText(f);
      // Applying a form to its own result must change nothing.
      ASSERT_EQ(exForm(ex), ex) << "not idempotent: " << toText(f);
      ASSERT_EQ(exFormScoped(scoped), scoped) << "not idempotent: " << toText(f);
      ASSERT_EQ(toNNFSimplified(nnfS), nnfS) << "not idempotent: " << toText(f);
    }
    for (int m = 0; m < 4; ++m) {
      const Model model(rng);
      for (int x0 = 0; x0 < kElems; ++x0)
        for (int x1 = 0; x1 < kElems; ++x1) {
          // One env serves all the evaluations below, because eval restores it after each
          // quantifier.
          std::vector<int> env = {x0, x1};
          const bool want = model.eval(f, env);
          ASSERT_EQ(model.eval(ex, env), want) << toText(f) << "\n exForm: " << toText(ex);
          // With true as first argument, exFormWith must give the negation of f, hence the
          // inverted expectation.
          ASSERT_EQ(model.eval(exFormWith(true, f), env), !want) << toText(f);
          ASSERT_EQ(model.eval(scoped, env), want) << toText(f) << "\n exFormScoped: " << toText(scoped);
          ASSERT_EQ(model.eval(nnfS, env), want) << toText(f) << "\n nnf: " << toText(nnfS);
          ASSERT_EQ(model.eval(nnfK, env), want) << toText(f) << "\n nnf: " << toText(nnfK);
          ++checked;
        }
    }
  }
  // 1500 rounds, 4 models and 9 assignments make 54000 comparisons; the count shows that no loop
  // was skipped.
  EXPECT_EQ(checked, 1500 * 4 * kElems * kElems);
}

TEST(NormalFormMeaning, RenamingFreeVariablesMatchesAShiftedAssignment) {
  // renameFreeVars with v -> v + 1 over env (d, x0, x1) equals the original
  // over (x0, x1): the shifted formula reads its free variables one further.
  std::mt19937 rng(7);
  Gen gen{rng};
  for (int round = 0; round < 500; ++round) {
    const Formula f = gen.formula(1 + gen.pick(4), 0);
    // Only free variables may move. Were a bound index shifted too, the body would read a
    // different element and the evaluations below could differ.
    const Formula g = renameFreeVars([](Int v) { return v + 1; }, f);
    const Model model(rng);
    for (int x0 = 0; x0 < kElems; ++x0)
      for (int x1 = 0; x1 < kElems; ++x1) {
        // The leading 2 is a filler: renamed free variables have index 1 or more, so none reads
        // it.
        std::vector<int> env = {x0, x1}, shifted = {2, x0, x1};
        ASSERT_EQ(model.eval(g, shifted), model.eval(f, env)) << toText(f) << "\n -> " << toText(g);
      }
    const VarSet before = freeVars(f), after = freeVars(g);
    ASSERT_EQ(before.size(), after.size());
    // The bound is one past the largest free index, and renaming raises that index by one, hence +
    // 2: free variables 0 and 1 become 1 and 2, with bound 3. A formula without free variables has
    // bound 0.
    ASSERT_EQ(freeVarBound(g), before.empty() ? 0 : *before.rbegin() + 2);
  }
}
