// Tokens, declarations, terms, comments and arity signatures on their own.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <variant>
#include <vector>

#include "Support.hpp"
#include "Util/StackThreads.hpp"

namespace {

using namespace problem_test;
namespace pr = tarn::problem;
using tarn::util::SRule;
using tarn::util::STerm;
using Strings = std::vector<std::string>;

// The last text runs the two keywords together, so the header treats the white space between them
// as optional.
TEST(Header, AcceptsTheKeywordsWithOrWithoutWhiteSpace) {
  for (const char* text : {"(PROBLEM COMMUTATION)", "( PROBLEM\n\tCOMMUTATION )", "(PROBLEMCOMMUTATION)"}) {
    auto r = run(pr::commutationHeader, text);
    EXPECT_TRUE(r.ok) << text;
    EXPECT_EQ(r.rest, "") << text;
  }
}

TEST(Identifier, NameCharactersAndTheRefusedArrow) {
  // Control and line separator code points such as 0x85 and 0x2028 count as name characters, while
  // the spaces 0xA0, 0x2000 and 0x3000 end a name just as a plain space does.
  EXPECT_TRUE(pr::identChar(U'-'));
  EXPECT_TRUE(pr::identChar(U'>'));
  EXPECT_TRUE(pr::identChar(0x85));
  EXPECT_TRUE(pr::identChar(0x2028));
  EXPECT_TRUE(pr::identChar(0x200B));
  EXPECT_TRUE(pr::identChar(0x01));
  for (char32_t c : {U'(', U')', U',', U' ', U'\t', U'\r', char32_t(0xA0), char32_t(0x3000), char32_t(0x2000)})
    EXPECT_FALSE(pr::identChar(c)) << static_cast<unsigned>(c);

  auto name = run(pr::identifierToken, "f'  x");
  EXPECT_TRUE(name.ok);
  EXPECT_EQ(name.value, "f'");
  EXPECT_EQ(name.rest, "x");
  // "->" alone is no name; the token gives back what it read.
  auto arrow = run(pr::identifierToken, "-> x");
  EXPECT_FALSE(arrow.ok);
  EXPECT_FALSE(arrow.consumed);
  EXPECT_EQ(arrow.rest, "-> x");
  // The input is given back, yet the error keeps the place where the name ended: the arrow fills
  // columns 1 and 2, so the space in column 3 is the unexpected one.
  EXPECT_EQ(arrow.error, "\"f.trs\" (line 1, column 3):\nunexpected \" \"");
  // A longer run of name characters that contains the arrow is one name, so a->b without spaces is
  // not split.
  for (const char* n : {"-->", "->x", "a->b"}) EXPECT_EQ(run(pr::identifierToken, n).value, n);
}

TEST(VarBlock, ReadsNamesInFileOrder) {
  struct Case {
    const char* text;
    Strings names;
  };
  // Names are taken as they come: x stays in the list twice, SIG and 0 are ordinary names here,
  // and VARx is the keyword followed by the name x.
  const Case cases[] = {{"(VAR)", {}},
                        {"(VAR x y x)", {"x", "y", "x"}},
                        {"( VAR\nx )", {"x"}},
                        {"(VARx y)", {"x", "y"}},
                        {"(VAR SIG 0 f' -->)", {"SIG", "0", "f'", "-->"}}};
  for (const auto& c : cases) {
    auto r = run(pr::varBlock, c.text);
    EXPECT_TRUE(r.ok) << c.text;
    EXPECT_EQ(r.value, c.names) << c.text;
  }
}

TEST(SortedSigBlock, ReadsDeclarationsInFileOrder) {
  EXPECT_EQ(run(pr::sortedSigBlock, "(SIG)").value, pr::SSignature{});
  auto r = run(pr::sortedSigBlock, "(SIG (f a b -> c) (g -> c) (f -> d))");
  EXPECT_TRUE(r.ok);
  // D takes the name, the argument sorts and the result sort. The second f is neither merged with
  // the first nor refused, although the two disagree.
  EXPECT_EQ(r.value, (pr::SSignature{D("f", {"a", "b"}, "c"), D("g", {}, "c"), D("f", {}, "d")}));
}

TEST(NameLists, KeepEveryOccurrenceInTheirOrder) {
  const std::vector<SRule> rules{{F("f", {V("x"), F("g", {F("a")})}), F("g", {V("x")})}, {F("h", {F("b")}), F("b")}};
  // Each side is walked from the root down and left to right, the left side first: f(x, g(a)) ->
  // g(x) gives f, g, a, g, and h(b) -> b gives h, b, b.
  EXPECT_EQ(pr::ruleSymbols(rules), (Strings{"f", "g", "a", "g", "h", "b", "b"}));
  const std::vector<SRule> vrules{{F("f", {V("x"), V("y")}), F("g", {V("y"), V("x")})}, {F("h", {V("z")}), V("z")}};
  EXPECT_EQ(pr::ruleVariables(vrules), (Strings{"x", "y", "y", "x", "z", "z"}));
  EXPECT_EQ(pr::ruleSymbols({{V("x"), V("y")}}), Strings{});
  EXPECT_EQ(pr::ruleVariables({{F("g", {V("y")}), F("f", {V("x")})}}), (Strings{"y", "x"}));
  // Each name once, at its first occurrence.
  EXPECT_EQ(pr::distinctRuleSymbols(rules), (Strings{"f", "g", "a", "h", "b"}));
  EXPECT_EQ(pr::distinctRuleVariables(vrules), (Strings{"x", "y", "z"}));
  EXPECT_EQ(pr::distinctRuleSymbols({{V("x"), V("y")}}), Strings{});
  EXPECT_EQ(pr::distinctRuleVariables({{F("g", {F("y")}), F("f", {V("x")})}}), Strings{"x"});
  const pr::SSignature sig{D("f", {"s", "t"}, "u"), D("a", {}, "t"), D("f", {"t"}, "t")};
  EXPECT_EQ(pr::declaredSymbols(sig), (Strings{"f", "a", "f"}));
  // The result sort comes before the argument sorts: the first f gives u, s, t, the constant a
  // gives t, and the second f gives t, t.
  EXPECT_EQ(pr::declaredSorts(sig), (Strings{"u", "s", "t", "t", "t", "t"}));
  EXPECT_EQ(pr::declaredSorts({}), Strings{});
}

// Terms with x and y as the only variables.
Run<STerm> term(const std::string& text) {
  // The predicate sees the whole name, which is why xy in the cases below is a symbol although it
  // begins with x.
  auto isXY = [](const std::string& n) { return n == "x" || n == "y"; };
  return run(
      [&](State& s) {
        return pr::termParser(s, pr::identifierToken, [&](State& v) { return pr::variableToken(v, isXY); });
      },
      text);
}

TEST(Terms, ReadVariablesSymbolsAndArgumentLists) {
  struct Case {
    const char* text;
    STerm term;
    const char* rest;
  };
  const Case cases[] = {
      {"x", V("x"), ""},
      {"x(a)", V("x"), "(a)"},  // a variable takes no arguments
      {"x  ->", V("x"), "->"},
      {"f", F("f"), ""},
      {"f()", F("f"), ""},
      {"f( )", F("f"), ""},
      {"f ( )", F("f"), ""},
      {"f (x)", F("f", {V("x")}), ""},
      {"f(x, g(y))", F("f", {V("x"), F("g", {V("y")})}), ""},
      {"f(x ,\n y) z", F("f", {V("x"), V("y")}), "z"},
      {"xy", F("xy"), ""},
  };
  for (const auto& c : cases) {
    auto r = term(c.text);
    EXPECT_TRUE(r.ok) << c.text;
    EXPECT_EQ(r.value, c.term) << c.text;
    EXPECT_EQ(r.rest, c.rest) << c.text;
  }
  // The symbol and the opening parenthesis are already read when the missing argument is found, so
  // this failure counts as consumed. The lone ) below fails on its first character instead, and
  // the message names the term as a whole.
  auto bad = term("f(x,)");
  EXPECT_FALSE(bad.ok);
  EXPECT_TRUE(bad.consumed);
  auto none = term(")");
  EXPECT_FALSE(none.ok);
  EXPECT_FALSE(none.consumed);
  EXPECT_EQ(none.error, "\"f.trs\" (line 1, column 1):\nunexpected \")\"\nexpecting term");
}

TEST(Terms, ArgumentListsBeyondTheArityBoundStopTheRun) {
  auto wide = [](std::size_t n) {
    std::string t = "f(a";
    for (std::size_t i = 1; i < n; ++i) t += ",a";
    return t + ")";
  };
  auto ok = term(wide(pr::kMaxArity));
  ASSERT_TRUE(ok.ok);
  EXPECT_EQ(ok.value.args().size(), static_cast<std::size_t>(pr::kMaxArity));
  EXPECT_EQ(ok.rest, "");
  // Stopped where the argument beyond the bound begins, also when nested.
  for (const auto& [text, column] : {std::pair{wide(pr::kMaxArity + 1), 2 * pr::kMaxArity + 3},
                                     std::pair{"g(b, " + wide(pr::kMaxArity + 7) + ")", 2 * pr::kMaxArity + 8}}) {
    try {
      term(text);
      ADD_FAILURE() << "no stop";
    } catch (const tarn::util::FatalError& e) {
      // Argument k of the wide term begins at column 2k + 1, so the one beyond the bound begins at
      // 2 * kMaxArity + 3, which is 131073. The prefix "g(b, " adds five columns. The six
      // arguments after that one make no difference, as the reader has already stopped.
      EXPECT_EQ(e.description(), "\"f.trs\" (line 1, column " + std::to_string(column) +
                                     "): terms with more than 65535 arguments are not supported");
    }
  }
}

TEST(Terms, NestingBeyondTheLimitStopsTheRun) {
  auto nested = [](int depth) {
    std::string t;
    for (int i = 0; i < depth; ++i) t += "f(";
    return t + "a" + std::string(static_cast<std::size_t>(depth), ')');
  };
  auto ok = term(nested(pr::kMaxTermDepth));
  EXPECT_TRUE(ok.ok);
  EXPECT_EQ(ok.rest, "");
  try {
    term(nested(pr::kMaxTermDepth + 1));
    ADD_FAILURE() << "no stop";
  } catch (const tarn::util::FatalError& e) {
    // Each level opens with two characters, so the 1001st opening parenthesis is at column 2002.
    // The stop is reported there, not at the term inside it.
    EXPECT_STREQ(e.what(), "\"f.trs\" (line 1, column 2002): terms nested more than 1000 deep are not supported");
  }
}

namespace {

// The term grammar written directly with the layer's combinators, one call
// level per nesting level: the reference for the outcomes of the reader.
template <class FP, class VP>
tarn::util::Reply<STerm> referenceTerm(State& s, FP& fp, VP& vp);

template <class FP, class VP>
tarn::util::Reply<std::vector<STerm>> referenceArguments(State& s, FP& fp, VP& vp) {
  using R = tarn::util::Reply<std::vector<STerm>>;
  using tarn::util::Reply;
  using tarn::util::Unit;
  tarn::util::Seq seq(s);
  auto open = pr::detail::character(s, U'(');
  // No parenthesis means a symbol without arguments, which is a success that reads nothing.
  if (!open.ok()) return R::emptyOk({}, std::move(open.error));
  seq.step(std::move(open));
  if (!seq(pr::detail::skip)) return seq.fail();
  std::vector<STerm> args;
  auto first = referenceTerm(s, fp, vp);
  if (first.ok()) {
    args.push_back(std::move(*first.value));
    // The term is taken out first; seq still needs the reply for its error and for whether it
    // consumed input.
    first.value.reset();
    seq.step(std::move(first));
    // Each further argument is a comma and a term. Once the comma is read, a missing term is a
    // failure after consumption, which fails the whole list instead of just ending the repetition;
    // f(x,) is refused this way.
    auto more = tarn::util::many(s, [&](State& st) -> Reply<STerm> {
      tarn::util::Seq item(st);
      if (!item(pr::detail::character, U',')) return item.fail();
      if (!item(pr::detail::skip)) return item.fail();
      auto t = item.step(referenceTerm(st, fp, vp));
      if (!t) return item.fail();
      return item.ok(std::move(*t));
    });
    auto rest = seq.step(std::move(more));
    if (!rest) return seq.fail();
    for (auto& t : *rest) args.push_back(std::move(t));
  } else if (first.consumed) {
    // A first argument that broke off after reading something must not be taken for an empty list.
    seq.step(std::move(first));
    return seq.fail();
  } else {
    // Nothing was read, so the list is empty, as in f(). The failure becomes a success without a
    // value, and its error is passed on for the message if the closing parenthesis is missing too.
    seq.step(Reply<Unit>::emptyOk(Unit{}, std::move(first.error)));
  }
  if (!seq(pr::detail::character, U')')) return seq.fail();
  if (!seq(pr::detail::skip)) return seq.fail();
  return seq.ok(std::move(args));
}

template <class FP, class VP>
tarn::util::Reply<STerm> referenceTerm(State& s, FP& fp, VP& vp) {
  using R = tarn::util::Reply<STerm>;
  auto asVariable = [&](State& st) -> R {
    // A name has to be read before it can be refused as a variable. The attempt then gives it
    // back, so that asFunction can read the same name again.
    auto r = tarn::util::attempt(st, vp);
    if (!r.ok()) return std::move(r).failure();
    auto v = STerm::Var(std::move(*r.value));
    return r.consumed ? R::consumedOk(std::move(v), std::move(r.error)) : R::emptyOk(std::move(v), std::move(r.error));
  };
  auto asFunction = [&](State& st) -> R {
    tarn::util::Seq seq(st);
    auto f = seq(fp);
    if (!f) return seq.fail();
    auto args = seq.step(referenceArguments(st, fp, vp));
    if (!args) return seq.fail();
    return seq.ok(STerm::Fun(std::move(*f), std::move(*args)));
  };
  // The order matters: a name that both parsers would take is a variable. So x(a) gives x and
  // leaves (a) unread, since asVariable looks for no arguments.
  return tarn::util::choice(s, asVariable, asFunction);
}

}  // namespace

// Random texts near the term syntax: the reader and the reference agree on
// outcome, value, rendered error and where they stop.
TEST(Terms, AgreeWithTheGrammarOnRandomTexts) {
  // Parentheses and commas are listed twice to raise their share. The pieces are joined without
  // separators, so f followed by x forms the one name fx.
  const std::vector<std::string> pieces = {"f", "g", "x", "y",  "(",  "(",  ")", ")",
                                           ",", ",", " ", "\t", "\n", "->", "a"};
  std::mt19937 rng(11);
  auto isXY = [](const std::string& n) { return n == "x" || n == "y"; };
  auto vp = [&](State& v) { return pr::variableToken(v, isXY); };
  auto fp = [](State& st) { return pr::identifierToken(st); };
  int accepted = 0;
  for (int i = 0; i < 30000; ++i) {
    std::string text;
    const int n = 1 + static_cast<int>(rng() % 14);
    for (int k = 0; k < n; ++k) text += pieces[rng() % pieces.size()];
    const auto got = term(text);
    // The reader reports failures under the name term, so the reference needs the same label for
    // the error texts to be equal.
    const auto want = run(
        [&](State& s) { return tarn::util::label(s, "term", [&](State& st) { return referenceTerm(st, fp, vp); }); },
        text);
    ASSERT_EQ(got.ok, want.ok) << text;
    ASSERT_EQ(got.consumed, want.consumed) << text;
    ASSERT_EQ(got.value, want.value) << text;
    ASSERT_EQ(got.error, want.error) << text;
    ASSERT_EQ(got.rest, want.rest) << text;
    accepted += got.ok;
  }
  // Guards against comparing little but failures: more than a tenth of the texts must begin with a
  // term.
  EXPECT_GT(accepted, 3000);
}

namespace {
// Even levels open with f( and odd ones with g(a, so depth 2 around x gives f(g(a, x)).
std::string nestedTerm(int depth, const std::string& inner) {
  std::string t;
  for (int i = 0; i < depth; ++i) t += i % 2 ? "g(a, " : "f(";
  t += inner;
  for (int i = 0; i < depth; ++i) t += ")";
  return t;
}
}  // namespace

// The deepest terms the reader accepts need little stack: read on a thread
// with 256 KiB of it. The terms read are destroyed here, on the test's own
// thread: freeing a term recurses with its depth, which at -O0 (clang's
// frames above all) takes more than the reading itself.
TEST(Terms, TheDeepestTermsAreReadOnASmallStack) {
  problem_test::Run<STerm> ok, bad;
  std::variant<std::vector<pr::SProblem>, tarn::util::ParseError> file;
  tarn::testing::onStackOf(256 * 1024, [&] {
    ok = term(nestedTerm(pr::kMaxTermDepth, "x"));
    // Both sides of the rule are at the depth limit, so reading a whole file has to fit on the
    // small stack too.
    file = parseFile("(VAR x)(RULES " + nestedTerm(pr::kMaxTermDepth, "x") + " -> " +
                     nestedTerm(pr::kMaxTermDepth, "a") + ")");
    // A failure at the bottom unwinds every level.
    bad = term(nestedTerm(pr::kMaxTermDepth, "x,"));
  });
  EXPECT_TRUE(ok.ok);
  EXPECT_EQ(ok.rest, "");
  ASSERT_EQ(file.index(), 0u);
  EXPECT_FALSE(bad.ok);
  EXPECT_TRUE(bad.consumed);
  // The 500 levels of "f(" take 1000 columns and the 500 of "g(a, " take 2500, so x is at 3501,
  // the comma at 3502 and the parenthesis found in place of an argument at 3503.
  EXPECT_EQ(bad.error, "\"f.trs\" (line 1, column 3503):\nunexpected \")\"\nexpecting white space");
}

TEST(RulesBlock, ReadsRulesInFileOrder) {
  auto isX = [](const std::string& n) { return n == "x"; };
  auto rules = [&](const std::string& text) {
    return run(
        [&](State& s) {
          return pr::rulesBlock(s, pr::identifierToken, [&](State& v) { return pr::variableToken(v, isX); });
        },
        text);
  };
  EXPECT_EQ(rules("(RULES)").value, std::vector<SRule>{});
  EXPECT_EQ(rules("( RULES )").value, std::vector<SRule>{});
  const SRule fx{F("f", {V("x")}), V("x")};
  const SRule gx{F("g", {V("x")}), V("x")};
  EXPECT_EQ(rules("(RULES f(x) -> x\n g(x) -> x)").value, (std::vector<SRule>{fx, gx}));
  // The arrow is read as just its two characters here, although the identifier token would take
  // ->x as one name. The repeated rule is kept twice.
  EXPECT_EQ(rules("(RULES f(x)->x f(x) -> x)").value, (std::vector<SRule>{fx, fx}));
  EXPECT_EQ(rules("(RULESf -> g)").value, (std::vector<SRule>{{F("f"), F("g")}}));
}

TEST(Comments, BalancedTextIsReadAndItsTextKept) {
  struct Case {
    const char* text;
    const char* body;
    const char* rest;
  };
  // The kept text loses the parentheses and the white space after a closing one, which is why d
  // joins c and SIG joins VAR. The first ) without a partner ends the block, so b) stays unread in
  // the fifth case.
  const Case cases[] = {
      {"(COMMENT)", "", ""},
      {"(COMMENT )", "", ""},
      {"(COMMENT a (b (c)) d)", "a b cd", ""},
      {"(COMMENT one,\n two -> RULES (VAR) SIG\n)", "one,\n two -> RULES VARSIG\n", ""},
      {"(COMMENT a ) b)", "a ", "b)"},
      {"(COMMENTS x)", "S x", ""},
  };
  for (const auto& c : cases) {
    auto r = run(pr::commentBlock, c.text);
    EXPECT_TRUE(r.ok) << c.text;
    EXPECT_EQ(r.value, c.body) << c.text;
    EXPECT_EQ(r.rest, c.rest) << c.text;
  }
}

TEST(Comments, TheAttemptGivesBackWhatItRead) {
  auto plain = run(pr::commentBlock, "(RULES a -> b)");
  EXPECT_FALSE(plain.ok);
  EXPECT_TRUE(plain.consumed);
  auto attempt = run(pr::tryCommentBlock, "(RULES a -> b)");
  EXPECT_FALSE(attempt.ok);
  EXPECT_FALSE(attempt.consumed);
  EXPECT_EQ(attempt.rest, "(RULES a -> b)");
  EXPECT_EQ(attempt.error, plain.error);
}

TEST(Comments, DeepNestingAndLongTextDoNotGrowTheStack) {
  // The first text nests 200000 deep, the second puts 200000 groups side by side. A reader with
  // one call per level or per group would need stack in proportion to n.
  const std::size_t n = 200000;
  std::string deep = "(COMMENT " + std::string(n, '(') + std::string(n, ')') + ")";
  auto r = run(pr::commentBlock, deep);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.rest, "");
  std::string segments = "(COMMENT";
  for (std::size_t i = 0; i < n; ++i) segments += " a()";
  segments += ")";
  EXPECT_TRUE(run(pr::commentBlock, segments).ok);
}

