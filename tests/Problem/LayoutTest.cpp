// Problem files of the three layouts and the records they yield.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support.hpp"
#include "Support/CaseNames.hpp"

namespace {

using namespace problem_test;
namespace pr = tarn::problem;
using tarn::util::SRule;
using Strings = std::vector<std::string>;

// The five parts of a record that are compared. The tables fill them by position, in the order
// sorts, symbols, variables, signature, rules; the first three have the same type, so the compiler
// would not notice a swap.
struct Expected {
  Strings sorts;
  Strings symbols;
  Strings variables;
  pr::SSignature signature;
  std::vector<SRule> rules;
};

// Uses EXPECT throughout, so one run shows every part that differs. The lists are compared with
// their order and repeats.
void expectRecord(const pr::SProblem& p, const Expected& e, const std::string& what) {
  EXPECT_EQ(p.sorts, e.sorts) << what;
  EXPECT_EQ(p.symbols, e.symbols) << what;
  EXPECT_EQ(p.variables, e.variables) << what;
  EXPECT_EQ(p.signature, e.signature) << what;
  EXPECT_EQ(p.rules, e.rules) << what;
}

// Returns an empty vector after reporting a parse error. Callers must therefore check the size
// with ASSERT before they index the result.
std::vector<pr::SProblem> parsed(const std::string& text) {
  auto r = parseFile(text);
  if (auto* e = std::get_if<tarn::util::ParseError>(&r)) {
    ADD_FAILURE() << text << "\n" << tarn::util::showParseError(*e);
    return {};
  }
  return std::get<std::vector<pr::SProblem>>(std::move(r));
}

// The rule f(x) -> x with x as a variable. Files that do not declare x yield F("x") in its place,
// so the two forms tell whether a name was classified correctly.
const SRule fxx{F("f", {V("x")}), V("x")};

struct FileCase {
  const char* what;
  std::string text;
  Expected record;
};

class OneRecordFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(OneRecordFile, YieldsItsRecord) {
  const FileCase& c = GetParam();
  auto ps = parsed(c.text);
  // Also guards the access to ps[0] below, since parsed() returns nothing for a text that fails.
  ASSERT_EQ(ps.size(), 1u) << c.what;
  expectRecord(ps[0], c.record, c.what);
}

// f with one argument. Unsorted files name no sorts, so their records use the single sort "0" for
// each argument and result.
const pr::SDecl f1 = D("f", {"0"}, "0");
// One name that contains U+0085, U+200B and U+2028, none of which separates names. The literal is
// split because a hexadecimal escape takes in all hexadecimal digits that follow: "\x85" directly
// before "e" would be read as one longer escape.
const char* const kOneName =
    "d\xc2\x85"
    "e\xe2\x80\x8b"
    "f\xe2\x80\xa8"
    "g";

// In unsorted files the names in VAR are variables and the other names in the rules are symbols.
// The signature comes from the SIG block if there is one, even an empty one, and otherwise from
// the rules: f(a) -> f(a, a) gives f with one argument, a, then f with two. In sorted files the
// SIG block supplies the symbols and the remaining names are variables. A result sort is listed
// before the argument sorts, so "f nat list -> list" gives list, then nat.
const FileCase kFileCases[] = {
    // Unsorted layout.
    {"VAR block and one rule", "(VAR x) (RULES f(x) -> x)", {{"0"}, {"f"}, {"x"}, {f1}, {fxx}}},
    {"no VAR block: every name a symbol",
     "(RULES f(x) -> x)",
     {{"0"}, {"f", "x"}, {}, {f1, D("x", {}, "0")}, {{F("f", {F("x")}), F("x")}}}},
    {"empty VAR block",
     "(VAR)(RULES f(x) -> x)",
     {{"0"}, {"f", "x"}, {}, {f1, D("x", {}, "0")}, {{F("f", {F("x")}), F("x")}}}},
    {"declared names kept as written", "(VAR x y x) (RULES)", {{"0"}, {}, {"x", "y", "x"}, {}, {}}},
    {"case matters",
     "(VAR X) (RULES f(x) -> x)",
     {{"0"}, {"f", "x"}, {"X"}, {f1, D("x", {}, "0")}, {{F("f", {F("x")}), F("x")}}}},
    {"empty arity SIG block gives an empty signature",
     "(VAR x) (SIG) (RULES f(x) -> x)",
     {{"0"}, {"f"}, {"x"}, {}, {fxx}}},
    {"arity SIG block, repeated entries dropped",
     "(VAR x)(SIG (f 1) (f 1) (f 2))(RULES f(x) -> x)",
     {{"0"}, {"f"}, {"x"}, {f1, D("f", {"0", "0"}, "0")}, {fxx}}},
    {"SIG-only symbol and undeclared rule symbol",
     "(VAR x)(SIG (g 0))(RULES f(x) -> x)",
     {{"0"}, {"f"}, {"x"}, {D("g", {}, "0")}, {fxx}}},
    {"a declared name that the SIG block lists stays a variable",
     "(VAR x)(SIG (x 0))(RULES f(x) -> x)",
     {{"0"}, {"f"}, {"x"}, {D("x", {}, "0")}, {fxx}}},
    {"symbols in order of first occurrence",
     "(RULES g(f(a)) -> f(b) f(a) -> a)",
     {{"0"},
      {"g", "f", "a", "b"},
      {},
      {D("g", {"0"}, "0"), f1, D("a", {}, "0"), D("b", {}, "0")},
      {{F("g", {F("f", {F("a")})}), F("f", {F("b")})}, {F("f", {F("a")}), F("a")}}}},
    {"signature from the rules keeps both arities",
     "(RULES f(a) -> f(a, a))",
     {{"0"},
      {"f", "a"},
      {},
      {f1, D("a", {}, "0"), D("f", {"0", "0"}, "0")},
      {{F("f", {F("a")}), F("f", {F("a"), F("a")})}}}},
    {"empty RULES block", "( RULES )", {{"0"}, {}, {}, {}, {}}},
    {"comment after the rules; blank lines first",
     "\n\n  (VAR x)\n(RULES\n  f(x) -> x\n)\n(COMMENT any (nested) text, -> RULES VAR SIG)\n",
     {{"0"}, {"f"}, {"x"}, {f1}, {fxx}}},
    {"keywords need no separator",
     "(VARx)(SIG(f 1)(g 2))(RULESf(x) -> x)",
     {{"0"}, {"f"}, {"x"}, {f1, D("g", {"0", "0"}, "0")}, {fxx}}},
    {"names of any characters",
     "(VAR ->x a->b)(RULES -->(->x, f') -> a->b)",
     {{"0"},
      {"-->", "f'"},
      {"->x", "a->b"},
      {D("-->", {"0", "0"}, "0"), D("f'", {}, "0")},
      {{F("-->", {V("->x"), F("f'")}), V("a->b")}}}},
    {"which characters split names",
     // U+00A0 and U+3000 are white space; U+0085, U+200B and U+2028 are not.
     "(RULES a\xc2\xa0->\xe3\x80\x80"
     "b c -> d\xc2\x85"
     "e\xe2\x80\x8b"
     "f\xe2\x80\xa8"
     "g)",
     {{"0"},
      {"a", "b", "c", kOneName},
      {},
      {D("a", {}, "0"), D("b", {}, "0"), D("c", {}, "0"), D(kOneName, {}, "0")},
      {{F("a"), F("b")}, {F("c"), F(kOneName)}}}},

    // Sorted layout.
    {"sorted: sorts by first mention, result sort first",
     "(SIG (f nat list -> list) (z -> nat) (f nat -> nat)) (RULES)",
     {{"list", "nat"},
      {"f", "z"},
      {},
      {D("f", {"nat", "list"}, "list"), D("z", {}, "nat"), D("f", {"nat"}, "nat")},
      {}}},
    {"sorted: undeclared names are variables",
     "(SIG (f s s -> s) (g s -> s))\n(RULES f(x, y) -> y g(z) -> x)",
     {{"s"},
      {"f", "g"},
      {"x", "y", "z"},
      {D("f", {"s", "s"}, "s"), D("g", {"s"}, "s")},
      {{F("f", {V("x"), V("y")}), V("y")}, {F("g", {V("z")}), V("x")}}}},
    {"sorted: empty SIG block", "(SIG)(RULES x -> y)", {{}, {}, {"x", "y"}, {}, {{V("x"), V("y")}}}},
    {"sorted: a sort name is a variable in rules",
     "(SIG (a -> s))(RULES a -> s)",
     {{"s"}, {"a"}, {"s"}, {D("a", {}, "s")}, {{F("a"), V("s")}}}},
    {"sorted: symbol declared twice",
     "(SIG (f s -> s) (f t -> t))(RULES)(COMMENT)",
     {{"s", "t"}, {"f"}, {}, {D("f", {"s"}, "s"), D("f", {"t"}, "t")}, {}}},
    {"sorted: arities not checked",
     "(SIG (c -> s))(RULES c(c) -> c)",
     {{"s"}, {"c"}, {}, {D("c", {}, "s")}, {{F("c", {F("c")}), F("c")}}}},
};

INSTANTIATE_TEST_SUITE_P(Problem, OneRecordFile, ::testing::ValuesIn(kFileCases), tarn::support::ByWhat());

TEST(CommutationLayout, YieldsTwoRecordsInFileOrder) {
  const Expected first{{"0"}, {"f"}, {"x"}, {f1}, {fxx}};
  const Expected second{{"0"}, {"g", "a"}, {}, {D("g", {"0"}, "0"), D("a", {}, "0")}, {{F("g", {F("a")}), F("a")}}};
  const std::string plain = "(PROBLEM COMMUTATION)\n(VAR x) (RULES f(x) -> x)\n(RULES g(a) -> a)\n";
  const std::string commented =
      "( PROBLEM\n\tCOMMUTATION )(COMMENT header)\n(VAR x) (RULES f(x) -> x)(COMMENT one)\n"
      "(RULES g(a) -> a) (COMMENT two)";
  const std::string joined = "(PROBLEMCOMMUTATION)(VAR x)(RULES f(x) -> x)(RULES g(a) -> a)";
  // The three spellings differ in white space and comments only, so they must yield the same two
  // records.
  for (const auto& text : {plain, commented, joined}) {
    auto ps = parsed(text);
    ASSERT_EQ(ps.size(), 2u) << text;
    expectRecord(ps[0], first, text);
    expectRecord(ps[1], second, text);
  }
  // Exchanging the systems exchanges the records; the second system's x is a
  // symbol since only the first declares it.
  auto swapped = parsed("(PROBLEM COMMUTATION)(RULES g(a) -> a)(VAR x)(RULES f(x) -> x)");
  ASSERT_EQ(swapped.size(), 2u);
  expectRecord(swapped[0], second, "swapped");
  expectRecord(swapped[1], first, "swapped");
  // The same rule is written twice, but only the first system has a VAR block. In the second
  // record x is therefore a symbol, and the list of variables is empty.
  auto own = parsed("(PROBLEM COMMUTATION)(VAR x)(RULES f(x) -> x)(RULES f(x) -> x)");
  ASSERT_EQ(own.size(), 2u);
  EXPECT_EQ(own[1].rules, (std::vector<SRule>{{F("f", {F("x")}), F("x")}}));
  EXPECT_EQ(own[1].variables, Strings{});
}

// Runs the commutation layout by itself, so the messages are its own and not those of the unsorted
// layout that a whole file would fall back to.
TEST(CommutationLayout, FailsWhereASystemMustBegin) {
  struct Case {
    std::string text;
    std::string error;
    bool ok;
    // The unread remainder, compared for successful cases only. The layout stops after its second
    // system and does not insist on the end of the text.
    std::string rest;
  };
  const std::string P = "\"f.trs\" ";
  // One comment may follow the header and one may follow the first system; a second one is taken
  // for the start of a system. In the first case the header has 21 characters and the comment 11,
  // so the C of the second comment is in column 34. A SIG block with sorts does not fit a system
  // here either, and the error points at its keyword.
  const Case cases[] = {
      {"(PROBLEM COMMUTATION)(COMMENT a)(COMMENT b)(RULES a -> b)(RULES b -> a)",
       P + "(line 1, column 34):\nunexpected \"C\"\nexpecting white space or \"RULES\"", false, ""},
      {"(PROBLEM COMMUTATION)(RULES a -> b)(COMMENT a)(COMMENT b)(RULES b -> a)",
       P + "(line 1, column 48):\nunexpected \"C\"\nexpecting white space or \"RULES\"", false, ""},
      {"(PROBLEM COMMUTATION)(RULES a -> b)",
       P + "(line 1, column 36):\nunexpected end of input\nexpecting white space or \"(\"", false, ""},
      {"(PROBLEM COMMUTATION)(RULES a -> b)(RULES b -> a)(RULES c -> d)", "", true, "(RULES c -> d)"},
      {"(PROBLEM PROBLEM)(RULES a -> b)(RULES b -> a)",
       P + "(line 1, column 10):\nunexpected \"P\"\nexpecting space or \"COMMUTATION\"", false, ""},
      {"(PROBLEM COMMUTATION)(SIG (f s -> s))(RULES a -> b)(RULES b -> a)",
       P + "(line 1, column 23):\nunexpected \"S\"\nexpecting white space or \"RULES\"", false, ""},
  };
  for (const auto& c : cases) {
    auto r = run(pr::commutationProblem, c.text);
    EXPECT_EQ(r.ok, c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(r.value.size(), 2u);
      EXPECT_EQ(r.rest, c.rest);
    } else {
      // These inputs all get past the header before failing, so the failure must count as having
      // consumed input.
      EXPECT_TRUE(r.consumed) << c.text;
      EXPECT_EQ(r.error, c.error) << c.text;
    }
  }
  // The third system makes the whole file fail.
  EXPECT_TRUE(std::holds_alternative<tarn::util::ParseError>(
      parseFile("(PROBLEM COMMUTATION)(RULES a -> b)(RULES b -> a)(RULES c -> d)")));
}

// The two leading blocks take 14 characters each, so the parenthesis is in column 29 and the V in
// column 30. The unsorted layout differs: it leaves a malformed comment unread and succeeds.
TEST(SortedLayout, CommentBlockAfterTheRulesIsNotTriedWithBacktracking) {
  // After its "(" only a COMMENT block may stand.
  auto r = run(pr::sortedProblem, "(SIG (a -> s))(RULES a -> a)(VAR x)");
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.consumed);
  EXPECT_EQ(r.error, "\"f.trs\" (line 1, column 30):\nunexpected \"V\"\nexpecting white space or \"COMMENT\"");
  // A name declared nowhere but written with arguments is a variable, so the
  // RULES block fails at its "(".
  auto g = run(pr::sortedProblem, "(SIG (f s -> s))(RULES f(x) -> x g(z) -> x)");
  EXPECT_FALSE(g.ok);
  EXPECT_EQ(g.error, "\"f.trs\" (line 1, column 35):\nunexpected \"(\"\nexpecting white space or \"->\"");
}

