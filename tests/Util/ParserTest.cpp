#include "Util/Parser.hpp"
#include "Util/Triple.hpp"
#include "Util/Utf8.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Util/StackThreads.hpp"

namespace {

using namespace tarn::util;

SourcePos at(std::int64_t line, std::int64_t col, std::string name = "f.trs") { return SourcePos{name, line, col}; }

template <class T>
std::string outcome(const Reply<T>& r) {
  return std::string(r.consumed ? "consumed " : "empty ") + (r.ok() ? "ok" : "error");
}

// A block header built from the layer the way the problem-file reader builds
// one: "(" then "PROBLEM" then "COMMUTATION" then ")", each followed by
// white space.
Reply<Unit> token(State& s, std::u32string_view w) {
  Seq q(s);
  if (!q(exactString, w)) return q.fail();
  if (!q(skipSpaces)) return q.fail();
  return q.ok(Unit{});
}
Reply<Unit> charToken(State& s, char32_t c) {
  Seq q(s);
  if (!q(exactChar, c)) return q.fail();
  if (!q(skipSpaces)) return q.fail();
  return q.ok(Unit{});
}
Reply<Unit> header(State& s) {
  Seq q(s);
  if (!q(charToken, U'(')) return q.fail();
  if (!q(token, U"PROBLEM")) return q.fail();
  if (!q(token, U"COMMUTATION")) return q.fail();
  if (!q(charToken, U')')) return q.fail();
  return q.ok(Unit{});
}

std::string runHeader(const std::string& text) {
  Input in(text, "f.trs");
  State s = in.start();
  Seq q(s);
  if (!q(header) || !q(eof)) return showParseError(q.fail().error);
  return "ok";
}

TEST(ParserLayer, BlockHeaderErrorsRenderExactly) {
  struct Case {
    std::string input, shown;
  };
  const std::vector<Case> cases = {
      {"(PROBLEM COMMUTATION)", "ok"},
      {"( PROBLEM\n\tCOMMUTATION )", "ok"},
      {"(PROBLEMCOMMUTATION)", "ok"},
      {"(problem COMMUTATION)",
       "\"f.trs\" (line 1, column 2):\nunexpected \"p\"\nexpecting white space or \"PROBLEM\""},
      {"( problem COMMUTATION)", "\"f.trs\" (line 1, column 3):\nunexpected \"p\"\nexpecting space or \"PROBLEM\""},
      {"(PROBLEX COMMUTATION)", "\"f.trs\" (line 1, column 2):\nunexpected \"X\"\nexpecting \"PROBLEM\""},
      {"(PROBLEM COMMUTATION",
       "\"f.trs\" (line 1, column 21):\nunexpected end of input\nexpecting white space or \")\""},
      {"(PROBLEM COMMUTATION\n", "\"f.trs\" (line 2, column 1):\nunexpected end of input\nexpecting space or \")\""},
      {"(\tX", "\"f.trs\" (line 1, column 9):\nunexpected \"X\"\nexpecting space or \"PROBLEM\""},
      {"( \tX", "\"f.trs\" (line 1, column 9):\nunexpected \"X\"\nexpecting space or \"PROBLEM\""},
      {"(PROBLEM COMMUTATION)x",
       "\"f.trs\" (line 1, column 22):\nunexpected 'x'\nexpecting white space or end of input"},
      {"(\xC3\xA9", "\"f.trs\" (line 1, column 2):\nunexpected \"\\233\"\nexpecting white space or \"PROBLEM\""},
  };
  for (const auto& c : cases) EXPECT_EQ(runHeader(c.input), c.shown) << c.input;
}

TEST(ParserLayer, ShowParseError) {
  struct Case {
    ParseError e;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {ParseError{at(3, 4), {}}, "\"f.trs\" (line 3, column 4):unknown parse error"},
      {ParseError{at(1, 1, ""), {expectMsg("a")}}, "(line 1, column 1):\nexpecting a"},
      {ParseError{at(1, 1), {expectMsg("a"), expectMsg("b"), expectMsg("a"), expectMsg(""), expectMsg("c")}},
       "\"f.trs\" (line 1, column 1):\nexpecting a, b or c"},
      // Kind order, first system-unexpected only, suppressed by an unexpected.
      {ParseError{at(1, 1), {plainMsg("m"), expectMsg("e"), sysUnExpect("\"x\""), sysUnExpect("\"y\"")}},
       "\"f.trs\" (line 1, column 1):\nunexpected \"x\"\nexpecting e\nm"},
      {ParseError{at(1, 1), {sysUnExpect("\"x\""), unExpect("'y'"), unExpect("'z'")}},
       "\"f.trs\" (line 1, column 1):\nunexpected 'y' or 'z'"},
      {ParseError{at(1, 1), {sysUnExpect(""), sysUnExpect("\"x\"")}},
       "\"f.trs\" (line 1, column 1):\nunexpected end of input"},
      // A line equal to an earlier one is left out.
      {ParseError{at(1, 1), {sysUnExpect("a"), plainMsg("unexpected a")}},
       "\"f.trs\" (line 1, column 1):\nunexpected a"},
      {ParseError{at(1, 1), {expectMsg("")}}, "\"f.trs\" (line 1, column 1):"},
  };
  for (const auto& c : cases) EXPECT_EQ(showParseError(c.e), c.shown);
}

TEST(ParserLayer, QuotedForms) {
  struct Case {
    std::u32string text;
    std::string str;
  };
  const std::vector<Case> strings = {
      {U"\u2192e+", "\"\\8594e+\""},
      {U"\u00e91", "\"\\233\\&1\""},
      {U"\u00e9a", "\"\\233a\""},
      {U"\x0eH", "\"\\SO\\&H\""},
      {U"\x0e"
       U"a",
       "\"\\SOa\""},
      {U"\x01"
       U"1",
       "\"\\SOH1\""},
      {U"a\"b'\\", "\"a\\\"b'\\\\\""},
      {U"\x7f\a\b\t\n\v\f\r\x1f", "\"\\DEL\\a\\b\\t\\n\\v\\f\\r\\US\""},
      {U"\U0001D400", "\"\\119808\""},
      {U"", "\"\""},
  };
  for (const auto& c : strings) EXPECT_EQ(stringForm(c.text), c.str);
  struct CharCase {
    char32_t c;
    std::string shown;
  };
  const std::vector<CharCase> chars = {
      {U' ', "' '"},     {U'\n', "'\\n'"},   {U'\'', "'\\''"}, {U'"', "'\"'"},
      {U'\\', "'\\\\'"}, {0x3B5, "'\\949'"}, {0, "'\\NUL'"},   {0x7F, "'\\DEL'"},
  };
  for (const auto& c : chars) EXPECT_EQ(charForm(c.c), c.shown);
}

TEST(ParserLayer, CharactersShown) {
  struct Case {
    std::string shown;
    std::string written;
  };
  const std::vector<Case> cases = {
      {stringForm(U"\u2227"), "\"\u2227\""},
      {stringForm(U"\u2192e+"), "\"\u2192e+\""},
      {charForm(0x3B5), "'\u03b5'"},
      {stringForm(U"\U0001D400"), "\"\U0001D400\""},
      // The separator goes with the escape it ended.
      {stringForm(U"\u00e91"), "\"\u00e91\""},
      {stringForm(U"\u00e9\u00e91"), "\"\u00e9\u00e91\""},
      // Control characters, and those that would hide or reorder the line,
      // keep their escapes and separators.
      {stringForm(U"\x0eH"), "\"\\SO\\&H\""},
      {stringForm(U"\u00851"), "\"\\133\\&1\""},
      {stringForm(U"\u00ad\u200b\u2028\u202e\u2066\ufeff"), "\"\\173\\8203\\8232\\8238\\8294\\65279\""},
      // Blanks other than U+0020, default-ignorable characters, tags,
      // private-use and unassigned code points.
      {stringForm(U"\u00a0\u3000\u034f\u3164\ufe0f\U0001D173\U000E0001\U000E0041"),
       "\"\\160\\12288\\847\\12644\\65039\\119155\\917505\\917569\""},
      {stringForm(U"\ue000\U0010FFFD\u0378\U0001FA96\uffff"), "\"\\57344\\1114109\\888\\129686\\65535\""},
      {stringForm(U"\u31641"), "\"\\12644\\&1\""},
      {stringForm(U"\x7f\t"), "\"\\DEL\\t\""},
      // An escaped backslash before digits is no escape of a character.
      {stringForm(U"\\8743"), "\"\\\\8743\""},
      {stringForm(U"\\\u2227"), "\"\\\\\u2227\""},
      {stringForm(U"\"\u2227"), "\"\\\"\u2227\""},
      {charForm(U'\''), "'\\''"},
      // Beyond the last code point the digits stay.
      {"\"\\1114112\" \"\\99999999999999999999\"", "\"\\1114112\" \"\\99999999999999999999\""},
      {"a trailing \\", "a trailing \\"},
      // A whole error: position and plain texts as they are.
      {showParseError(ParseError{
           at(2, 3),
           {sysUnExpect(stringForm(U"\u2227")), expectMsg(stringForm(U"\u2228")), expectMsg("end of input")}}),
       "\"f.trs\" (line 2, column 3):\nunexpected \"\u2227\"\nexpecting \"\u2228\" or end of input"},
  };
  for (const auto& c : cases) EXPECT_EQ(withCharactersShown(c.shown), c.written) << c.shown;
}

// Whole ranges of one kind, each code point as a reason shows it.
TEST(ParserLayer, InvisibleCharactersKeepTheirEscapesWhereVisibleOnesShow) {
  struct Range {
    char32_t first, last;
  };
  const std::vector<Range> invisible = {
      {0x80, 0xA0},       {0x2000, 0x200F},   {0x2028, 0x202F},    {0x2060, 0x206F}, {0xD800, 0xDFFF},
      {0xE000, 0xF8FF},   {0xFE00, 0xFE0F},   {0xFFF0, 0xFFFB},    {0xFFFE, 0xFFFF}, {0x1D173, 0x1D17A},
      {0x2FA1E, 0xDFFFF}, {0xE0000, 0xE0FFF}, {0xF0000, 0x10FFFF},
  };
  const std::vector<Range> visible = {
      {0xA1, 0xAC},     {0xAE, 0x34E},    {0x2010, 0x2027},   {0x2030, 0x205E},
      {0x2190, 0x23FF}, {0x4E00, 0x9FEF}, {0x1D400, 0x1D454},
  };
  for (const auto& r : invisible) {
    for (char32_t c = r.first; c <= r.last; ++c) {
      const std::string escape = "'\\" + std::to_string(static_cast<std::uint32_t>(c)) + "'";
      ASSERT_EQ(withCharactersShown(charForm(c)), escape);
      ASSERT_EQ(nameForm({&c, 1}), escape.substr(1, escape.size() - 2));
    }
  }
  for (const auto& r : visible) {
    for (char32_t c = r.first; c <= r.last; ++c) {
      ASSERT_EQ(withCharactersShown(charForm(c)), "'" + encodeUtf8({&c, 1}) + "'") << static_cast<unsigned>(c);
      ASSERT_EQ(nameForm({&c, 1}), encodeUtf8({&c, 1})) << static_cast<unsigned>(c);
    }
  }
}

TEST(ParserLayer, NamesShowTheirInvisibleCharactersEscaped) {
  const std::vector<std::pair<std::u32string, std::string>> cases = {
      {U"x1", "x1"},
      {U"\u03b1\u00e91", "\u03b1\u00e91"},
      {U"\u3164", "\\12644"},
      {U"x\u3164y", "x\\12644y"},
      // The separator keeps the escape from running into a digit.
      {U"\u31641", "\\12644\\&1"},
      {U"\u115f\u1160\uffa0", "\\4447\\4448\\65440"},
      {U"", ""},
  };
  for (const auto& [name, shown] : cases) {
    EXPECT_EQ(nameForm(name), shown);
    // The program writes the reason out; the escapes stay.
    EXPECT_EQ(withCharactersShown(nameForm(name)), shown);
  }
}

TEST(ParserLayer, AdvancePosition) {
  struct Case {
    std::int64_t col;
    char32_t c;
    std::int64_t line2, col2;
  };
  const std::vector<Case> cases = {
      {1, U'\t', 1, 9}, {3, U'\t', 1, 9}, {8, U'\t', 1, 9}, {9, U'\t', 1, 17},  {5, U'\n', 2, 1},
      {5, U'\r', 1, 6}, {5, U'\v', 1, 6}, {5, U'\f', 1, 6}, {5, 0x1F600, 1, 6},
  };
  for (const auto& c : cases) {
    const SourcePos p = advancePosition(SourcePos{"s", 1, c.col}, c.c);
    EXPECT_EQ(p, (SourcePos{"s", c.line2, c.col2})) << c.col << " " << static_cast<unsigned>(c.c);
  }
}

TEST(ParserLayer, MergeRules) {
  const ParseError none5{at(1, 5), {}};
  const ParseError none9{at(1, 9), {}};
  const ParseError a3{at(1, 3), {expectMsg("a")}};
  const ParseError b3{at(1, 3), {expectMsg("b")}};
  const ParseError c7{at(1, 7), {expectMsg("c")}};
  const ParseError d2_1{at(2, 1), {expectMsg("d")}};
  const ParseError otherSource{at(1, 1, "g"), {expectMsg("g")}};
  EXPECT_EQ(merge(a3, none9), a3);  // message-less never displaces
  EXPECT_EQ(merge(none9, a3), a3);
  EXPECT_EQ(merge(none5, none9), none9);
  EXPECT_EQ(merge(a3, c7), c7);
  EXPECT_EQ(merge(c7, a3), c7);
  EXPECT_EQ(merge(c7, d2_1), d2_1);                  // line before column
  EXPECT_EQ(merge(d2_1, otherSource), otherSource);  // source name first
  EXPECT_EQ(merge(a3, b3), (ParseError{at(1, 3), {expectMsg("a"), expectMsg("b")}}));
  EXPECT_EQ(merge(b3, a3), (ParseError{at(1, 3), {expectMsg("b"), expectMsg("a")}}));
}

TEST(ParserLayer, ExpectRelabels) {
  const ParseError e{at(1, 2), {expectMsg("x"), sysUnExpect("s"), expectMsg("y"), plainMsg("m")}};
  EXPECT_EQ(expect(e, "L"), (ParseError{at(1, 2), {expectMsg("L"), sysUnExpect("s"), plainMsg("m")}}));
}

// Runs p on the text; the outcome, the error and the remaining input.
struct Outcome {
  std::string outcome;
  ParseError error;
  std::u32string rest;
};
template <class P>
Outcome run(const std::u32string& text, P&& p) {
  Input in(text, "t");
  State s = in.start();
  auto r = p(s);
  return Outcome{outcome(r), r.error, std::u32string(s.rest())};
}
SourcePos tp(std::int64_t col) { return SourcePos{"t", 1, col}; }

TEST(ParserLayer, ExactStringOutcomes) {
  auto ab = [](State& s) { return exactString(s, U"ab"); };
  struct Case {
    std::u32string text;
    std::string outcome;
    ParseError error;
    std::u32string rest;
  };
  const std::vector<Case> cases = {
      {U"abc", "consumed ok", {tp(3), {}}, U"c"},
      {U"xb", "empty error", {tp(1), {expectMsg("\"ab\""), sysUnExpect("\"x\"")}}, U"xb"},
      {U"", "empty error", {tp(1), {expectMsg("\"ab\""), sysUnExpect("")}}, U""},
      {U"ax", "consumed error", {tp(1), {expectMsg("\"ab\""), sysUnExpect("\"x\"")}}, U""},
      {U"a", "consumed error", {tp(1), {expectMsg("\"ab\""), sysUnExpect("")}}, U""},
  };
  for (const auto& c : cases) {
    const Outcome r = run(c.text, ab);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.error, c.error);
    if (c.outcome != "consumed error") {
      EXPECT_EQ(r.rest, c.rest);
    }
  }
}