TEST(AritySigBlock, ReadsPairsAndTheirEntries) {
  struct Case {
    const char* text;
    tarn::util::RankedSignature pairs;
  };
  // Arities wrap to signed 64 bits: 18446744073709551617 is 2^64 + 1 and gives 1, and
  // 9223372036854775808 is 2^63 and gives INT64_MIN. Neither stops the run, because the bound on
  // arities applies to the wrapped value.
  const Case cases[] = {
      {"(SIG)", {}},
      {"( SIG )", {}},
      {"(SIG (f 2) (c 0))", {{"f", 2}, {"c", 0}}},
      {"(SIG(f 1)(g 2))", {{"f", 1}, {"g", 2}}},
      {"(SIG\n(f 1)\n(g 2)\n)", {{"f", 1}, {"g", 2}}},
      {"(SIG (f 007))", {{"f", 7}}},
      {"(SIG (2 3))", {{"2", 3}}},
      {"(SIG (f 1) (f 1) (f 2))", {{"f", 1}, {"f", 1}, {"f", 2}}},
      {"(SIG (f 18446744073709551617))", {{"f", 1}}},
      {"(SIG (f 9223372036854775808))", {{"f", INT64_MIN}}},
  };
  for (const auto& c : cases) {
    auto r = run(pr::aritySigBlock, c.text);
    EXPECT_TRUE(r.ok) << c.text;
    EXPECT_EQ(r.value, c.pairs) << c.text;
  }
  // An arity becomes a declaration over the single sort 0, with one argument sort per argument;
  // the negative arity below gives none.
  EXPECT_EQ(pr::aritySignatureEntry({"f", 2}), D("f", {"0", "0"}, "0"));
  EXPECT_EQ(pr::aritySignatureEntry({"c", 0}), D("c", {}, "0"));
  EXPECT_EQ(pr::aritySignatureEntry({"f", INT64_MIN}), D("f", {}, "0"));
  EXPECT_TRUE(pr::eqSymbolDecl(D("f", {"0"}, "0"), D("f", {"0"}, "0")));
  EXPECT_FALSE(pr::eqSymbolDecl(D("f", {"0"}, "0"), D("f", {"0", "0"}, "0")));
  EXPECT_FALSE(pr::eqSymbolDecl(D("f", {"0"}, "0"), D("F", {"0"}, "0")));
}

