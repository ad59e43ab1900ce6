/*
 * Runs the formula language's lexical parsers, and the relation expression parser built on such
 * tokens, over short texts. Most tests hold a table of rows whose parser goes through one helper,
 * which starts a new input and records outcome, error, remaining text and value for comparison
 * with the row. Relation parsers also need a reader whose context supplies the system indices that
 * end up in the parsed relation. Other tests skip parsing and check how lists of operands fold
 * into nested terms, and how the reader puts its context back.
 */
#include "FormulaLanguage/Lexer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormulaLanguage/ParseFixtures.hpp"
#include "FormulaLanguage/Relation.hpp"
#include "FormulaLanguage/StructuralText.hpp"

namespace {

using namespace tarn::formula;
using tarn::util::expectMsg;
using tarn::util::Input;
using tarn::util::Message;
using tarn::util::ParseError;
using tarn::util::plainMsg;
using tarn::util::Reply;
using tarn::util::Seq;
using tarn::util::SourcePos;
using tarn::util::State;
using tarn::util::sysUnExpect;
using tarn::util::unExpect;
using tarn::util::Unit;

using tarn::formula::fixtures::at;

// What a parser did on a text: outcome, error, remaining input and the value
// (when it succeeded).
template <class T>
struct Run {
  // Two facts in one string: whether input was taken ("consumed" or "empty") and whether the
  // parser succeeded ("ok" or "error"). A "consumed error" means the parser failed after it had
  // committed to some input.
  std::string outcome;
  // Filled after a success too, because a parser that succeeds still reports the last alternatives
  // it tried in vain.
  ParseError error;
  // Copied only on success. After a failure it stays empty, which does not mean that the input was
  // used up.
  std::u32string rest;
  std::optional<T> value;
};

// Calls the parser once at the start of a new input. The parser may be a plain function or a
// lambda, as long as it takes a State& and returns a Reply, whose value type decides the Run type.
template <class P>
auto run(const std::u32string& text, P&& p) {
  Input in(text, "<formula>");
  State s = in.start();
  auto r = p(s);
  using T = typename decltype(r)::value_type;
  Run<T> out;
  out.outcome = std::string(r.consumed ? "consumed " : "empty ") + (r.ok() ? "ok" : "error");
  out.error = r.error;
  // The remaining text is copied into a string of its own because the input is local and ends with
  // this call.
  if (r.ok()) out.rest = std::u32string(s.rest());
  out.value = std::move(r.value);
  return out;
}

// Builds the long runs of equal messages that arise when many spellings fail on the same
// character.
std::vector<Message> repeated(std::size_t n, const Message& m) { return std::vector<Message>(n, m); }

// ---------------------------------------------------------------- characters

TEST(FormulaLexer, CharacterClassesAndTheirErrors) {
  struct Case {
    std::u32string text;
    // The character parsers share one signature, so a row can hold any of them as a plain function
    // pointer.
    Reply<char32_t> (*parser)(State&);
    std::string outcome;
    ParseError error;
  };
  // Unexpected characters outside ASCII are expected as decimal code points, so U+2200 appears as
  // \8704. The digit parser takes ASCII digits only: the fullwidth zero (65296) and the
  // superscript two (178) are refused. The letter-or-digit parser is wider and takes the Roman
  // numeral U+2160, but not the combining mark U+0300.
  const std::vector<Case> cases = {
      {U"\u03b5", letter, "consumed ok", {at(2), {}}},
      {U"\U0001D400", letter, "consumed ok", {at(2), {}}},
      {U"_", letter, "empty error", {at(1), {expectMsg("letter"), sysUnExpect("\"_\"")}}},
      {U"\u2200", letter, "empty error", {at(1), {expectMsg("letter"), sysUnExpect("\"\\8704\"")}}},
      {U"", letter, "empty error", {at(1), {expectMsg("letter"), sysUnExpect("")}}},
      {U"\u2160", letterOrDigit, "consumed ok", {at(2), {}}},
      {U"\u0300", letterOrDigit, "empty error", {at(1), {expectMsg("letter or digit"), sysUnExpect("\"\\768\"")}}},
      {U"7", digit, "consumed ok", {at(2), {}}},
      {U"\u00e9", digit, "empty error", {at(1), {expectMsg("digit"), sysUnExpect("\"\\233\"")}}},
      {U"\uff10", digit, "empty error", {at(1), {expectMsg("digit"), sysUnExpect("\"\\65296\"")}}},
      {U"\u00b2", digit, "empty error", {at(1), {expectMsg("digit"), sysUnExpect("\"\\178\"")}}},
      {U"\u3000", space, "consumed ok", {at(2), {}}},
      {U"\u200b", space, "empty error", {at(1), {expectMsg("space"), sysUnExpect("\"\\8203\"")}}},
  };
  // The text is added to each check in UTF-8 so that a failing row can be told apart from the
  // others.
  for (const auto& c : cases) {
    const auto r = run(c.text, c.parser);
    EXPECT_EQ(r.outcome, c.outcome) << tarn::util::encodeUtf8(c.text);
    EXPECT_EQ(r.error, c.error) << tarn::util::encodeUtf8(c.text);
  }
}

TEST(FormulaLexer, WhiteSpaceMovesOverLinesAndTabStops) {
  const auto r = run(U"  \t\n x", whiteSpace);
  EXPECT_EQ(r.outcome, "consumed ok");
  EXPECT_EQ(r.rest, U"x");
  EXPECT_EQ(r.error, (ParseError{at(2, 2), {expectMsg("space"), sysUnExpect("\"x\"")}}));
  // The tab after "ab" stands at column 3 and moves to column 9.
  Input in(std::u32string(U"ab\tc"), "<formula>");
  State s = in.start();
  s.advance();
  s.advance();
  EXPECT_EQ(s.column, 3);
  s.advance();
  EXPECT_EQ(s.column, 9);
  // After the tab stop an ordinary character again moves by one column, from 9 to 10.
  s.advance();
  EXPECT_EQ(s.column, 10);
}

TEST(FormulaLexer, EndOfInput) {
  const auto ok = run(U"", endOfInput);
  // Success at the end takes no input, hence "empty ok".
  EXPECT_EQ(ok.outcome, "empty ok");
  const auto bad = run(U"\n", endOfInput);
  EXPECT_EQ(bad.outcome, "empty error");
  // The offending character comes in single quotes inside an unExpect message, unlike the
  // double-quoted sysUnExpect messages of the character parsers.
  EXPECT_EQ(bad.error, (ParseError{at(1), {expectMsg("end of input"), unExpect("'\\n'")}}));
}

// ---------------------------------------------------------------- names

TEST(FormulaLexer, Identifiers) {
  struct Case {
    std::u32string text;
    std::string outcome;
    std::u32string name;
    std::u32string rest;
    ParseError error;
  };
  // When no blank follows a name, the failed tries at another letter and at white space both stand
  // at the same column and are kept together. Once blanks were taken, only the last try at a space
  // remains: in "x   =y" the blanks fill columns 2 to 4, so the error stands at column 5.
  // Underscore and prime end a name, and a keyword inside one, as in "xjoin", does not split it.
  const std::vector<Case> cases = {
      {U"x1y2",
       "consumed ok",
       U"x1y2",
       U"",
       {at(5), {expectMsg("letter or digit"), sysUnExpect(""), expectMsg("white space"), sysUnExpect("")}}},
      {U"x_1",
       "consumed ok",
       U"x",
       U"_1",
       {at(2), {expectMsg("letter or digit"), sysUnExpect("\"_\""), expectMsg("white space"), sysUnExpect("\"_\"")}}},
      {U"x'",
       "consumed ok",
       U"x",
       U"'",
       {at(2), {expectMsg("letter or digit"), sysUnExpect("\"'\""), expectMsg("white space"), sysUnExpect("\"'\"")}}},
      {U"x   =y", "consumed ok", U"x", U"=y", {at(5), {expectMsg("space"), sysUnExpect("\"=\"")}}},
      {U"\u03b1\u03b2 ", "consumed ok", U"\u03b1\u03b2", U"", {at(4), {expectMsg("space"), sysUnExpect("")}}},
      {U"xjoin",
       "consumed ok",
       U"xjoin",
       U"",
       {at(6), {expectMsg("letter or digit"), sysUnExpect(""), expectMsg("white space"), sysUnExpect("")}}},
      {U"1x", "empty error", U"", U"", {at(1), {expectMsg("letter"), sysUnExpect("\"1\"")}}},
      {U"", "empty error", U"", U"", {at(1), {expectMsg("letter"), sysUnExpect("")}}},
  };
  for (const auto& c : cases) {
    const auto r = run(c.text, identifier);
    EXPECT_EQ(r.outcome, c.outcome) << tarn::util::encodeUtf8(c.text);
    EXPECT_EQ(r.error, c.error) << tarn::util::encodeUtf8(c.text);
    // Name and rest are compared for successful rows only; in the failing rows they are fillers.
    if (r.value) {
      EXPECT_EQ(*r.value, c.name);
      EXPECT_EQ(r.rest, c.rest);
    }
  }
}

TEST(FormulaLexer, CommaIdentifiers) {
  // A comma stands before each name, the first included, and blanks are skipped after commas and
  // names alike.
  const auto two = run(U", y ,z(", commaIdentifiers);
  EXPECT_EQ(two.outcome, "consumed ok");
  EXPECT_EQ(*two.value, (std::vector<std::u32string>{U"y", U"z"}));
  EXPECT_EQ(two.rest, U"(");
  // Without a leading comma the parser still succeeds, with an empty list and no input taken, and
  // the comma it looked for stays in the error.
  const auto none = run(U"(", commaIdentifiers);
  EXPECT_EQ(none.outcome, "empty ok");
  EXPECT_TRUE(none.value->empty());
  EXPECT_EQ(none.error, (ParseError{at(1), {expectMsg("\",\""), sysUnExpect("\"(\"")}}));
  // A comma commits the parser to a name. The comma and the blank fill columns 1 and 2, so the
  // failure stands at column 3 and lists both the space and the letter that could have come there.
  const auto broken = run(U", (", commaIdentifiers);
  EXPECT_EQ(broken.outcome, "consumed error");
  EXPECT_EQ(broken.error,
            (ParseError{at(3), {expectMsg("space"), sysUnExpect("\"(\""), expectMsg("letter"), sysUnExpect("\"(\"")}}));
}

TEST(FormulaLexer, BoundVariables) {
  // Innermost binder first: x, y, x.
  const BoundName outer{U"x", nullptr};
  // Binders are linked by address from the inner to the outer one, so the outer objects have to
  // live as long as the chain is searched.
  const BoundName middle{U"y", &outer};
  const BoundName inner{U"x", &middle};
  struct Case {
    std::u32string text;
    BoundNames env;
    std::string outcome;
    // Counts binders outward from the innermost, starting at 0. Here "x" gives 0, since the inner
    // x hides the outer one at distance 2, and "y" gives 1.
    Int index;
    ParseError error;
  };
  // Common tail of the messages about unbound names; its leading quote closes the one that each
  // row opens with a backquote.
  const std::string closed = "': closed formula expected";
  // An unbound name is read in full before the lookup fails, so the outcome is "consumed error"
  // while the error points back to column 1, where the name starts. Names are compared whole and
  // with case, so "xy", "x1" and "X" do not match x. In the escaped name, \& keeps the digit 1
  // apart from the number 12644 before it.
  const std::vector<Case> cases = {
      {U"x", &inner, "consumed ok", 0, {}},
      {U"y ", &inner, "consumed ok", 1, {}},
      {U"X", &inner, "consumed error", 0, {at(1), {sysUnExpect("variable `X" + closed)}}},
      {U"x1", &inner, "consumed error", 0, {at(1), {sysUnExpect("variable `x1" + closed)}}},
      {U"xy", &inner, "consumed error", 0, {at(1), {sysUnExpect("variable `xy" + closed)}}},
      {U"zz  ", nullptr, "consumed error", 0, {at(1), {sysUnExpect("variable `zz" + closed)}}},
      {U"\u03b1", nullptr, "consumed error", 0, {at(1), {sysUnExpect("variable `\xCE\xB1" + closed)}}},
      // A letter that shows nothing keeps its escape.
      {U"\u3164", nullptr, "consumed error", 0, {at(1), {sysUnExpect("variable `\\12644" + closed)}}},
      {U"x\u31641", nullptr, "consumed error", 0, {at(1), {sysUnExpect("variable `x\\12644\\&1" + closed)}}},
      {U"(", &inner, "empty error", 0, {at(1), {expectMsg("letter"), sysUnExpect("\"(\"")}}},
  };
  for (const auto& c : cases) {
    const auto r = run(c.text, [&](State& s) { return variable(s, c.env); });
    EXPECT_EQ(r.outcome, c.outcome) << tarn::util::encodeUtf8(c.text);
    if (r.value) {
      EXPECT_EQ(*r.value, c.index);
    } else {
      // Errors are compared for failing rows only, so the empty errors in the successful rows
      // state nothing.
      EXPECT_EQ(r.error, c.error) << tarn::util::encodeUtf8(c.text);
    }
  }
  // The reverse of the "xy" row: a binder whose name merely begins with the text read must not
  // match either.
  const BoundName prefix{U"xy", nullptr};
  EXPECT_EQ(run(U"x", [&](State& s) { return variable(s, &prefix); }).outcome, "consumed error");
}

// ---------------------------------------------------------------- numbers

TEST(FormulaLexer, Naturals) {
  struct Case {
    std::u32string text;
    std::string outcome;
    Int value;
    std::u32string rest;
  };
  // Values wrap modulo 2^64 and are then read as signed. So 2^63 becomes INT64_MIN, 2^64 - 1
  // becomes -1, and 18446744073709551621, which is 2^64 + 5, becomes 5. Leading zeros do not
  // switch to octal, "0x10" stops after its 0, and neither a sign nor a non-ASCII digit is
  // accepted.
  const std::vector<Case> cases = {
      {U"12abc", "consumed ok", 12, U"abc"},
      {U"007 ", "consumed ok", 7, U""},
      {U"0x10", "consumed ok", 0, U"x10"},
      {U"9223372036854775807", "consumed ok", INT64_MAX, U""},
      {U"9223372036854775808", "consumed ok", INT64_MIN, U""},
      {U"18446744073709551615", "consumed ok", -1, U""},
      {U"18446744073709551616", "consumed ok", 0, U""},
      {U"18446744073709551621", "consumed ok", 5, U""},
      {U"-1", "empty error", 0, U""},
      {U"x", "empty error", 0, U""},
      {U"", "empty error", 0, U""},
      {U"\u0663", "empty error", 0, U""},
  };
  for (const auto& c : cases) {
    const auto r = run(c.text, natural);
    EXPECT_EQ(r.outcome, c.outcome) << tarn::util::encodeUtf8(c.text);
    if (r.value) {
      EXPECT_EQ(*r.value, c.value);
      EXPECT_EQ(r.rest, c.rest);
    }
  }
  // A minus sign is not part of a natural number, so the parser stops at column 1 without taking
  // it.
  EXPECT_EQ(run(U"-1", natural).error, (ParseError{at(1), {expectMsg("digit"), sysUnExpect("\"-\"")}}));
  // The failed attempt at one more digit stays on record beside white space.
  EXPECT_EQ(run(U"12", natural).error,
            (ParseError{at(3), {expectMsg("digit"), sysUnExpect(""), expectMsg("white space"), sysUnExpect("")}}));
}

TEST(FormulaLexer, NumberLists) {
  struct Case {
    std::u32string text;
    std::string outcome;
    std::vector<Int> value;
  };
  // A list needs at least one number, and a comma between numbers. Once the bracket was read, an
  // empty list, a trailing comma, a missing comma or a missing end all fail as "consumed error";
  // only "0]", which lacks the opening bracket, fails without taking input.
  const std::vector<Case> cases = {
      {U"[0,1]", "consumed ok", {0, 1}},   {U"[ 0 , 1 ]", "consumed ok", {0, 1}},
      {U"[0 ,1 ]", "consumed ok", {0, 1}}, {U"[1,1,0]", "consumed ok", {1, 1, 0}},
      {U"[007]", "consumed ok", {7}},      {U"[]", "consumed error", {}},
      {U"[0,]", "consumed error", {}},     {U"[0 1]", "consumed error", {}},
      {U"[0", "consumed error", {}},       {U"0]", "empty error", {}},
  };
  for (const auto& c : cases) {
    const auto r = run(c.text, numberList);
    EXPECT_EQ(r.outcome, c.outcome) << tarn::util::encodeUtf8(c.text);
    if (r.value) {
      EXPECT_EQ(*r.value, c.value);
    }
  }
  // The blank after 0 is taken, so the 1 stands at column 4. Another space, a comma and the
  // closing bracket were tried there in turn, and all three mismatches are kept in that order.
  const auto blank = run(U"[0 1]", numberList);
  EXPECT_EQ(blank.error, (ParseError{at(4),
                                     {expectMsg("space"), sysUnExpect("\"1\""), expectMsg("\",\""),
                                      sysUnExpect("\"1\""), expectMsg("\"]\""), sysUnExpect("\"1\"")}}));
  // In the readable form the three equal "unexpected" entries shrink to one, and the expectations
  // are joined in the order they were tried.
  EXPECT_EQ(tarn::util::showParseError(blank.error),
            "\"<formula>\" (line 1, column 4):\nunexpected \"1\"\nexpecting space, \",\" or \"]\"");
  // No blank follows the comma here, so the message names "white space"; after at least one blank,
  // as in the case above, it names "space".
  EXPECT_EQ(
      run(U"[0,]", numberList).error,
      (ParseError{at(4), {expectMsg("white space"), sysUnExpect("\"]\""), expectMsg("digit"), sysUnExpect("\"]\"")}}));
}

TEST(FormulaLexer, SystemArgumentsAndSignatureExtension) {
  // Chains the two parsers on one state, as a caller would. Between them they take the
  // parenthesis, both bracketed lists and the comma. Each result has to be tested before it is
  // used, since a failed step holds no value.
  const auto pair = run(U"( [0] , [1] )", [](State& s) -> Reply<std::vector<Int>> {
    Seq q(s);
    auto a = q(firstSystemsArgument);
    if (!a) return q.fail();
    auto b = q(secondSystemsArgument);
    if (!b) return q.fail();
    // The second list goes behind the first, so the combined value also proves the order of the
    // arguments.
    a->insert(a->end(), b->begin(), b->end());
    return q.ok(std::move(*a));
  });
  EXPECT_EQ(pair.outcome, "consumed ok");
  EXPECT_EQ(*pair.value, (std::vector<Int>{0, 1}));
  EXPECT_EQ(run(U")", secondSystemsArgument).outcome, "empty error");
  EXPECT_EQ(run(U"[0]", firstSystemsArgument).outcome, "empty error");
  // The parenthesis is accepted, but a bare 0 is no bracketed list, so the failure comes after
  // input was taken.
  EXPECT_EQ(run(U"(0)", firstSystemsArgument).outcome, "consumed error");

  struct Case {
    std::u32string text;
    std::string outcome;
    Int count;
  };
  // The brace and the plus form a single token: "{ +2}" fails without taking input, whereas blanks
  // after the plus or after the number are skipped.
  const std::vector<Case> cases = {
      {U"{+2}", "consumed ok", 2},   {U"{+ 2 }", "consumed ok", 2}, {U"{ +2}", "empty error", 0},
      {U"{+}", "consumed error", 0}, {U"{+2", "consumed error", 0},
  };
  for (const auto& c : cases) {
    const auto r = run(c.text, signatureExtension);
    EXPECT_EQ(r.outcome, c.outcome) << tarn::util::encodeUtf8(c.text);
    if (r.value) {
      EXPECT_EQ(r.value->count, c.count);
      // The parsed value can be called like a function. Applied to a formula it wraps that formula
      // together with the count, so "{+2}" turns FTrue() into FExtendSig(FTrue(), 2).
      EXPECT_EQ((*r.value)(FTrue()), FExtendSig(FTrue(), c.count));
    }
  }
}

TEST(FormulaLexer, BothDirections) {
  EXPECT_TRUE(bothDirections({}).empty());
  // The directions alternate per index, and the order counts because the vectors are compared
  // element by element.
  EXPECT_EQ(bothDirections({0, 1}), (std::vector<Trs>{Fwd(0), Bwd(0), Fwd(1), Bwd(1)}));
  // Repeated indices are kept; nothing is merged.
  EXPECT_EQ(bothDirections({2, 2}), (std::vector<Trs>{Fwd(2), Bwd(2), Fwd(2), Bwd(2)}));
}

// ---------------------------------------------------------------- tokens

TEST(FormulaLexer, TokensTakeTheFirstSpellingWithoutWordBoundary) {
  struct Case {
    std::u32string text;
    const SpellingList& (*list)();
    std::string outcome;
    std::u32string matched;
    std::u32string rest;
  };
  // What follows a spelling is not examined, so "UNC" gives UN and leaves C, and "forallx" gives
  // forall and leaves x. Case matters, as "com" shows, and the large conjunction sign U+22C0 does
  // not count as the ordinary one.
  const std::vector<Case> cases = {
      {U"UNR", unrSpellings, "consumed ok", U"UNR", U""},
      {U"UNC", unrSpellings, "consumed ok", U"UN", U"C"},
      {U"GUNC", gunrSpellings, "consumed ok", U"GUN", U"C"},
      {U"NFP", nfSpellings, "consumed ok", U"NF", U"P"},
      {U"com", comSpellings, "empty error", U"", U""},
      {U"Com x", comSpellings, "consumed ok", U"Com", U"x"},
      {U"LCom", lcomSpellings, "consumed ok", U"LCom", U""},
      {U"GLCom", glcomSpellings, "consumed ok", U"GLCom", U""},
      {U"\u2200x", forallSpellings, "consumed ok", U"\u2200", U"x"},
      {U"forallx", forallSpellings, "consumed ok", U"forall", U"x"},
      {U"\u2203", existsSpellings, "consumed ok", U"\u2203", U""},
      {U"&&", andSpellings, "consumed ok", U"&", U"&"},
      {U"\u22c0", andSpellings, "empty error", U"", U""},
      {U"\u2228", orSpellings, "consumed ok", U"\u2228", U""},
      {U"\u21d2", impliesSpellings, "consumed ok", U"\u21d2", U""},
      {U"<=>", iffSpellings, "consumed ok", U"<=>", U""},
      {U"\u00ac", notSpellings, "consumed ok", U"\u00ac", U""},
      {U"{+", openExtensionSpellings, "consumed ok", U"{+", U""},
      {U"Inf", infSpellings, "consumed ok", U"Inf", U""},
      {U"Fin", finSpellings, "consumed ok", U"Fin", U""},
  };
  for (const auto& c : cases) {
    const auto r = run(c.text, [&](State& s) { return keyword(s, c.list()); });
    EXPECT_EQ(r.outcome, c.outcome) << tarn::util::encodeUtf8(c.text);
    if (r.value) {
      EXPECT_EQ(*r.value, c.matched);
      EXPECT_EQ(r.rest, c.rest);
    }
  }
}

TEST(FormulaLexer, KeywordErrors) {
  // Every spelling's mismatch, in list order, at the start position.
  const auto partial = run(U"->x", [](State& s) { return keyword(s, relationOperatorSpellings()[0]); });
  EXPECT_EQ(partial.outcome, "empty error");
  // The entry has four spellings. The two with an ASCII arrow match "->" and stop at x, while the
  // two that start with U+2192 already stop at the minus sign. All are reported at column 1, where
  // the keyword began, not where each mismatch occurred.
  EXPECT_EQ(partial.error, (ParseError{at(1),
                                       {expectMsg("\"->e+\""), sysUnExpect("\"x\""), expectMsg("\"->\\949+\""),
                                        sysUnExpect("\"x\""), expectMsg("\"\\8594e+\""), sysUnExpect("\"-\""),
                                        expectMsg("\"\\8594\\949+\""), sysUnExpect("\"-\"")}}));
  const auto atEnd = run(U"-", [](State& s) { return keyword(s, commaSpellings()); });
  EXPECT_EQ(atEnd.error, (ParseError{at(1), {expectMsg("\",\""), sysUnExpect("\"-\"")}}));
  // With no spellings there is nothing to try, so the keyword fails without any message and
  // without taking input.
  const SpellingList none;
  const auto empty = run(U"x", [&](State& s) { return keyword(s, none); });
  EXPECT_EQ(empty.outcome, "empty error");
  EXPECT_EQ(empty.error, (ParseError{at(1), {}}));
  // A match hands on the white-space skip's error, and consumes the blanks.
  const auto match = run(U"->\t\n y", [](State& s) { return keyword(s, relationOperatorSpellings()[12]); });
  // Entry 12 has to contain the plain arrow; reordering the list of relation operators would make
  // this index, and entry 0 above, point to other spellings.
  EXPECT_EQ(match.outcome, "consumed ok");
  EXPECT_EQ(match.rest, U"y");
  EXPECT_EQ(match.error, (ParseError{at(2, 2), {expectMsg("space"), sysUnExpect("\"y\"")}}));
}

// ---------------------------------------------------------------- relation names

const std::vector<Int> kSystems = {0, 1};
// These direction lists are written out for the systems 0 and 1 in kSystems and have to change
// along with it.
const std::vector<Trs> F = {Fwd(0), Fwd(1)};
const std::vector<Trs> B = {Bwd(0), Bwd(1)};
// All forward steps come before all backward ones. This differs from bothDirections, which would
// give Fwd(0), Bwd(0), Fwd(1), Bwd(1).
const std::vector<Trs> FB = {Fwd(0), Fwd(1), Bwd(0), Bwd(1)};

// Builds a new reader for each call, so no context carries over between texts. The lambda may hold
// the reader by reference because parsing is finished before this function returns.
auto relationRun(const std::u32string& text, std::vector<Int> systems = kSystems) {
  PlainReader reader(ParseContext{std::move(systems), tarn::util::freshConstantCount});
  return run(text, [&](State& s) { return relationName(s, reader); });
}

TEST(FormulaRelationName, EverySpellingGivesItsFamily) {
  struct Row {
    std::vector<std::u32string> spellings;
    RR2_rel value;
  };
  // Forward relations put the modifier behind the arrow and use F. Backward ones mirror the text,
  // with the modifier in front, and use the same constructor with B. The exception is the normal
  // form relation, whose "!" may stand on either side of the backward arrow. Two-way arrows use
  // FB.
  const std::vector<Row> rows = {
      {{U"->e+", U"->\u03b5+", U"\u2192e+", U"\u2192\u03b5+"}, R2RootSteps(F)},
      {{U"->e*", U"->\u03b5*", U"\u2192e*", U"\u2192\u03b5*"}, R2RootStepsEq(F)},
      {{U"->e=", U"->\u03b5=", U"\u2192e=", U"\u2192\u03b5="}, R2RootStepEq(F)},
      {{U"->e", U"->\u03b5", U"\u2192e", U"\u2192\u03b5"}, R2RootStep(F)},
      {{U"->be+", U"->\u2304\u03b5+", U"\u2192be+", U"\u2192\u2304\u03b5+"}, R2NonRootSteps(F)},
      {{U"->be*", U"->\u2304\u03b5*", U"\u2192be*", U"\u2192\u2304\u03b5*"}, R2NonRootStepsEq(F)},
      {{U"->be=", U"->\u2304\u03b5=", U"\u2192be=", U"\u2192\u2304\u03b5="}, R2NonRootStepEq(F)},
      {{U"->be", U"->\u2304\u03b5", U"\u2192be", U"\u2192\u2304\u03b5"}, R2NonRootStep(F)},
      {{U"->+", U"\u2192+"}, R2Steps(F)},
      {{U"->*", U"\u2192*"}, R2StepsEq(F)},
      {{U"->=", U"\u2192="}, R2StepEq(F)},
      {{U"->!", U"\u2192!"}, R2StepsNF(F)},
      {{U"->", U"\u2192"}, R2Step(F)},
      {{U"-||->", U"\u21fb"}, R2ParStep(F)},
      {{U"<->*", U"\u2194*"}, R2StepsEq(FB)},
      {{U"<->", U"\u2194"}, R2Step(FB)},
      {{U"+e<-", U"+\u03b5<-", U"+e\u2190", U"+\u03b5\u2190"}, R2RootSteps(B)},
      {{U"*e<-", U"*\u03b5<-", U"*e\u2190", U"*\u03b5\u2190"}, R2RootStepsEq(B)},
      {{U"=e<-", U"=\u03b5<-", U"=e\u2190", U"=\u03b5\u2190"}, R2RootStepEq(B)},
      {{U"e<-", U"\u03b5<-", U"e\u2190", U"\u03b5\u2190"}, R2RootStep(B)},
      {{U"+be<-", U"+\u2304\u03b5<-", U"+be\u2190", U"+\u2304\u03b5\u2190"}, R2NonRootSteps(B)},
      {{U"*be<-", U"*\u2304\u03b5<-", U"*be\u2190", U"*\u2304\u03b5\u2190"}, R2NonRootStepsEq(B)},
      {{U"=be<-", U"=\u2304\u03b5<-", U"=be\u2190", U"=\u2304\u03b5\u2190"}, R2NonRootStepEq(B)},
      {{U"be<-", U"\u2304\u03b5<-", U"be\u2190", U"\u2304\u03b5\u2190"}, R2NonRootStep(B)},
      {{U"+<-", U"+\u2190"}, R2Steps(B)},
      {{U"*<-", U"*\u2190"}, R2StepsEq(B)},
      {{U"=<-", U"=\u2190"}, R2StepEq(B)},
      {{U"!<-", U"!\u2190", U"<-!", U"\u2190!"}, R2StepsNF(B)},
      {{U"<-||-", U"\u21fa"}, R2ParStep(B)},
      {{U"<-", U"\u2190"}, R2Step(B)},
      {{U"join", U"\u2193"}, R2Join(F)},
      {{U"meet", U"\u2191"}, R2Meet(F)},
      {{U"="}, R2Eq()},
  };
  std::size_t count = 0;
  for (const auto& row : rows) {
    for (const auto& sp : row.spellings) {
      ++count;
      // The two blanks and the y show that a name skips the blanks behind it and then stops.
      const auto r = relationRun(sp + U"  y");
      // An assertion rather than an expectation, because the next lines read the value, which
      // exists only on success.
      ASSERT_EQ(r.outcome, "consumed ok") << tarn::util::encodeUtf8(sp);
      EXPECT_EQ(*r.value, row.value) << tarn::util::encodeUtf8(sp) << " gave " << toText(*r.value);
      EXPECT_EQ(r.rest, U"y") << tarn::util::encodeUtf8(sp);
    }
  }
  // Guards the table against lost rows. A spelling added to the parser alone would pass here, but
  // it would show in the failure test below, which expects one mismatch for each of the 99
  // spellings.
  EXPECT_EQ(count, 99u);
}

TEST(FormulaRelationName, LongestSpellingWinsAndTheRestIsLeft) {
  struct Case {
    std::u32string text;
    RR2_rel value;
    std::u32string rest;
  };
  // If a longer spelling does not fit to its end, the parser falls back to a shorter one: "=<-" is
  // a backward step, while "=e<x" gives only "=" and leaves "e<x". A blank ends the name, so "->
  // e" is the plain arrow followed by e. "<-*" leaves its star, since a backward relation takes
  // the star in front.
  const std::vector<Case> cases = {
      {U"->ex", R2RootStep(F), U"x"},  // no word boundary after "->e"
      {U"->bex", R2NonRootStep(F), U"x"},
      {U"->x", R2Step(F), U"x"},
      {U"-> e", R2Step(F), U"e"},
      {U"->E", R2Step(F), U"E"},
      {U"->", R2Step(F), U""},
      {U"->e+x", R2RootSteps(F), U"x"},
      {U"<-!", R2StepsNF(B), U""},
      {U"<->", R2Step(FB), U""},
      {U"<-||-", R2ParStep(B), U""},
      {U"<-|-", R2Step(B), U"|-"},
      {U"<-*", R2Step(B), U"*"},
      {U"=>", R2Eq(), U">"},
      {U"==", R2Eq(), U"="},
      {U"=e<x", R2Eq(), U"e<x"},
      {U"= <-", R2Eq(), U"<-"},
      {U"=<-", R2StepEq(B), U""},
      {U"joint", R2Join(F), U"t"},
      {U"meeting", R2Meet(F), U"ing"},
  };
  for (const auto& c : cases) {
    const auto r = relationRun(c.text);
    ASSERT_EQ(r.outcome, "consumed ok") << tarn::util::encodeUtf8(c.text);
    EXPECT_EQ(*r.value, c.value) << tarn::util::encodeUtf8(c.text) << " gave " << toText(*r.value);
    EXPECT_EQ(r.rest, c.rest) << tarn::util::encodeUtf8(c.text);
  }
}

TEST(FormulaRelationName, ListsFollowTheContext) {
  EXPECT_EQ(*relationRun(U"->", {}).value, R2Step({}));
  // With no systems the one-way and the two-way arrow give the same relation, because both lists
  // are empty.
  EXPECT_EQ(*relationRun(U"<->", {}).value, R2Step({}));
  EXPECT_EQ(*relationRun(U"=", {}).value, R2Eq());
  EXPECT_EQ(*relationRun(U"->!", {0}).value, R2StepsNF({Fwd(0)}));
  EXPECT_EQ(*relationRun(U"!<-", {0}).value, R2StepsNF({Bwd(0)}));
  // A system listed twice appears twice in each direction, still with the forward steps first.
  EXPECT_EQ(*relationRun(U"<->*", {2, 2}).value, R2StepsEq({Fwd(2), Fwd(2), Bwd(2), Bwd(2)}));
}

TEST(FormulaRelationName, FailureExpectsRelationWithEverySpellingsMismatch) {
  // Nothing matches: Expect "relation", then one SysUnExpect per spelling.
  std::vector<Message> onX{expectMsg("relation")};
  // One entry per spelling, all equal, because none of the 99 spellings begins with x.
  for (const auto& m : repeated(99, sysUnExpect("\"x\""))) onX.push_back(m);
  const auto x = relationRun(U"x");
  EXPECT_EQ(x.outcome, "empty error");
  EXPECT_EQ(x.error, (ParseError{at(1), onX}));

  std::vector<Message> atEnd{expectMsg("relation")};
  for (const auto& m : repeated(99, sysUnExpect(""))) atEnd.push_back(m);
  EXPECT_EQ(relationRun(U"").error, (ParseError{at(1), atEnd}));

  // "-x": the spellings that begin with "-" stop at the x, the others at the "-".
  const auto dash = relationRun(U"-x");
  EXPECT_EQ(dash.outcome, "empty error");
  // The label "relation" plus 99 mismatches. It has to be an assertion because the next check
  // reads an element by index.
  ASSERT_EQ(dash.error.messages.size(), 100u);
  EXPECT_EQ(dash.error.messages[1], sysUnExpect("\"x\""));
  std::size_t stoppedAtX = 0;
  for (const auto& m : dash.error.messages) stoppedAtX += m == sysUnExpect("\"x\"") ? 1 : 0;
  // The spellings that begin with "-" are 16 from the eight root and non-root rows, two in each,
  // then "->+", "->*", "->=", "->!" and "->", and finally "-||->", which makes 22.
  EXPECT_EQ(stoppedAtX, 22u);

  // Near misses: a leading blank, a blank within the arrow, wrong case, a broken parallel arrow
  // and a longer arrow sign. Each has to fail at column 1 without taking input.
  for (std::u32string text : {U" ->", U"- >", U"e <-", U"Join", U"-|->", U"\u27f6", U"1"}) {
    const auto r = relationRun(text);
    EXPECT_EQ(r.outcome, "empty error") << tarn::util::encodeUtf8(text);
    ASSERT_FALSE(r.error.messages.empty());
    EXPECT_EQ(r.error.pos, at(1));
    EXPECT_EQ(r.error.messages[0], expectMsg("relation"));
  }
  // The 99 equal mismatches are shown as one, and the single label stands for all the spellings.
  EXPECT_EQ(tarn::util::showParseError(x.error),
            "\"<formula>\" (line 1, column 1):\nunexpected \"x\"\nexpecting relation");
}

// ---------------------------------------------------------------- folds

TEST(FormulaLexer, RelationFolds) {
  const RR2_rel a = R2Step({Fwd(0)});
  const RR2_rel b = R2Steps({Fwd(0)});
  const RR2_rel c = R2Join({Fwd(0)});
  // The product of R1Terms() with itself. The implication folds express the complement of a
  // relation as its difference from this product.
  const RR2_rel U = R2Prod(R1Terms(), R1Terms());
  // A chain of one operand is that operand itself, with no node around it.
  EXPECT_EQ(relIntersectionChain({a}), a);
  EXPECT_EQ(relEquivalenceChain({a}), a);
  // Chains nest to the right, so a, b, c becomes a with (b with c).
  EXPECT_EQ(relIntersectionChain({a, b, c}), R2Inter(a, R2Inter(b, c)));
  EXPECT_EQ(relUnionChain({a, b, c}), R2Union(a, R2Union(b, c)));
  // Operands keep their order; the fold does not sort them into a common form.
  EXPECT_NE(relIntersectionChain({a, b}), relIntersectionChain({b, a}));
  // Reads as a implies (b implies c): each premise is complemented, and the last operand stays as
  // it is.
  EXPECT_EQ(relImplicationChain({a, b, c}), R2Union(R2Diff(U, a), R2Union(R2Diff(U, b), c)));
  // A premise that is already a difference is wrapped once more, since the fold does not cancel
  // double complements.
  EXPECT_EQ(relImplicationChain({R2Diff(U, a), b}), R2Union(R2Diff(U, R2Diff(U, a)), b));
  // The equivalence of b and c, written as two implications that are intersected. The
  // three-operand chain then relates a to this whole term.
  const RR2_rel e = R2Inter(R2Union(R2Diff(U, b), c), R2Union(R2Diff(U, c), b));
  const RR2_rel abc = relEquivalenceChain({a, b, c});
  EXPECT_EQ(abc, R2Inter(R2Union(R2Diff(U, a), e), R2Union(R2Diff(U, e), a)));
  // The rest of the chain is one shared node in both implications.
  EXPECT_EQ(abc.r().q().node(), abc.q().r().q().node());
  // An empty chain has no operand to return, so the fold throws.
  EXPECT_THROW(relUnionChain({}), tarn::util::FatalError);
}

TEST(FormulaLexer, FormulaFolds) {
  const Formula a = FRR2(R2Eq(), 0, 0);
  const Formula b = FRR2(R2Eq(), 0, 1);
  const Formula c = FRR2(R2Eq(), 1, 0);
  EXPECT_EQ(implicationChain({a}), a);
  EXPECT_EQ(implicationChain({a, b}), FOr({FNot(a), b}));
  // As with relations, the chain nests to the right, here as a disjunction whose first member is
  // the negated premise.
  EXPECT_EQ(implicationChain({a, b, c}), FOr({FNot(a), FOr({FNot(b), c})}));
  // Neither the double negation nor the inner disjunction is simplified, so the structure of the
  // operands survives the fold.
  EXPECT_EQ(implicationChain({FNot(a), FOr({b, c})}), FOr({FNot(FNot(a)), FOr({b, c})}));
  EXPECT_EQ(equivalenceChain({a, b}), FAnd({FOr({FNot(a), b}), FOr({FNot(b), a})}));
  const Formula e = FAnd({FOr({FNot(b), c}), FOr({FNot(c), b})});
  const Formula abc = equivalenceChain({a, b, c});
  EXPECT_EQ(abc, FAnd({FOr({FNot(a), e}), FOr({FNot(e), a})}));
  // The first path leads to e as the conclusion of the first implication, the second to e under
  // the negation in the other. Both have to reach the same node: with separate copies, the rest of
  // the chain would double with each further operand.
  EXPECT_EQ(abc.list()[0].list()[1].node(), abc.list()[1].list()[0].body().node());
  EXPECT_THROW(equivalenceChain({}), tarn::util::FatalError);
  EXPECT_THROW(implicationChain({}), tarn::util::FatalError);
}

TEST(FormulaLexer, ReaderRestoresTheContextOnEveryExit) {
  PlainReader reader(ParseContext{{4, 5}, tarn::util::freshConstantCount});
  // Replaces the system indices by a single 0 and carries the property constants over unchanged.
  auto renumber = [](const ParseContext& c) { return ParseContext{{0}, c.propertyConstants}; };
  const std::size_t inside = reader.withContext(renumber, [&] { return reader.currentContext().trsIndices.size(); });
  EXPECT_EQ(inside, 1u);
  auto count = [](const ParseContext& c) { return c.trsIndices.size(); };
  // Inside the call the context has one index; the next check, after the call, finds two again.
  EXPECT_EQ(reader.withContext(renumber, [&] { return reader.fromContext(count); }), 1u);
  EXPECT_EQ(reader.fromContext(count), 2u);
  EXPECT_EQ(reader.currentContext().trsIndices, (std::vector<Int>{4, 5}));
  // The lambda only throws, so its return type would be deduced as void; the explicit int gives it
  // a value type.
  EXPECT_THROW(reader.withContext(renumber, [&]() -> int { throw tarn::util::FatalError("x"); }),
               tarn::util::FatalError);
  // Compares the indices themselves, not only their number, after the exception has left the inner
  // context.
  EXPECT_EQ(reader.currentContext().trsIndices, (std::vector<Int>{4, 5}));
  EXPECT_EQ(reader.currentContext().propertyConstants, tarn::util::freshConstantCount);
}

}  // namespace