TEST(ParserLayer, ChoiceAttemptAndLabel) {
  auto str = [](std::u32string_view w) { return [w](State& s) { return exactString(s, w); }; };
  // An empty failure lets the next alternative run, errors merged in order.
  {
    const Outcome r = run(U"c", [&](State& s) { return choice(s, str(U"a"), str(U"b")); });
    EXPECT_EQ(r.outcome, "empty error");
    EXPECT_EQ(
        r.error,
        (ParseError{tp(1), {expectMsg("\"a\""), sysUnExpect("\"c\""), expectMsg("\"b\""), sysUnExpect("\"c\"")}}));
  }
  // A consumed failure ends the choice.
  {
    const Outcome r = run(U"ac", [&](State& s) { return choice(s, str(U"ab"), str(U"ac")); });
    EXPECT_EQ(r.outcome, "consumed error");
    EXPECT_EQ(r.error, (ParseError{tp(1), {expectMsg("\"ab\""), sysUnExpect("\"c\"")}}));
  }
  // Under attempt the next alternative starts again at the beginning.
  {
    const Outcome r = run(U"ac", [&](State& s) {
      return choice(
          s, [&](State& st) { return attempt(st, str(U"ab")); }, str(U"ac"));
    });
    EXPECT_EQ(r.outcome, "consumed ok");
    EXPECT_EQ(r.rest, U"");
  }
  // An attempt's failure keeps its error and restores the state.
  {
    const Outcome r = run(U"ac", [&](State& s) { return attempt(s, str(U"ab")); });
    EXPECT_EQ(r.outcome, "empty error");
    EXPECT_EQ(r.error, (ParseError{tp(1), {expectMsg("\"ab\""), sysUnExpect("\"c\"")}}));
    EXPECT_EQ(r.rest, U"ac");
  }
  // A label replaces the expectations of an empty failure, not of a consumed one.
  {
    const Outcome r = run(U"c", [&](State& s) { return label(s, "L", str(U"ab")); });
    EXPECT_EQ(r.error, (ParseError{tp(1), {expectMsg("L"), sysUnExpect("\"c\"")}}));
    const Outcome r2 = run(U"ac", [&](State& s) { return label(s, "L", str(U"ab")); });
    EXPECT_EQ(r2.error, (ParseError{tp(1), {expectMsg("\"ab\""), sysUnExpect("\"c\"")}}));
  }
  // An empty success of a later alternative carries the earlier errors.
  {
    const Outcome r = run(U"c", [&](State& s) {
      return choice(
          s, [&](State& st) { return withValue(str(U"a")(st), Unit{}); }, [](State& st) { return eof(st); });
    });
    EXPECT_EQ(r.outcome, "empty error");
    EXPECT_EQ(
        r.error,
        (ParseError{tp(1), {expectMsg("\"a\""), sysUnExpect("\"c\""), expectMsg("end of input"), unExpect("'c'")}}));
    const Outcome r2 = run(U"", [&](State& s) {
      return choice(
          s, [&](State& st) { return withValue(str(U"a")(st), Unit{}); }, [](State& st) { return eof(st); });
    });
    EXPECT_EQ(r2.outcome, "empty ok");
    EXPECT_EQ(r2.error,
              (ParseError{tp(1), {expectMsg("\"a\""), sysUnExpect(""), expectMsg("end of input"), sysUnExpect("")}}));
  }
}

