// Exact texts of the parse errors users read, by the piece of grammar that
// fails: position, the unexpected line and the expected line.
#include <gtest/gtest.h>

#include <string>

#include "Support.hpp"
#include "Support/CaseNames.hpp"

namespace {

using namespace problem_test;
namespace pr = tarn::problem;

// Selects the parser a case runs. The first four run one block parser on its own, which shows its
// message before any enclosing alternative can replace it; File takes the path of a complete
// problem file.
enum class Piece { Header, Var, Sig, Comment, File };

// The parts of a result that the cases compare, without the parsed value, whose type differs from
// parser to parser.
struct Outcome {
  bool ok;
  // Whether input had been used up when the parser finished. A failure that consumed nothing
  // leaves an enclosing choice free to try its next alternative.
  bool consumed;
  std::string error;
};

// Reduces the differently typed results of the parsers to one Outcome. A new Piece needs a branch
// here, or it falls through to the default result at the end.
Outcome outcomeOf(Piece piece, const std::string& text) {
  switch (piece) {
    case Piece::Header: {
      auto r = run(pr::commutationHeader, text);
      return {r.ok, r.consumed, r.error};
    }
    case Piece::Var: {
      auto r = run(pr::varBlock, text);
      return {r.ok, r.consumed, r.error};
    }
    case Piece::Sig: {
      auto r = run(pr::sortedSigBlock, text);
      return {r.ok, r.consumed, r.error};
    }
    case Piece::Comment: {
      auto r = run(pr::commentBlock, text);
      return {r.ok, r.consumed, r.error};
    }
    case Piece::File: {
      // parseFile returns a variant and does not report consumption, so true is filled in for
      // consumed in both outcomes and carries no information.
      auto r = parseFile(text);
      if (auto* e = std::get_if<tarn::util::ParseError>(&r)) return {false, true, tarn::util::showParseError(*e)};
      return {true, true, ""};
    }
  }
  // Value-initialised, so ok is false and error is empty. No listed Piece gets here; if one did,
  // the comparison with a non-empty expected text would fail.
  return {};
}

// One row of the table. The fields are filled by position, so changing their order means changing
// each row.
struct ErrorCase {
  const char* what;
  Piece piece;
  std::string input;
  bool consumed;  // ignored for whole files
  // The full rendered message, with line breaks. Its wording depends on what was read before:
  // "white space" is expected where no blank has been read yet, but "space" once one has. So
  // "(problem" and "( problem" differ in more than the column.
  std::string text;
};

// The file name that starts each position. It has to be defined before the table, whose rows are
// built from it: objects at namespace scope in one source file are initialised in the order of
// their definitions.
const std::string P = "\"f.trs\" ";

// Adds nothing to the base class; it gives the suite its name and its parameter type.
class ParseErrorText : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ParseErrorText, RendersExactly) {
  const ErrorCase& c = GetParam();
  const Outcome o = outcomeOf(c.piece, c.input);
  // If the input is accepted there is no error text worth comparing, so the test ends here.
  ASSERT_FALSE(o.ok) << c.what;
  EXPECT_EQ(o.error, c.text) << c.what;
  // Whole files are left out because outcomeOf() does not measure consumption for them.
  if (c.piece != Piece::File) {
    EXPECT_EQ(o.consumed, c.consumed) << c.what;
  }
}

