// Reading problem files from disk: the records, the stops for files that
// cannot be opened, decoded or parsed, and the stops for systems outside the
// class the decision handles.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "PipeWriter.hpp"
#include "Problem/Check.hpp"
#include "Problem/Reader.hpp"
#include "Support.hpp"
#include "Support/CaseNames.hpp"

namespace {

using namespace problem_test;
namespace pr = tarn::problem;
namespace fs = std::filesystem;

// Each test works in a directory of its own: SetUp creates it, write fills it and hands back paths
// for the readers, and TearDown removes it with all it holds. Parameterised tests get one
// directory per case, so they can reuse a file name.
class Reader : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A slash left in the name would make a nested path, and TearDown would remove just the inner
    // directory.
    for (char& c : name)
      if (c == '/') c = '_';  // parameterised tests are named Test/N
    // The process id keeps apart test processes that run at the same time.
    dir_ = fs::temp_directory_path() / ("tarn-problem-" + std::to_string(::getpid()) + "-" + name);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The error_code overloads do not throw. That matters because locked.trs exists in one test
    // alone, and elsewhere the permissions call fails and its error is dropped.
    std::error_code ec;
    fs::permissions(dir_ / "locked.trs", fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  std::string write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir_ / name;
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before its path is returned. Binary mode keeps them as given.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  fs::path dir_;
};

// The description of the stop that reading path raises; empty when none.
std::string stopOf(const std::string& path) {
  try {
    // The records are dropped, as callers want just the text of the stop. Any exception other than
    // FatalError passes through and fails the test.
    pr::readProblemFile(path);
  } catch (const tarn::util::FatalError& e) {
    return e.what();
  }
  return "";
}

TEST_F(Reader, ReturnsTheRecordsOfAFileInside) {
  const std::string path = write("pair.trs",
                                 "(PROBLEM COMMUTATION)\n(VAR x y)\n(RULES f(x, y) -> a)\n"
                                 "(RULES a -> b g(a) -> h(b))\n");
  auto ps = pr::readProblemFile(path);
  // ASSERT leaves the test here on a wrong count, before ps[1] could be read out of range.
  ASSERT_EQ(ps.size(), 2u);
  EXPECT_EQ(ps[0].rules, (std::vector<tarn::util::SRule>{{F("f", {V("x"), V("y")}), F("a")}}));
  // The second block writes a and b twice each, and the list holds them once.
  EXPECT_EQ(ps[1].symbols, (std::vector<std::string>{"a", "b", "g", "h"}));
}

// A file and its bytes read the same: the same records, or the same
// positioned error text (the file's stop adds the location of the check).
TEST_F(Reader, AFileAndItsBytesReadTheSame) {
  // The first three texts parse and the last two do not, so both branches below run. Texts that
  // parse must also lie inside the class, or readProblemFile would throw: the second has no VAR
  // block, so its x is a constant and f(x) -> x is a ground rule.
  const std::vector<std::string> texts = {
      "(RULES a -> b)",
      "(PROBLEM COMMUTATION)\n(RULES f(x) -> x)\n(RULES)\n",
      "(SIG (f s -> s) (a -> s))\n(RULES f(a) -> a)\n(COMMENT x)",
      "(VAR x",
      "(RULES f(a -> b)",
  };
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    const std::string path = write("t" + std::to_string(i) + ".trs", texts[i]);
    // The path is passed as the source name because the error text quotes it; another name would
    // make the comparison with the file's stop fail.
    const auto bytes = pr::parsePackedProblemBytes(texts[i], path);
    if (const auto* e = std::get_if<tarn::util::ParseError>(&bytes)) {
      const std::string stop = stopOf(path);
      // The call stack is cut off before comparing. If there were none, find would give npos and
      // the whole text would be compared.
      EXPECT_EQ(stop.substr(0, stop.find("\nCallStack")), tarn::util::showParseError(*e));
    } else {
      const auto& records = std::get<std::vector<pr::PackedProblem>>(bytes);
      EXPECT_EQ(pr::unpack(pr::readPackedProblemFile(path)), pr::unpack(records));
      EXPECT_EQ(pr::readProblemFile(path), pr::unpack(records));
      const auto terms = pr::parseProblemBytes(texts[i], path);
      ASSERT_TRUE(std::holds_alternative<std::vector<pr::SProblem>>(terms));
      EXPECT_EQ(std::get<std::vector<pr::SProblem>>(terms), pr::unpack(records));
    }
  }
}