TEST(ParserLayer, SequenceMergesEmptyStepsBehindConsumedOnes) {
  // "a" then (empty failure) "b": consumed failure with both expectations when
  // they lie at one position; the consumed step's error alone when a later
  // step consumes.
  auto seq = [](std::u32string_view w1, std::u32string_view w2) {
    return [=](State& s) -> Reply<Unit> {
      Seq q(s);
      if (!q(skipSpaces)) return q.fail();
      if (!q(exactString, w1)) return q.fail();
      if (!q(skipSpaces)) return q.fail();
      if (!q(exactString, w2)) return q.fail();
      return q.ok(Unit{});
    };
  };
  {
    const Outcome r = run(U"ax", seq(U"a", U"b"));
    EXPECT_EQ(r.outcome, "consumed error");
    EXPECT_EQ(r.error,
              (ParseError{tp(2),
                          {expectMsg("white space"), sysUnExpect("\"x\""), expectMsg("\"b\""), sysUnExpect("\"x\"")}}));
  }
  {
    const Outcome r = run(U"x", seq(U"a", U"b"));
    EXPECT_EQ(r.outcome, "empty error");
    EXPECT_EQ(r.error,
              (ParseError{tp(1),
                          {expectMsg("white space"), sysUnExpect("\"x\""), expectMsg("\"a\""), sysUnExpect("\"x\"")}}));
  }
  {
    const Outcome r = run(U"a bc", seq(U"a", U"b"));
    EXPECT_EQ(r.outcome, "consumed ok");
    EXPECT_EQ(r.error, (ParseError{tp(4), {}}));
    EXPECT_EQ(r.rest, U"c");
  }
}