// Columns start at 1 and a tab moves on to column 9: in "(\tX" it stands in column 2, in "( \tX"
// in column 3, and X is in column 9 both times. A wrong keyword is reported where it begins, so
// "(PROBLEX" names the X but gives column 2. A commutation or sorted file that fails inside its
// own layout gets the unsorted layout's message, which wants RULES in column 2. The test for the
// end of the file puts the character in single quotes, the other messages in double quotes.
const ErrorCase kErrorCases[] = {
    // The header block alone.
    {"keyword in lower case", Piece::Header, "(problem COMMUTATION)", true,
     P + "(line 1, column 2):\nunexpected \"p\"\nexpecting white space or \"PROBLEM\""},
    {"keyword in lower case after a blank", Piece::Header, "( problem COMMUTATION)", true,
     P + "(line 1, column 3):\nunexpected \"p\"\nexpecting space or \"PROBLEM\""},
    {"keyword differs after its first letter", Piece::Header, "(PROBLEX COMMUTATION)", true,
     P + "(line 1, column 2):\nunexpected \"X\"\nexpecting \"PROBLEM\""},
    {"text ends before the closing parenthesis", Piece::Header, "(PROBLEM COMMUTATION", true,
     P + "(line 1, column 21):\nunexpected end of input\nexpecting white space or \")\""},
    {"text ends after a line feed", Piece::Header, "(PROBLEM COMMUTATION\n", true,
     P + "(line 2, column 1):\nunexpected end of input\nexpecting space or \")\""},
    {"tab moves to column 9", Piece::Header, "(\tX", true,
     P + "(line 1, column 9):\nunexpected \"X\"\nexpecting space or \"PROBLEM\""},
    {"blank and tab move to column 9", Piece::Header, "( \tX", true,
     P + "(line 1, column 9):\nunexpected \"X\"\nexpecting space or \"PROBLEM\""},
    {"character above ASCII in decimal", Piece::Header, "(\xc3\xa9", true,
     P + "(line 1, column 2):\nunexpected \"\\233\"\nexpecting white space or \"PROBLEM\""},
    {"no opening parenthesis", Piece::Header, "PROBLEM", false,
     P + "(line 1, column 1):\nunexpected \"P\"\nexpecting \"(\""},

    // VAR blocks.
    {"comma between names", Piece::Var, "(VAR x,y)", true,
     P + "(line 1, column 7):\nunexpected \",\"\nexpecting \")\""},
    {"VAR block not closed", Piece::Var, "(VAR x", true,
     P + "(line 1, column 7):\nunexpected end of input\nexpecting \")\""},
    {"VAR block holding an arrow", Piece::Var, "(VAR x -> y)", true, P + "(line 1, column 10):\nunexpected \" \""},

    // Sorted SIG blocks.
    {"arrow missing after a sort", Piece::Sig, "(SIG (f a))", true,
     P + "(line 1, column 10):\nunexpected \")\"\nexpecting \"->\""},
    {"arrow missing after the symbol", Piece::Sig, "(SIG (f))", true,
     P + "(line 1, column 8):\nunexpected \")\"\nexpecting white space or \"->\""},
    {"a->b is one name", Piece::Sig, "(SIG (f a->b))", true,
     P + "(line 1, column 13):\nunexpected \")\"\nexpecting \"->\""},
    {"->b is one name", Piece::Sig, "(SIG (f a ->b))", true,
     P + "(line 1, column 14):\nunexpected \")\"\nexpecting \"->\""},
    {"two result sorts", Piece::Sig, "(SIG (f a -> b c))", true,
     P + "(line 1, column 16):\nunexpected \"c\"\nexpecting space or \")\""},
    {"arrow as the symbol", Piece::Sig, "(SIG (-> s))", true, P + "(line 1, column 9):\nunexpected \" \""},
    {"arrow then end of the text", Piece::Sig, "(SIG (f ->", true,
     P + "(line 1, column 11):\nunexpected end of input\nexpecting white space"},

    // COMMENT blocks.
    {"comment text not closed", Piece::Comment, "(COMMENT a", true,
     P + "(line 1, column 11):\nunexpected end of input\nexpecting \"(\" or \")\""},
    {"inner group not closed", Piece::Comment, "(COMMENT a (b", true,
     P + "(line 1, column 14):\nunexpected end of input\nexpecting \"(\" or \")\""},
    {"text ends after the keyword", Piece::Comment, "(COMMENT", true,
     P + "(line 1, column 9):\nunexpected end of input\nexpecting white space, \"(\" or \")\""},
    {"text ends after an opening parenthesis", Piece::Comment, "(COMMENT a (", true,
     P + "(line 1, column 13):\nunexpected end of input\nexpecting white space, \"(\" or \")\""},
    {"another keyword", Piece::Comment, "(RULES)", true,
     P + "(line 1, column 2):\nunexpected \"R\"\nexpecting white space or \"COMMENT\""},

    // Whole files.
    {"empty file", Piece::File, "", true,
     P + "(line 1, column 1):\nunexpected end of input\nexpecting white space or \"(\""},
    {"two line feeds", Piece::File, "\n\n", true,
     P + "(line 3, column 1):\nunexpected end of input\nexpecting space or \"(\""},
    {"a letter first", Piece::File, "x", true,
     P + "(line 1, column 1):\nunexpected \"x\"\nexpecting white space or \"(\""},
    {"white space, then a letter", Piece::File, " \n x", true,
     P + "(line 2, column 2):\nunexpected \"x\"\nexpecting space or \"(\""},
    {"unknown first keyword", Piece::File, "(FOO", true,
     P + "(line 1, column 2):\nunexpected \"F\"\nexpecting white space or \"RULES\""},
    {"commutation file missing its second system", Piece::File, "(PROBLEM COMMUTATION)\n(RULES a -> b)\n", true,
     P + "(line 1, column 2):\nunexpected \"P\"\nexpecting white space or \"RULES\""},
    {"commutation file failing inside a system", Piece::File,
     "(PROBLEM COMMUTATION)(VAR x)(RULES f(x) -> x)(RULES f(,))", true,
     P + "(line 1, column 2):\nunexpected \"P\"\nexpecting white space or \"RULES\""},
    {"sorted file failing in its RULES block", Piece::File, "(SIG (a -> s))\n(RULES a -> )", true,
     P + "(line 1, column 2):\nunexpected \"S\"\nexpecting white space or \"RULES\""},
    {"letter after a layout without comment", Piece::File, "(VAR x)(RULES f(x) -> x)x", true,
     P + "(line 1, column 25):\nunexpected 'x'\nexpecting white space, \"(\" or end of input"},
    {"letter after blanks", Piece::File, "(VAR x)(RULES f(x) -> x)  x", true,
     P + "(line 1, column 27):\nunexpected 'x'\nexpecting space, \"(\" or end of input"},
    {"letter after a COMMENT block", Piece::File, "(VAR x)(RULES f(x) -> x)(COMMENT c)x", true,
     P + "(line 1, column 36):\nunexpected 'x'\nexpecting white space or end of input"},
    {"second unsorted system", Piece::File, "(VAR x)(RULES f(x) -> x)(VAR y)(RULES g(y) -> y)", true,
     P + "(line 1, column 26):\nunexpected \"V\"\nexpecting white space or \"COMMENT\""},
    {"second unsorted system after a commutation pair", Piece::File,
     "(PROBLEM COMMUTATION)(RULES a -> b)(RULES b -> a)(VAR x)", true,
     P + "(line 1, column 51):\nunexpected \"V\"\nexpecting white space or \"COMMENT\""},
    {"byte-order mark first", Piece::File, "\xef\xbb\xbf(RULES)", true,
     P + "(line 1, column 1):\nunexpected \"\\65279\"\nexpecting white space or \"(\""},
    {"COMMENT block before the RULES block", Piece::File, "(VAR x)(COMMENT c)(RULES f(x) -> x)", true,
     P + "(line 1, column 9):\nunexpected \"C\"\nexpecting white space or \"RULES\""},
    {"malformed VAR block", Piece::File, "(VAR x (RULES f(x) -> x)", true,
     P + "(line 1, column 2):\nunexpected \"V\"\nexpecting white space or \"RULES\""},
    {"two COMMENT blocks after a sorted layout", Piece::File, "(SIG (a -> s))(RULES a -> a)(COMMENT)(COMMENT)", true,
     P + "(line 1, column 38):\nunexpected '('\nexpecting white space or end of input"},
    {"variable applied to arguments", Piece::File, "(VAR x y)(RULES x(y) -> y)", true,
     P + "(line 1, column 18):\nunexpected \"(\"\nexpecting white space or \"->\""},
    {"two names in a row", Piece::File, "(RULES a b)", true,
     P + "(line 1, column 10):\nunexpected \"b\"\nexpecting space, \"(\" or \"->\""},
    {"f->g is one name", Piece::File, "(RULES f->g)", true,
     P + "(line 1, column 12):\nunexpected \")\"\nexpecting white space, \"(\" or \"->\""},
    {"minus without greater-than", Piece::File, "(RULES a -b)", true,
     P + "(line 1, column 10):\nunexpected \"b\"\nexpecting \"->\""},
    {"no term after the arrow", Piece::File, "(RULES f -> )", true,
     P + "(line 1, column 13):\nunexpected \")\"\nexpecting space or term"},
    {"end of the text after the arrow", Piece::File, "(RULES f ->", true,
     P + "(line 1, column 12):\nunexpected end of input\nexpecting white space or term"},
    {"arrow where a rule would begin", Piece::File, "(RULES -> a)", true,
     P + "(line 1, column 10):\nunexpected \" \"\nexpecting term"},
    {"comma after the rules", Piece::File, "(RULES a -> b ,)", true,
     P + "(line 1, column 15):\nunexpected \",\"\nexpecting term or \")\""},
    {"argument list not closed", Piece::File, "(RULES f(a -> b)", true,
     P + "(line 1, column 12):\nunexpected \"-\"\nexpecting space, \"(\", \",\" or \")\""},
    {"comma followed by no argument", Piece::File, "(RULES f(a,) -> b)", true,
     P + "(line 1, column 12):\nunexpected \")\"\nexpecting white space"},
    {"argument list beginning with a comma", Piece::File, "(RULES f(,a) -> b)", true,
     P + "(line 1, column 10):\nunexpected \",\"\nexpecting white space or \")\""},
    {"arguments without a comma", Piece::File, "(RULES f(a b) -> b)", true,
     P + "(line 1, column 12):\nunexpected \"b\"\nexpecting space, \"(\", \",\" or \")\""},
};