TEST_F(Reader, FilesThatCannotBeOpened) {
  const std::string missing = (dir_ / "missing.trs").string();
  EXPECT_EQ(stopOf(missing), missing + ": openFile: does not exist (No such file or directory)");
  // On POSIX a directory can be opened for reading, so a failed open alone cannot produce this
  // stop.
  EXPECT_EQ(stopOf(dir_.string()), dir_.string() + ": openFile: inappropriate type (is a directory)");
  const std::string file = write("plain.trs", "(RULES)");
  EXPECT_EQ(stopOf(file + "/x"), file + "/x: openFile: inappropriate type (Not a directory)");
  if (::geteuid() != 0) {  // root reads whatever the permissions say
    const std::string locked = write("locked.trs", "(RULES)");
    fs::permissions(locked, fs::perms::none);
    EXPECT_EQ(stopOf(locked), locked + ": openFile: permission denied (Permission denied)");
  }
}

TEST_F(Reader, AFileThatDoesNotParseStopsWithThePositionedText) {
  // The VAR block is optional, so the file fails where its RULES block
  // should begin.
  const std::string path = write("f.trs", "(VAR x");
  // Column 2 is the V right after the parenthesis, not the place where the input runs out.
  EXPECT_EQ(stopOf(path), "\"" + path +
                              "\" (line 1, column 2):\nunexpected \"V\"\nexpecting white space or \"RULES\"\n"
                              "CallStack (from HasCallStack):\n"
                              "  error, called at src/Problem/Parse:38:17 in tarnlib-1.1-inplace:Problem.Parse");
}

TEST_F(Reader, AnUndecodableFileStopsWithTheDecodingError) {
  const std::string path = write("bad.trs", "(RULES a -> b)\n\xff\n");
  // The first line is a complete, valid file, so this shows that a bad byte after the last block
  // still stops the read.
  EXPECT_EQ(stopOf(path), path + ": hGetContents: invalid argument (invalid byte sequence)");
}

TEST_F(Reader, AnEndlessFileStopsAtItsFirstCharacter) {
  // The device never ends, so a reader that loaded the whole file before parsing would not return.
  // NUL is a valid character, which makes this a parse error and not a decoding error.
  EXPECT_EQ(stopOf("/dev/zero"),
            "\"/dev/zero\" (line 1, column 1):\nunexpected \"\\NUL\"\nexpecting white space or \"(\"\n"
            "CallStack (from HasCallStack):\n"
            "  error, called at src/Problem/Parse:38:17 in tarnlib-1.1-inplace:Problem.Parse");
}

TEST_F(Reader, APipeIsReadAsFarAsTheGrammarGoes) {
  {
    // A bad first character is reported while the writer keeps the pipe open.
    const std::string path = (dir_ / "bad.fifo").string();
    // A failed mkfifo leaves the test before the writer starts; without a pipe to open, its thread
    // would retry for 20 seconds and the destructor would wait for it.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    problem_test::PipeWriter writer(path, {"x"});
    EXPECT_EQ(stopOf(path), "\"" + path +
                                "\" (line 1, column 1):\nunexpected \"x\"\nexpecting white space or \"(\"\n"
                                "CallStack (from HasCallStack):\n"
                                "  error, called at src/Problem/Parse:38:17 in tarnlib-1.1-inplace:Problem.Parse");
    writer.release();
    // False would mean that the writer's 20 seconds ran out before the release, so the reader had
    // been waiting for the end of the pipe.
    EXPECT_TRUE(writer.heldOpenThroughout());
  }
  {
    // A character split between two writes, and a file that ends when the
    // writer closes.
    const std::string path = (dir_ / "good.fifo").string();
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // The writer pauses before each piece, so the reader can receive the lead byte \xCE alone and
    // has to keep it until \xB1 arrives.
    problem_test::PipeWriter writer(path, {"(RULES \xCE", "\xB1 -> b)"});
    // The read below blocks this thread until the pipe ends, so the release has to come from
    // another one. The delay need not outlast the pieces: the writer looks at the release only
    // after its last write.
    std::thread closer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      writer.release();
    });
    const auto ps = pr::readProblemFile(path);
    // The join comes before the ASSERT, whose early return would otherwise destroy a joinable
    // thread and terminate the program.
    closer.join();
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(ps[0].rules, (std::vector<tarn::util::SRule>{{F("\xCE\xB1"), F("b")}}));
  }
}