TEST(ParserLayer, RepetitionKeepsOnlyTheStoppingError) {
  auto ab = [](State& s) { return exactString(s, U"ab"); };
  auto manyAb = [&](State& s) { return many(s, ab); };
  {
    Input in(std::u32string(U"ababx"), "t");
    State s = in.start();
    auto r = many(s, ab);
    EXPECT_EQ(outcome(r), "consumed ok");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value->size(), 2u);
    EXPECT_EQ(r.error, (ParseError{tp(5), {expectMsg("\"ab\""), sysUnExpect("\"x\"")}}));
    EXPECT_EQ(s.rest(), U"x");
  }
  {
    const Outcome r = run(U"x", manyAb);
    EXPECT_EQ(r.outcome, "empty ok");
    EXPECT_EQ(r.error, (ParseError{tp(1), {expectMsg("\"ab\""), sysUnExpect("\"x\"")}}));
  }
  {
    const Outcome r = run(U"abax", manyAb);
    EXPECT_EQ(r.outcome, "consumed error");
    EXPECT_EQ(r.error, (ParseError{tp(3), {expectMsg("\"ab\""), sysUnExpect("\"x\"")}}));
  }
  {
    Input in(std::u32string(U""), "t");
    State s = in.start();
    EXPECT_THROW(skipMany(s, [](State& st) { return eof(st); }), FatalError);
    EXPECT_THROW(many(s, [](State& st) { return withValue(skipSpaces(st), 0); }), FatalError);
  }
}