// The prefix makes the suite's full name Problem/ParseErrorText. The plain tests below therefore
// form a suite of their own, which matters because GoogleTest rejects one suite that mixes fixture
// classes.
INSTANTIATE_TEST_SUITE_P(Problem, ParseErrorText, ::testing::ValuesIn(kErrorCases), tarn::support::ByWhat());

// Bad bytes are not rejected up front. Whether the user sees a parse error or a decoding error
// depends on which the parser meets first, so decoding the whole text in advance would change the
// first result below.
TEST(ParseErrorText, DecodingErrorOnlyWhenTheGrammarReachesIt) {
  // The parse fails at the keyword, before the undecodable byte.
  auto early = parseFile("(FOO \xff");
  // Checked with ASSERT because std::get on the next line would throw if the variant held records.
  ASSERT_TRUE(std::holds_alternative<tarn::util::ParseError>(early));
  EXPECT_EQ(tarn::util::showParseError(std::get<tarn::util::ParseError>(early)),
            P + "(line 1, column 2):\nunexpected \"F\"\nexpecting white space or \"RULES\"");

  // Cases in which the grammar needs the character at the bad byte.
  const std::string reached[] = {
      "(VAR x)(RULES f(x) -> x)\xff",          // end-of-input test
      "(VAR x)(RULES f(x) -> x) \xff",         // white space skip
      "(RULES f(\xc0\xaf",                     // overlong form
      "(RULES a -> b)(COMMENT \xed\xa0\x80)",  // surrogate inside a comment
      "(PROB\xff",                             // inside a keyword
      "(RULES abc\xf4\x90\x80\x80)",           // above U+10FFFF inside a name
      "(RULES a -> b)\xe2\x82",                // truncated sequence at the end
  };
  // The three bad sequences that are complete in length fail for different reasons: C0 AF is a
  // two-byte form of a character that fits in one byte, ED A0 80 would be U+D800, and F4 90 80 80
  // would be U+110000, one past the last code point.
  for (const auto& text : reached) {
    try {
      parseFile(text);
      // Reached when parseFile returns normally, whether with records or with a parse error: both
      // are wrong here, since a decoding error has to be thrown. The failure is not fatal, so the
      // remaining texts still run.
      ADD_FAILURE() << "no stop for " << text;
    } catch (const tarn::util::FatalError& e) {
      // This message names the file but gives no line or column, so one text serves all the
      // inputs.
      EXPECT_STREQ(e.what(), "f.trs: hGetContents: invalid argument (invalid byte sequence)") << text;
    }
  }
}

// The seven characters of "(RULES " are followed by one name character and one space, which puts
// the comma in column 10. Counting bytes would give 13, because those two characters take two and
// three bytes.
TEST(ParseErrorText, ColumnsCountCharactersNotBytes) {
  // é and U+3000 (white space) are one column each.
  auto r = parseFile("(RULES \xc3\xa9\xe3\x80\x80,)");
  ASSERT_TRUE(std::holds_alternative<tarn::util::ParseError>(r));
  EXPECT_EQ(tarn::util::showParseError(std::get<tarn::util::ParseError>(r)),
            P + "(line 1, column 10):\nunexpected \",\"\nexpecting space, \"(\" or \"->\"");
}

}  // namespace