namespace {

// Uses the single system 0, because the cases below check outcomes and remaining text and do not
// look into the parsed relation.
auto exprRun(const std::u32string& text) {
  PlainReader reader(ParseContext{{0}, tarn::util::freshConstantCount});
  return run(text, [&](State& s) { return relationExpr(s, reader); });
}

TEST(FormulaRelationExpr, OutcomesAndWhatIsLeft) {
  struct Case {
    std::u32string text;
    std::string outcome;
    std::u32string rest;
  };
  // Relation names take the longest spelling before operators are looked for. So "->=> ->" begins
  // with "->=" and leaves "> ->", and the implication needs a blank in front: "-> => ->". After an
  // operator, a complement sign or an opening parenthesis an operand is required, so its absence
  // is a "consumed error".
  const std::vector<Case> cases = {
      {U"-> ->", "consumed ok", U"->"},      // two names: the second is left
      {U"->=> ->", "consumed ok", U"> ->"},  // "->=" is one name
      {U"-> => ->", "consumed ok", U""},    {U"->, x", "consumed ok", U", x"}, {U"", "empty error", U""},
      {U"x", "empty error", U""},           {U"-> &", "consumed error", U""},  {U"-> & x", "consumed error", U""},
      {U"~", "consumed error", U""},        {U"~x", "consumed error", U""},    {U"(->", "consumed error", U""},
      {U"()", "consumed error", U""},
  };
  for (const auto& c : cases) {
    const auto r = exprRun(c.text);
    EXPECT_EQ(r.outcome, c.outcome) << tarn::util::encodeUtf8(c.text);
    if (r.value) {
      EXPECT_EQ(r.rest, c.rest) << tarn::util::encodeUtf8(c.text);
    }
  }
  // No operand: the complement, "(" and the relation name are expected.
  const auto none = exprRun(U"x");
  ASSERT_GE(none.error.messages.size(), 5u);
  EXPECT_EQ(none.error.pos, at(1));
  // Each spelling tried leaves an expectation followed by its mismatch, so the expectations stand
  // at even places. Both spellings of the complement come before the parenthesis and the relation
  // name.
  EXPECT_EQ(none.error.messages[0], expectMsg("\"~\""));
  EXPECT_EQ(none.error.messages[2], expectMsg("\"\\172\""));
  EXPECT_EQ(none.error.messages[4], expectMsg("\"(\""));
  EXPECT_EQ(none.error.messages[6], expectMsg("relation"));
  // An operator without its operand fails where the operand was expected.
  EXPECT_EQ(exprRun(U"-> & x").error.pos, at(6));
}

}  // namespace