TEST(ParserLayer, SkipSpacesErrors) {
  struct Case {
    std::u32string text;
    std::string outcome;
    ParseError error;
  };
  const std::vector<Case> cases = {
      {U"x", "empty ok", {tp(1), {expectMsg("white space"), sysUnExpect("\"x\"")}}},
      {U"", "empty ok", {tp(1), {expectMsg("white space"), sysUnExpect("")}}},
      {U"  \t\n x", "consumed ok", {SourcePos{"t", 2, 2}, {expectMsg("space"), sysUnExpect("\"x\"")}}},
      {U"\u00a0\u3000\u200b", "consumed ok", {tp(3), {expectMsg("space"), sysUnExpect("\"\\8203\"")}}},
      {U"\ufeff", "empty ok", {tp(1), {expectMsg("white space"), sysUnExpect("\"\\65279\"")}}},
      {U"\u2028", "empty ok", {tp(1), {expectMsg("white space"), sysUnExpect("\"\\8232\"")}}},
      {U"\u0085", "empty ok", {tp(1), {expectMsg("white space"), sysUnExpect("\"\\133\"")}}},
      {U" ", "consumed ok", {tp(2), {expectMsg("space"), sysUnExpect("")}}},
  };
  for (const auto& c : cases) {
    const Outcome r = run(c.text, [](State& s) { return skipSpaces(s); });
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.error, c.error);
  }
}