// Shows that giving up on an optional block returns to the point before its parenthesis. The error
// is thus reported at the S in column 9, right after the seven characters of "(VAR x)" and a
// parenthesis, and not deep inside the SIG block where reading broke off.
TEST(UnsortedLayout, OptionalBlocksConsumeNothingWhenAbsentOrMalformed) {
  // A malformed SIG block counts as absent; the RULES block then fails at it.
  auto r = run(pr::unsortedProblem, "(VAR x)(SIG (f 1)(RULES f(x) -> x)");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "\"f.trs\" (line 1, column 9):\nunexpected \"S\"\nexpecting white space or \"RULES\"");
  // Only the RULES block's failure before its "(" is an empty failure.
  auto e = run(pr::unsortedProblem, "x");
  EXPECT_FALSE(e.ok);
  // Nothing consumed means that an enclosing choice could still try another alternative at the
  // same place.
  EXPECT_FALSE(e.consumed);
  EXPECT_EQ(e.error, "\"f.trs\" (line 1, column 1):\nunexpected \"x\"\nexpecting \"(\"");
  // A malformed COMMENT block is left unread.
  auto c = run(pr::unsortedProblem, "(RULES a -> b)(COMMENT (x)");
  // The layout by itself succeeds here. A whole file with this text still fails, because the
  // unread comment stands where the end of the input is required.
  EXPECT_TRUE(c.ok);
  EXPECT_EQ(c.rest, "(COMMENT (x)");
}

}  // namespace