TEST(AritySigBlock, MalformedBlocksFailWithoutConsuming) {
  for (const char* text : {"(SIG (f -1))", "(SIG (f +1))", "(SIG (f 1.5))", "(SIG (f1))", "(SIG (f 1 2))", "(SIG (f))",
                           "(SIG (-> 1))", "(SIG ((f 1)))", "(SIG (f 1), (g 2))", "(SIGN (f 1))", "(sig (f 1))",
                           "(SIG (f nat -> nat))", "(SIG (f 1)", "(SIG (f \xd9\xa3))"}) {
    auto r = run(pr::aritySigBlock, text);
    EXPECT_FALSE(r.ok) << text;
    // Even a block that lacks just its last parenthesis is given back whole. The text with nat ->
    // nat is a sorted declaration, which sortedSigBlock can then read from its start.
    EXPECT_FALSE(r.consumed) << text;
    EXPECT_EQ(r.rest, text) << text;
  }
}

TEST(AritySigBlock, AHugeArityStopsTheRun) {
  EXPECT_TRUE(run(pr::aritySigBlock, "(SIG (f 65535))").ok);
  try {
    run(pr::aritySigBlock, "(SIG (g 1) (f 65536))");
    ADD_FAILURE() << "no stop";
  } catch (const tarn::util::FatalError& e) {
    // The message names the file and the symbol at fault but no line or column, unlike the limits
    // on terms.
    EXPECT_STREQ(e.what(), "f.trs: arity 65536 of symbol f exceeds the supported maximum of 65535");
  }
}

