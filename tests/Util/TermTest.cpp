#include "Util/Term.hpp"

#include <gtest/gtest.h>

#include <compare>
#include <random>
#include <string>
#include <vector>

#include "FormulaLanguage/SmallStack.hpp"
#include "Util/Check.hpp"

using tarn::util::SRule;
using tarn::util::STerm;

namespace {
STerm V(const char* n) { return STerm::Var(n); }
STerm F(const char* f, std::vector<STerm> as = {}) { return STerm::Fun(f, std::move(as)); }
}  // namespace

TEST(Term, OrderPutsVariablesFirstThenSymbolThenArguments) {
  EXPECT_LT(V("z"), F("a"));
  EXPECT_LT(V("x"), V("y"));
  EXPECT_LT(F("a"), F("b"));
  EXPECT_LT(F("f", {F("a")}), F("f", {F("a"), F("a")}));  // proper prefix first
  EXPECT_LT(F("f", {V("x"), F("b")}), F("f", {F("a"), F("a")}));
  EXPECT_EQ(F("f", {V("x")}), F("f", {V("x")}));
}

TEST(Term, NameAccessorsRejectTheOtherKindOfNode) {
  if (!tarn::util::kChecks) GTEST_SKIP() << "checks are off in this build";
  EXPECT_EQ(V("x").var(), "x");
  EXPECT_EQ(F("a").symbol(), "a");
  EXPECT_THROW((void)V("x").symbol(), tarn::util::InternalError);
  EXPECT_THROW((void)F("f", {V("x")}).var(), tarn::util::InternalError);
  // A variable has no arguments, which the generic walks rely on.
  EXPECT_TRUE(V("x").args().empty());
}

TEST(Term, VariablesAndSymbolsKeepEveryOccurrenceInOrder) {
  STerm t = F("f", {V("x"), F("g", {F("a"), V("x")}), V("y")});
  EXPECT_EQ(tarn::util::termVars(t), (std::vector<std::string>{"x", "x", "y"}));
  EXPECT_EQ(tarn::util::termFuns(t), (std::vector<std::string>{"f", "g", "a"}));
  EXPECT_FALSE(tarn::util::isLinear(t));
  EXPECT_TRUE(tarn::util::isLinear(F("f", {V("x"), V("y")})));
  EXPECT_FALSE(tarn::util::isGround(t));
  EXPECT_TRUE(tarn::util::isGround(F("g", {F("a")})));
}

TEST(Term, MapRenamesSymbolsAndVariables) {
  SRule r{F("f", {V("x")}), V("x")};
  auto m = tarn::util::mapRule(
      r, [](const std::string& s) { return s.size(); }, [](const std::string& v) { return v + "'"; });
  EXPECT_EQ(m.lhs.symbol(), 1u);
  EXPECT_EQ(m.lhs.args()[0].var(), "x'");
  EXPECT_EQ(m.rhs.var(), "x'");
}

namespace {

// The order as it is defined, recursively.
std::weak_ordering definedOrder(const STerm& a, const STerm& b) {
  if (a.isVar() != b.isVar()) return a.isVar() ? std::weak_ordering::less : std::weak_ordering::greater;
  if (a.isVar()) return std::weak_ordering(a.var() <=> b.var());
  if (a.symbol() != b.symbol()) return std::weak_ordering(a.symbol() <=> b.symbol());
  for (std::size_t i = 0; i < a.args().size() && i < b.args().size(); ++i)
    if (auto c = definedOrder(a.args()[i], b.args()[i]); c != 0) return c;
  return a.args().size() <=> b.args().size();
}

STerm randomTerm(std::mt19937& rng, int depth) {
  const char* vars[] = {"x", "y"};
  const char* funs[] = {"a", "f", "g"};
  if (depth == 0 || rng() % 4 == 0) return rng() % 2 ? V(vars[rng() % 2]) : F(funs[rng() % 3]);
  std::vector<STerm> args(rng() % 3);
  for (auto& a : args) a = randomTerm(rng, depth - 1);
  return F(funs[rng() % 3], std::move(args));
}

// A copy of t with one node replaced, so that pairs share long prefixes.
STerm mutate(std::mt19937& rng, const STerm& t) {
  if (t.isVar() || t.args().empty() || rng() % 3 == 0) return randomTerm(rng, 2);
  std::vector<STerm> args = t.args();
  auto& a = args[rng() % args.size()];
  a = mutate(rng, a);
  return F(t.symbol().c_str(), std::move(args));
}

}  // namespace

TEST(Term, OrderAndEqualityAgreeWithTheDefinitionOnRandomPairs) {
  std::mt19937 rng(7);
  int equal = 0;
  for (int i = 0; i < 20000; ++i) {
    const STerm a = randomTerm(rng, 5);
    const STerm b = i % 4 == 0 ? a : mutate(rng, a);
    const auto want = definedOrder(a, b);
    ASSERT_EQ(a <=> b, want) << i;
    ASSERT_EQ(a == b, want == 0) << i;
    equal += want == 0;
  }
  EXPECT_GT(equal, 5000);
}

namespace {

// Deep terms built on the main thread and compared on a 256 KiB stack: a
// recursive walk would need a frame per level.
struct DeepTerms {
  STerm chain, chainCopy, chainOtherLeaf, comb, combCopy, combLonger;
};
const DeepTerms* deep = nullptr;

// The argument lists are moved in, not copied from an initializer list, so
// that building them stays linear.
STerm chainOf(int depth, STerm leaf) {
  for (int i = 0; i < depth; ++i) {
    std::vector<STerm> args;
    args.push_back(std::move(leaf));
    leaf = F("f", std::move(args));
  }
  return leaf;
}
STerm combOf(int depth, const char* last) {
  STerm t = V("x");
  for (int i = 0; i < depth; ++i) {
    std::vector<STerm> args;
    args.push_back(std::move(t));
    args.push_back(F(i == 0 ? last : "a"));
    t = F("g", std::move(args));
  }
  return t;
}

}  // namespace