namespace {

TEST(FormulaLexer, TokenParsers) {
  struct Case {
    // These parsers return Unit, so a caller learns that the token was there but not which
    // spelling was used.
    Reply<Unit> (*token)(State&);
    std::u32string match;  // every spelling, in list order
    // The spellings as error messages show them, in the same order as in match; characters outside
    // ASCII appear as decimal code points.
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases = {
      {openBracket, U"[", {"\"[\""}},
      {closeBracket, U"]", {"\"]\""}},
      {andSymbol, U"&\u2227", {"\"&\"", "\"\\8743\""}},
      {orSymbol, U"|\u2228", {"\"|\"", "\"\\8744\""}},
      {notSymbol, U"~\u00ac", {"\"~\"", "\"\\172\""}},
      {closeBrace, U"}", {"\"}\""}},
      {openParen, U"(", {"\"(\""}},
      {closeParen, U")", {"\")\""}},
      {comma, U",", {"\",\""}},
  };
  for (const auto& c : cases) {
    // Every character in match is a complete spelling, so each is tried as an input of its own,
    // followed by a blank and a tab that the token has to skip.
    for (char32_t ch : c.match) {
      const auto ok = run(std::u32string(1, ch) + U" \tx", c.token);
      EXPECT_EQ(ok.outcome, "consumed ok") << static_cast<unsigned>(ch);
      EXPECT_EQ(ok.rest, U"x");
    }
    // Each spelling adds two messages, what was expected and the x found instead, which gives four
    // for a token with two spellings.
    std::vector<Message> expected;
    for (const auto& s : c.shown) {
      expected.push_back(expectMsg(s));
      expected.push_back(sysUnExpect("\"x\""));
    }
    const auto bad = run(U"x", c.token);
    EXPECT_EQ(bad.outcome, "empty error");
    EXPECT_EQ(bad.error, (ParseError{at(1), expected}));
  }
  // Two-character spellings: a partial match gives the input back.
  struct Multi {
    Reply<Unit> (*token)(State&);
    std::u32string good, partial;
    ParseError error;
  };
  // In "=x" the ASCII spelling gets past "=" and stops at x, while the arrow sign already fails on
  // "=". Both are reported at column 1, and the outcome stays "empty error", so another
  // alternative can still be tried on the same text.
  const std::vector<Multi> multis = {
      {impliesSymbol,
       U"=>",
       U"=x",
       {at(1), {expectMsg("\"=>\""), sysUnExpect("\"x\""), expectMsg("\"\\8658\""), sysUnExpect("\"=\"")}}},
      {iffSymbol,
       U"\u21d4",
       U"<=",
       {at(1), {expectMsg("\"<=>\""), sysUnExpect(""), expectMsg("\"\\8660\""), sysUnExpect("\"<\"")}}},
      {openExtension, U"{+", U"{ +", {at(1), {expectMsg("\"{+\""), sysUnExpect("\" \"")}}},
  };
  for (const auto& m : multis) {
    EXPECT_EQ(run(m.good, m.token).outcome, "consumed ok");
    const auto bad = run(m.partial, m.token);
    EXPECT_EQ(bad.outcome, "empty error");
    EXPECT_EQ(bad.error, m.error);
  }
}

}  // namespace