TEST(SignatureFromRules, OneEntryPerOccurrence) {
  const std::vector<SRule> rules{{F("f", {V("x"), F("g", {F("a")})}), F("g", {V("x")})}, {F("h"), F("a")}};
  // An entry has as many argument sorts as the symbol has arguments at that occurrence. Variables
  // count as arguments but get no entry, so f(x, g(a)) gives f two.
  EXPECT_EQ(pr::signatureFromRules(rules), (pr::SSignature{D("f", {"0", "0"}, "0"), D("g", {"0"}, "0"), D("a", {}, "0"),
                                                           D("g", {"0"}, "0"), D("h", {}, "0"), D("a", {}, "0")}));
  EXPECT_EQ(
      pr::signatureFromRules({{F("f", {F("a")}), F("f", {F("a"), F("a")})}}),
      (pr::SSignature{D("f", {"0"}, "0"), D("a", {}, "0"), D("f", {"0", "0"}, "0"), D("a", {}, "0"), D("a", {}, "0")}));
  EXPECT_EQ(pr::signatureFromRules({{V("x"), V("y")}}), pr::SSignature{});
  // The distinct entries: a symbol used with two arities has two.
  EXPECT_EQ(pr::distinctRuleSignature(rules),
            (pr::SSignature{D("f", {"0", "0"}, "0"), D("g", {"0"}, "0"), D("a", {}, "0"), D("h", {}, "0")}));
  // Here f occurs with one argument, then with two, then with one again; the third use adds
  // nothing, as that name and arity are already listed.
  EXPECT_EQ(pr::distinctRuleSignature({{F("f", {F("a")}), F("f", {F("a"), F("f", {F("a")})})}}),
            (pr::SSignature{D("f", {"0"}, "0"), D("a", {}, "0"), D("f", {"0", "0"}, "0")}));
  EXPECT_EQ(pr::distinctRuleSignature({{V("x"), V("y")}}), pr::SSignature{});
}

}  // namespace