TEST(ParserLayer, EndOfInput) {
  {
    const Outcome r = run(U"", [](State& s) { return eof(s); });
    EXPECT_EQ(r.outcome, "empty ok");
    EXPECT_EQ(r.error, (ParseError{tp(1), {expectMsg("end of input"), sysUnExpect("")}}));
  }
  for (auto [text, shown] :
       std::vector<std::pair<std::u32string, std::string>>{{U" ", "' '"}, {U"\n", "'\\n'"}, {U"x", "'x'"}}) {
    const Outcome r = run(text, [](State& s) { return eof(s); });
    EXPECT_EQ(r.outcome, "empty error");
    EXPECT_EQ(r.error, (ParseError{tp(1), {expectMsg("end of input"), unExpect(shown)}}));
  }
}

TEST(ParserLayer, FailUnexpectedCountsAsConsumed) {
  auto failing = [](State&) -> Reply<int> { return failUnexpected(tp(7), "msg"); };
  auto other = [](State& s) { return withValue(exactString(s, U"a"), 1); };
  {
    const Outcome r = run(U"a", [&](State& s) { return choice(s, failing, other); });
    EXPECT_EQ(r.outcome, "consumed error");
    EXPECT_EQ(r.error, (ParseError{tp(7), {sysUnExpect("msg")}}));
  }
  {
    const Outcome r = run(U"a", [&](State& s) {
      return choice(
          s, [&](State& st) { return attempt(st, failing); }, other);
    });
    EXPECT_EQ(r.outcome, "consumed ok");
  }
  {
    const Outcome r = run(U"", failing);
    EXPECT_EQ(r.outcome, "consumed error");
  }
}

// p := "(" p | "x", one level deeper per parenthesis.
struct Nest {
  std::int64_t maxDepth;
  Reply<Unit> operator()(State& s) const {
    return nested(s, maxDepth, "nest", [this](State& st) {
      return choice(
          st,
          [this](State& st2) -> Reply<Unit> {
            Seq q(st2);
            if (!q(exactChar, U'(')) return q.fail();
            if (!q(*this)) return q.fail();
            return q.ok(Unit{});
          },
          [](State& st2) { return withValue(exactChar(st2, U'x'), Unit{}); });
    });
  }
};

TEST(ParserLayer, NestedFailsBeyondItsBound) {
  for (std::int64_t bound : {1, 5}) {
    const Outcome ok = run(std::u32string(bound - 1, U'(') + U"x", Nest{bound});
    EXPECT_EQ(ok.outcome, "consumed ok") << bound;
    const Outcome deep = run(std::u32string(bound, U'(') + U"x", Nest{bound});
    EXPECT_EQ(deep.outcome, "consumed error") << bound;
    EXPECT_EQ(deep.error, (ParseError{tp(bound + 1), {plainMsg("nest nested too deeply")}})) << bound;
  }
}

// However high the bound, a level is refused where the thread's stack would
// not hold it, with the same error; a larger stack holds more levels.
TEST(ParserLayer, NestedFailsBeforeTheStackEnds) {
  const std::u32string text = std::u32string(1000000, U'(') + U"x";
  std::int64_t columns[2] = {0, 0};
  const std::size_t sizes[2] = {std::size_t{1} << 20, std::size_t{8} << 20};
  for (int i = 0; i < 2; ++i) {
    // The stack left is the calling thread's own: what is not taken yet.
    std::size_t left = 0;
    const std::size_t taken = tarn::testing::stackTaken(sizes[i], [&] { left = stackLeft(); });
    EXPECT_LT(left, sizes[i]);
    EXPECT_NEAR(static_cast<double>(left + taken), static_cast<double>(sizes[i]), 16384.0);
    tarn::testing::onStackOf(sizes[i], [&] {
      const Outcome r = run(text, Nest{std::int64_t{1} << 40});
      EXPECT_EQ(r.outcome, "consumed error");
      columns[i] = r.error.pos.column;
      EXPECT_EQ(r.error, (ParseError{tp(columns[i]), {plainMsg("nest nested too deeply")}}));
    });
  }
  EXPECT_GT(columns[0], 100);
  EXPECT_GT(columns[1], 4 * columns[0]);
  EXPECT_LT(columns[1], 1000000);
}