TEST(StrictUtf8Decoder, PiecesDecodeAsTheWholeText) {
  constexpr char32_t bad = pr::kUndecodable;
  struct Case {
    std::string bytes;
    std::u32string chars;
  };
  // The first three rows take the edges of the two-, three- and four-byte ranges, with U+D7FF as
  // the last character before the surrogates.
  const std::vector<Case> cases = {
      {"a\xC2\x80\xDF\xBF", U"a\u0080\u07FF"},
      {"\xE0\xA0\x80\xED\x9F\xBF\xEF\xBF\xBF", U"\u0800\uD7FF\uFFFF"},
      {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBFz", U"\U00010000\U0010FFFFz"},
      // Overlong forms, surrogates, beyond U+10FFFF, stray bytes: the text
      // ends with the marker, and nothing after it is decoded.
      {"a\xC0\x80"
       "b",
       {U'a', bad}},
      {"\xC1\xBF", {bad}},
      {"ab\xE0\x9F\xBF", {U'a', U'b', bad}},
      {"\xED\xA0\x80", {bad}},
      {"\xF0\x8F\xBF\xBF", {bad}},
      {"\xF4\x90\x80\x80", {bad}},
      {"\xF5\x80\x80\x80", {bad}},
      {"x\x80", {U'x', bad}},
      {"\xE2\x82x\xAC", {bad}},
      {"\xFF\xC2\x80", {bad}},
      // Cut off by the end of the text.
      {"ok\xE2\x82", {U'o', U'k', bad}},
      {"\xF0\x9F\x98", {bad}},
      {"\xC3", {bad}},
      {"", U""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(pr::decodeProblemText(c.bytes), c.chars);
    // Every split into two pieces, and one byte at a time.
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      // A decoder carries state from one call to the next, so each split needs a fresh one.
      pr::StrictUtf8Decoder d;
      std::u32string out;
      // False says that more bytes may follow, so a sequence cut here is not yet an error. For
      // "\xC3" with cut 1, the empty last piece passed with true is what settles the marker.
      d.decode(std::string_view(c.bytes).substr(0, cut), out, false);
      d.decode(std::string_view(c.bytes).substr(cut), out, true);
      EXPECT_EQ(out, c.chars) << cut;
      // The emptiness test guards back(), which must not be called on the empty last row.
      EXPECT_EQ(d.failed(), !c.chars.empty() && c.chars.back() == bad);
    }
    pr::StrictUtf8Decoder d;
    std::u32string out;
    for (char b : c.bytes) d.decode(std::string_view(&b, 1), out, false);
    // The bytes were all passed as unfinished input, so this empty call tells the decoder that the
    // text is over.
    d.decode({}, out, true);
    EXPECT_EQ(out, c.chars);
  }
}

struct ClassCase {
  const char* what;
  std::string text;
  std::string message;  // after the path and ": "; empty when accepted
};

class ProblemClass : public Reader, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(ProblemClass, StopsOutsideAndAcceptsInside) {
  const ClassCase& c = GetParam();
  const std::string path = write("class.trs", c.text);
  // The whole text is compared, so a class stop carries no call stack, unlike a parse stop.
  EXPECT_EQ(stopOf(path), c.message.empty() ? "" : path + ": " + c.message) << c.what;
}

// Some rows fix which offence wins. Rule order goes before the kind of offence: g(y) -> y is named
// although the later f(x,x) -> a is not linear. A clash of arities goes before an undeclared
// symbol, as in f(x) -> f(a, b), where a and b are undeclared too. The two arities are given in
// the order met, hence "1 and 0".
const ClassCase kClassCases[] = {
    {"linear, variable-separated, declared", "(VAR x y)(SIG (f 2) (a 0))(RULES f(x, a) -> f(a, y) a -> a)", ""},
    {"ground system", "(RULES f(a) -> b b -> f(b))", ""},
    {"sorted file inside", "(SIG (f s -> s) (a -> s))(RULES f(x) -> a)", ""},
    {"a variable twice on the left", "(VAR x)(RULES f(x, x) -> a)",
     "rule f(x,x) -> a is not linear: variable x occurs twice in its left-hand side"},
    {"a variable twice on the right", "(VAR x y)(RULES a -> f(y, g(y)))",
     "rule a -> f(y,g(y)) is not linear: variable y occurs twice in its right-hand side"},
    {"a variable on both sides", "(VAR x)(RULES f(x) -> x)",
     "rule f(x) -> x is not variable-separated: variable x occurs on both sides"},
    {"the first offending rule is named", "(VAR x y)(RULES a -> b g(y) -> y f(x, x) -> a)",
     "rule g(y) -> y is not variable-separated: variable y occurs on both sides"},
    {"second system of a commutation pair", "(PROBLEM COMMUTATION)(RULES a -> b)(VAR z)(RULES g(z) -> z)",
     "rule g(z) -> z is not variable-separated: variable z occurs on both sides"},
    {"symbol missing from the SIG block", "(VAR x)(SIG (f 1))(RULES f(x) -> b)",
     "rule f(x) -> b uses symbol b, which its system's signature does not declare"},
    {"sorted file without symbols", "(SIG)(RULES x -> y)", ""},
    {"empty arity SIG block", "(VAR x)(SIG)(RULES a -> b)",
     "rule a -> b uses symbol a, which its system's signature does not declare"},
    {"wrong number of arguments", "(VAR x)(SIG (f 2) (a 0))(RULES f(a) -> a)",
     "rule f(a) -> a uses symbol f with 1 argument, but its system's signature declares arity 2"},
    {"arguments to a declared constant", "(SIG (c -> s))(RULES c(c, c) -> c)",
     "rule c(c,c) -> c uses symbol c with 2 arguments, but its system's signature declares arity 0"},
    {"two arities in an arity SIG block", "(VAR x)(SIG (f 1) (f 2))(RULES f(x) -> f(a, b))",
     "symbol f has two arities, 1 and 2"},
    {"two arities in the rules", "(RULES f(a) -> f(a, a))", "symbol f has two arities, 1 and 2"},
    {"two arities in a sorted SIG block", "(SIG (f s -> s) (f -> t))(RULES)", "symbol f has two arities, 1 and 0"},
    {"two arities across a commutation pair", "(PROBLEM COMMUTATION)(RULES f(a) -> a)(RULES f(a, a) -> a)",
     "symbol f has two arities, 1 and 2"},
    {"same arity in both systems", "(PROBLEM COMMUTATION)(RULES f(a) -> a)(RULES f(b) -> b)", ""},
};

INSTANTIATE_TEST_SUITE_P(Problem, ProblemClass, ::testing::ValuesIn(kClassCases), tarn::support::ByWhat());

TEST(WorkingSignature, OneAritySymbolByTheOptionAndTheFiles) {
  // std::get throws when the text does not parse, so a mistake in a test text fails the test
  // instead of giving empty records.
  auto records = [](const std::string& text) { return std::get<std::vector<pr::SProblem>>(parseFile(text)); };
  const auto fa1 = records("(RULES f(a) -> a)");
  const auto fa2 = records("(RULES f(a, a) -> a)");
  auto stop = [](const tarn::util::RankedSignature& option,
                 const std::vector<std::pair<std::string, std::vector<pr::SProblem>>>& files) -> std::string {
    try {
      pr::checkWorkingSignature(option, files);
    } catch (const tarn::util::FatalError& e) {
      return e.what();
    }
    return "";
  };
  // The same arity given again, by the option or by another file, is no conflict.
  EXPECT_EQ(stop({{"f", 1}, {"a", 0}}, {{"one.trs", fa1}, {"again.trs", fa1}}), "");
  EXPECT_EQ(stop({}, {}), "");
  EXPECT_EQ(stop({{"f", 2}}, {{"one.trs", fa1}}),
            "one.trs: symbol f has arity 1, but the signature option gives it arity 2");
  // The option says nothing of f, so the first file sets its arity and the second is measured
  // against that file.
  EXPECT_EQ(stop({{"a", 0}}, {{"one.trs", fa1}, {"two.trs", fa2}}),
            "two.trs: symbol f has arity 2, but one.trs gives it arity 1");
  // The option can contradict itself, which is found even with no files to check.
  EXPECT_EQ(stop({{"f", 1}, {"f", 2}}, {}), "the signature option gives symbol f two arities, 1 and 2");
  // The symbol a occurs only as an argument, without arguments of its own, and so counts with
  // arity 0.
  EXPECT_EQ(stop({{"a", 1}}, {{"one.trs", fa1}}),
            "one.trs: symbol a has arity 0, but the signature option gives it arity 1");
}

TEST(TermText, WritesTermsAndRulesFlat) {
  // The text has no space after a comma, and constants are written without parentheses.
  EXPECT_EQ(pr::termText(F("f", {V("x"), F("g", {F("a"), V("y")}), F("c")})), "f(x,g(a,y),c)");
  EXPECT_EQ(pr::ruleText({V("x"), F("c")}), "x -> c");
}

}  // namespace