TEST(Term, DeepTermsCompareOnASmallStack) {
  constexpr int depth = 20000;
  const DeepTerms terms{chainOf(depth, V("x")), chainOf(depth, V("x")), chainOf(depth, V("y")),
                        combOf(depth, "a"),     combOf(depth, "a"),     combOf(depth, "b")};
  deep = &terms;
  onSmallStack([] {
    const DeepTerms& t = *deep;
    EXPECT_TRUE(t.chain == t.chainCopy);
    EXPECT_EQ(t.chain <=> t.chainCopy, std::weak_ordering::equivalent);
    EXPECT_FALSE(t.chain == t.chainOtherLeaf);
    EXPECT_EQ(t.chain <=> t.chainOtherLeaf, std::weak_ordering::less);
    EXPECT_TRUE(t.comb == t.combCopy);
    EXPECT_EQ(t.comb <=> t.combCopy, std::weak_ordering::equivalent);
    // The difference sits in the innermost second argument.
    EXPECT_FALSE(t.comb == t.combLonger);
    EXPECT_EQ(t.combLonger <=> t.comb, std::weak_ordering::greater);
  });
  deep = nullptr;
}

namespace {

// A term of depth at most depth whose nodes have up to three arguments, deep
// chains among them: copies go from recursion to their own stack at some
// level, and these cross it at every place.
STerm spineTerm(std::mt19937& rng, int depth) {
  STerm t = rng() % 2 ? V("x") : F("a");
  for (int i = 0; i < depth; ++i) {
    std::vector<STerm> args(rng() % 3);
    for (auto& a : args) a = rng() % 4 == 0 ? randomTerm(rng, 3) : F("b");
    args.insert(args.begin() + static_cast<std::ptrdiff_t>(rng() % (args.size() + 1)), std::move(t));
    t = F(rng() % 2 ? "f" : "g", std::move(args));
  }
  return t;
}

bool definedEqual(const STerm& a, const STerm& b) { return definedOrder(a, b) == 0; }

}  // namespace

TEST(Term, CopiesAndAssignmentsKeepTheTermAtEveryDepth) {
  std::mt19937 rng(5);
  for (int i = 0; i < 400; ++i) {
    const STerm t = spineTerm(rng, static_cast<int>(rng() % 80));
    const STerm copy = t;
    ASSERT_TRUE(definedEqual(copy, t)) << i;
    // Assigned over terms of other shapes, whose lists it reuses.
    STerm assigned = F("z", {V("w")});
    assigned = t;
    ASSERT_TRUE(definedEqual(assigned, t)) << i;
    STerm over = spineTerm(rng, static_cast<int>(rng() % 80));
    over = t;
    ASSERT_TRUE(definedEqual(over, t)) << i;
    if (t.args().empty()) continue;
    // Assigned a copy of its own argument, which the old value holds.
    STerm own = t;
    own = own.args().back();
    ASSERT_TRUE(definedEqual(own, t.args().back())) << i;
  }
}

// The renamings are called in post-order, arguments left to right, as the
// value of each node is built after those of its arguments.
TEST(Term, MapCallsTheRenamingsInPostOrder) {
  std::vector<std::string> calls;
  const STerm t = F("f", {V("x"), F("g", {F("a"), V("y")}), F("b")});
  const auto m = tarn::util::mapTerm(
      t,
      [&](const std::string& f) {
        calls.push_back(f);
        return f + "'";
      },
      [&](const std::string& v) {
        calls.push_back(v);
        return v + "'";
      });
  EXPECT_EQ(calls, (std::vector<std::string>{"x", "a", "y", "g", "b", "f"}));
  EXPECT_EQ(m, F("f'", {V("x'"), F("g'", {F("a'"), V("y'")}), F("b'")}));
  // A variable and a constant alone.
  EXPECT_EQ(tarn::util::mapTerm(
                V("x"), [](const std::string& f) { return f; }, [](const std::string& v) { return v + v; }),
            V("xx"));
  EXPECT_EQ(tarn::util::mapTerm(
                F("a"), [](const std::string& f) { return f + f; }, [](const std::string& v) { return v; }),
            F("aa"));
}

namespace {
const STerm* millionDeep = nullptr;
}  // namespace

// A caller's term a million levels deep is copied, compared, assigned, mapped
// and destroyed on a 256 KiB stack, each in one pass over its nodes.
TEST(Term, AMillionLevelsAreCopiedMappedAndReleasedOnASmallStack) {
  const STerm chain = chainOf(1000000, V("x"));
  millionDeep = &chain;
  onSmallStack([] {
    const STerm& t = *millionDeep;
    {
      STerm copy = t;
      EXPECT_TRUE(copy == t);
      copy = copy.args()[0];
      EXPECT_EQ(copy <=> t, std::weak_ordering::less);
      copy = t;
      EXPECT_TRUE(copy == t);
    }
    const auto mapped = tarn::util::mapTerm(
        t, [](const std::string& f) { return f.size(); }, [](const std::string& v) { return v.size() + 1; });
    std::size_t levels = 0;
    const auto* u = &mapped;
    for (; !u->args().empty(); u = &u->args()[0]) {
      ASSERT_EQ(u->symbol(), 1u);
      ++levels;
    }
    EXPECT_EQ(levels, 1000000u);
    EXPECT_EQ(u->var(), 2u);
  });
  millionDeep = nullptr;
}