TEST(ParserLayer, DecodingCountsCodePoints) {
  EXPECT_EQ(decodeUtf8("a\xCE\xB5\xE2\x86\x92\xF0\x9D\x90\x80"), (std::u32string{U'a', 0x3B5, 0x2192, 0x1D400}));
  EXPECT_EQ(decodeUtf8("\xFF"
                       "a\xC3"),
            (std::u32string{0xFFFD, U'a', 0xFFFD}));
  EXPECT_EQ(decodeUtf8("\xC0\xAF"), (std::u32string{0xFFFD, 0xFFFD}));  // overlong
  EXPECT_EQ(encodeUtf8(U"a\u03b5\u2192\U0001D400"), "a\xCE\xB5\xE2\x86\x92\xF0\x9D\x90\x80");
  Input in(std::string_view("\xCE\xB1\xCE\xB2x"), "t");
  State s = in.start();
  auto r = exactString(s, U"\u03b1\u03b2");
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(s.pos(), tp(3));
}

TEST(ParserLayer, DecimalModulo64) {
  struct Case {
    std::u32string digits;
    std::int64_t value;
  };
  const std::vector<Case> cases = {
      {U"007", 7},
      {U"9223372036854775807", INT64_MAX},
      {U"9223372036854775808", INT64_MIN},
      {U"18446744073709551615", -1},
      {U"18446744073709551616", 0},
      {U"18446744073709551621", 5},
  };
  for (const auto& c : cases) EXPECT_EQ(decimalModulo64(c.digits), c.value);
}

}  // namespace

namespace {

TEST(UnicodeClasses, LettersAndNumbersOfUnicode12_1) {
  using tarn::util::isUnicodeLetter;
  using tarn::util::isUnicodeLetterOrNumber;
  for (char32_t c : {U'a', U'Z', char32_t(0x3B5), char32_t(0xE9), char32_t(0xDF), char32_t(0xAA), char32_t(0x1D400),
                     char32_t(0xA7BA)}) {
    EXPECT_TRUE(isUnicodeLetter(c)) << static_cast<unsigned>(c);
    EXPECT_TRUE(isUnicodeLetterOrNumber(c)) << static_cast<unsigned>(c);
  }
  // Not letters: low line, apostrophe, hyphen, digits, logical symbols,
  // arrows, and letters assigned only after 12.1.
  for (char32_t c : {U'_', U'\'', U'-', U'0', U'9', char32_t(0x2200), char32_t(0xAC), char32_t(0x2192),
                     char32_t(0x2304), char32_t(0x8BE), char32_t(0x10E80), char32_t(0x300)}) {
    EXPECT_FALSE(isUnicodeLetter(c)) << static_cast<unsigned>(c);
  }
  for (char32_t c : {U'7', char32_t(0xB2), char32_t(0x2160), char32_t(0x660)}) {
    EXPECT_FALSE(isUnicodeLetter(c)) << static_cast<unsigned>(c);
    EXPECT_TRUE(isUnicodeLetterOrNumber(c)) << static_cast<unsigned>(c);
  }
  for (char32_t c : {char32_t(0x300), U'_', char32_t(0x8BE), U' '}) {
    EXPECT_FALSE(isUnicodeLetterOrNumber(c)) << static_cast<unsigned>(c);
  }
}

// Maximal runs of invisible code points: every one inside, none just before
// or after (nor beyond the last code point). Each run holds a class boundary.
TEST(UnicodeClasses, InvisibleCharactersOfUnicode12_1) {
  using tarn::util::isUnicodeInvisible;
  struct Run {
    char32_t first, last;
  };
  const std::vector<Run> runs = {
      {0x0, 0x1F},         // controls, then the blank
      {0x7F, 0xA0},        // delete, the C1 controls, the no-break space
      {0xAD, 0xAD},        // soft hyphen between the not sign and the registered sign
      {0x34F, 0x34F},      // the combining grapheme joiner among visible marks
      {0x378, 0x379},      // unassigned
      {0x5F5, 0x605},      // unassigned, then the Arabic number signs (format)
      {0x61C, 0x61D},      // Arabic letter mark, unassigned
      {0x70E, 0x70F},      // unassigned, the Syriac abbreviation mark
      {0x8BE, 0x8D2},      // letters assigned only after 12.1
      {0x115F, 0x1160},    // Hangul fillers: letters that are default-ignorable
      {0x1680, 0x1680},    // Ogham space mark
      {0x180B, 0x180F},    // Mongolian variation selectors and vowel separator
      {0x1FFF, 0x200F},    // unassigned, the spaces, zero widths and direction marks
      {0x2028, 0x202F},    // line and paragraph separators, embeddings, narrow no-break space
      {0x205F, 0x206F},    // medium mathematical space, invisible operators, isolates
      {0x2FFC, 0x3000},    // unassigned, the ideographic space
      {0x3164, 0x3164},    // Hangul filler
      {0xD7FC, 0xF8FF},    // unassigned, surrogates, private use
      {0xFDFE, 0xFE0F},    // unassigned, variation selectors
      {0xFEFD, 0xFF00},    // unassigned, the byte-order mark, unassigned
      {0xFFA0, 0xFFA0},    // halfwidth Hangul filler
      {0xFFEF, 0xFFFB},    // unassigned, interlinear annotation marks
      {0xFFFE, 0xFFFF},    // noncharacters
      {0x110BD, 0x110BD},  // Kaithi number sign
      {0x1342F, 0x143FF},  // unassigned, Egyptian hieroglyph format controls
      {0x1BCA0, 0x1CFFF},  // shorthand format controls, unassigned
      {0x1D173, 0x1D17A},  // musical symbol format controls
      {0x1FA96, 0x1FFFF},  // unassigned in 12.1
      {0x2FA1E, 0x10FFFF}  // unassigned, tags, variation selectors, private use
  };
  for (const auto& r : runs) {
    EXPECT_FALSE(isUnicodeInvisible(r.first - 1)) << std::hex << static_cast<unsigned>(r.first);
    EXPECT_FALSE(isUnicodeInvisible(r.last + 1)) << std::hex << static_cast<unsigned>(r.last);
    for (char32_t c = r.first; c <= r.last; ++c)
      ASSERT_TRUE(isUnicodeInvisible(c)) << std::hex << static_cast<unsigned>(c);
  }
  // Letters, operators and arrows show; so do the blank and the other
  // characters of the input languages.
  for (char32_t c :
       {U' ', U'a', U'~', char32_t(0xE9), char32_t(0x3B5), char32_t(0x2200), char32_t(0x2227), char32_t(0x2192),
        char32_t(0x21D2), char32_t(0x4E00), char32_t(0x1D400), char32_t(0x1F600), char32_t(0xFFFD)}) {
    EXPECT_FALSE(isUnicodeInvisible(c)) << std::hex << static_cast<unsigned>(c);
  }
}

}  // namespace

