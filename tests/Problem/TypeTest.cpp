// Renaming the names of a problem record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Problem/Type.hpp"
#include "Support.hpp"

namespace {

using namespace problem_test;
namespace pr = tarn::problem;

// Both f and c occur in the symbols, the signature and the rules, so a renaming that skips one of
// these fields shows up in the comparison.
pr::SProblem sample() {
  pr::SProblem p;
  p.sorts = {"s", "t"};
  p.symbols = {"f", "c"};
  p.variables = {"x", "y"};
  p.signature = {D("f", {"s", "t"}, "s"), D("c", {}, "t")};
  p.rules = {{F("f", {V("x"), F("c")}), V("y")}, {F("c"), F("c")}};
  return p;
}

TEST(MapProblem, RenamesEveryFieldKeepingShapeAndLength) {
  // The three functions rename sorts, symbols and variables, in that order. Symbols change their
  // type as well: f becomes its length 1, and c becomes 1 + 10 = 11, as the lengths alone would
  // make the two coincide.
  auto m = pr::mapProblem([](const std::string& s) { return s == "t" ? std::string("s") : s; },
                          [](const std::string& f) { return static_cast<int>(f.size()) + (f == "c" ? 10 : 0); },
                          [](const std::string& v) { return v + "'"; }, sample());
  // Two sorts mapped to one value stay two entries.
  EXPECT_EQ(m.sorts, (std::vector<std::string>{"s", "s"}));
  EXPECT_EQ(m.symbols, (std::vector<int>{1, 11}));
  EXPECT_EQ(m.variables, (std::vector<std::string>{"x'", "y'"}));
  using Decl = tarn::util::SymbolDecl<int, std::string>;
  EXPECT_EQ(m.signature, (std::vector<Decl>{{1, {"s", "s"}, "s"}, {11, {}, "s"}}));
  using T = tarn::util::Term<int, std::string>;
  using R = tarn::util::Rule<int, std::string>;
  EXPECT_EQ(m.rules, (std::vector<R>{{T::Fun(1, {T::Var("x'"), T::Fun(11)}), T::Var("y'")}, {T::Fun(11), T::Fun(11)}}));
}

TEST(MapProblem, IdentityAndEmptyRecords) {
  auto id = [](const std::string& s) { return s; };
  const pr::SProblem p = sample();
  // Each name stays a string, so the result has the type of the input and the fields can be
  // compared one by one.
  const pr::SProblem q = pr::mapProblem(id, id, id, p);
  EXPECT_EQ(q.sorts, p.sorts);
  EXPECT_EQ(q.symbols, p.symbols);
  EXPECT_EQ(q.variables, p.variables);
  EXPECT_EQ(q.signature, p.signature);
  EXPECT_EQ(q.rules, p.rules);
  const pr::SProblem e = pr::mapProblem(id, id, id, pr::SProblem{});
  EXPECT_TRUE(e.sorts.empty() && e.symbols.empty() && e.variables.empty() && e.signature.empty() && e.rules.empty());
}

}  // namespace