namespace {

TEST(Triple, Selectors) {
  const std::tuple<int, std::string, double> t{1, "two", 3.0};
  EXPECT_EQ(tarn::util::fst3(t), 1);
  EXPECT_EQ(tarn::util::snd3(t), "two");
  EXPECT_EQ(tarn::util::thd3(t), 3.0);
}

}  // namespace

namespace {

// Hands out one character per request: the text, then the filler without end
// when there is one; counts what it handed out.
class TrickleFeed : public CharFeed {
 public:
  TrickleFeed(std::u32string text, std::optional<char32_t> filler, std::size_t* handedOut)
      : text_(std::move(text)), filler_(filler), handedOut_(handedOut) {}
  bool more(std::u32string& out) override {
    if (next_ < text_.size()) {
      out.push_back(text_[next_++]);
    } else if (filler_) {
      out.push_back(*filler_);
    } else {
      return false;
    }
    ++*handedOut_;
    return true;
  }

 private:
  std::u32string text_;
  std::optional<char32_t> filler_;
  std::size_t next_ = 0;
  std::size_t* handedOut_;
};

TEST(ParserLayer, AFedTextIsReadOnlyAsFarAsTheParsersLook) {
  struct Case {
    std::u32string text;
    std::optional<char32_t> filler;  // none: the text ends
    std::size_t looked;              // characters handed out when the parse ends
  };
  const std::vector<Case> cases = {
      {U"(PROBLEM COMMUTATION)", std::nullopt, 21},
      // The same texts followed by endless input: the parse stops where it
      // fails, with the text that the whole input gives.
      {U"(PROBLEM COMMUTATION)", U'x', 22},
      {U"(PROBLEM COMMUTATI", U'0', 19},
      {U"(PROBLEX", U' ', 8},
      {U"(", U'X', 2},
      {U"", U'\0', 1},
  };
  for (const auto& c : cases) {
    std::size_t handedOut = 0;
    Input fed(std::make_unique<TrickleFeed>(c.text, c.filler, &handedOut), "f.trs");
    State s = fed.start();
    Seq q(s);
    const std::string shown = !q(header) || !q(eof) ? showParseError(q.fail().error) : "ok";
    const std::u32string whole = c.filler ? c.text + *c.filler : c.text;
    SCOPED_TRACE(encodeUtf8(whole));
    EXPECT_EQ(shown, runHeader(encodeUtf8(whole)));
    EXPECT_EQ(handedOut, c.looked);
  }
}

}  // namespace
