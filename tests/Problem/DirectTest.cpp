// The direct reading of problem files against the grammar: a text it
// decides yields the grammar's records, a text the grammar parses is decided,
// and every other text (failures, the grammar's stops) is left to the grammar.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Problem/Direct.hpp"
#include "Support.hpp"
#include "Util/Error.hpp"

namespace {

using namespace problem_test;
namespace pr = tarn::problem;

// What the grammar did with a text. Failed is a parse error handed back as a value, Stopped is a
// FatalError thrown on the way, and records is filled for Parsed alone.
struct GrammarOutcome {
  enum Kind { Parsed, Failed, Stopped } kind;
  std::vector<pr::SProblem> records;
};

// Decoding happens inside the try block together with parsing, so a FatalError from either step
// becomes Stopped instead of ending the test.
GrammarOutcome byGrammar(const std::string& text) {
  try {
    tarn::util::Input input(pr::decodeProblemText(text), "f.trs");
    auto r = pr::parseProblemInput(input);
    if (auto* ps = std::get_if<std::vector<pr::SProblem>>(&r)) return {GrammarOutcome::Parsed, std::move(*ps)};
    return {GrammarOutcome::Failed, {}};
  } catch (const tarn::util::FatalError&) {
    return {GrammarOutcome::Stopped, {}};
  }
}

// An empty result means the direct reader declined the text. Otherwise its result is unpacked into
// the record type the grammar yields, so that the two can be compared with ==.
std::optional<std::vector<pr::SProblem>> directly(const std::string& text) {
  pr::TextBytes bytes(text);
  auto d = pr::readDirect(bytes);
  if (!d) return std::nullopt;
  return pr::unpack(*d);
}

// Both readings agree on text; false (with a failure added) when not.
bool agree(const std::string& text) {
  // The grammar's outcome is the reference. If it parsed, the direct reader must have decided the
  // text with equal records; if it failed or stopped, the direct reader must have declined.
  // Declining a text that parses counts as a disagreement too.
  const GrammarOutcome g = byGrammar(text);
  const auto d = directly(text);
  if (g.kind == GrammarOutcome::Parsed) {
    EXPECT_TRUE(d.has_value()) << "left to the grammar: " << ::testing::PrintToString(text);
    if (d) {
      EXPECT_TRUE(*d == g.records) << "other records: " << ::testing::PrintToString(text);
    }
    // The EXPECT macros above do not return, so this line is also reached with d empty and has to
    // test it before dereferencing.
    return d && *d == g.records;
  }
  EXPECT_FALSE(d.has_value()) << "decided, grammar " << (g.kind == GrammarOutcome::Failed ? "fails" : "stops") << ": "
                              << ::testing::PrintToString(text);
  return !d;
}

// Builds a term with the given number of applications around a constant: nested(2) is "f(f(a))"
// and nested(0) is "a".
std::string nested(int depth) {
  std::string t;
  for (int i = 0; i < depth; ++i) t += "f(";
  return t + "a" + std::string(static_cast<std::size_t>(depth), ')');
}

// Builds one application with n arguments: wide(3) is "f(a,a,a)". The first argument is written
// before the loop, so n must be at least 1 for the count to be right.
std::string wide(int n) {
  std::string t = "f(a";
  for (int i = 1; i < n; ++i) t += ",a";
  return t + ")";
}

TEST(DirectReading, AgreesWithTheGrammarOnEachConstruct) {
  struct Case {
    const char* what;
    std::string text;
    bool parses;
  };
  // The limits are tested in pairs, the last accepted size and the one just above it, using the
  // parser's own constants so that the cases follow a changed limit. The text with a NUL byte is
  // given its length, 16, because a string built from a plain literal would end at that byte.
  const std::vector<Case> cases = {
      {"unsorted", "(VAR x y)\n(RULES f(x, g(y, a1)) -> h(b1, k(c, d1)))\n", true},
      {"white space first and an empty RULES block", " \n\t(RULES)", true},
      {"every optional block", "(VAR x)(SIG (f 1) (a 0) (f 1))(RULES f(x) -> a)(COMMENT a (b (c)) d)", true},
      {"an empty argument list, white space before it", "(RULES f ( ) -> a f() -> g (a))", true},
      {"names with arrows, digits and punctuation", "(RULES ->x -> a->b 0 -> 12 -. -> >-)", true},
      {"non-ASCII white space and names", "(RULES\xc2\xa0\xce\xb1\xe3\x80\x80->\xe2\x80\x83\xce\xb2)", true},
      {"next line and zero-width space are name characters", "(RULES a\u0085b -> c\u200b)", true},
      {"a NUL byte in a name", std::string("(RULES a\0b -> c)", 16), true},
      {"a variable takes no arguments", "(VAR x)(RULES x(a) -> b)", false},
      {"an arrow run begins no term", "(RULES -> a)", false},
      {"a name runs into the arrow", "(RULES a->b)", false},
      {"an argument list with a leading comma", "(RULES f(,a) -> a)", false},
      {"an argument list with a trailing comma", "(RULES f(a,) -> a)", false},
      {"a second arrow", "(RULES a -> b -> c)", false},
      {"text after the records", "(RULES a -> b) x", false},
      {"a malformed VAR block counts as absent", "(VAR x (RULES a -> b)", false},
      {"a malformed SIG block counts as absent", "(VAR x)(SIG (f 1)(RULES f(x) -> x)", false},
      {"SIG arities are read modulo 2^64", "(SIG (f 18446744073709551615))(RULES f -> f)", true},
      {"an arity beyond the bound stops the grammar", "(SIG (f 99999999999999999999))(RULES f -> f)", false},
      {"an unclosed comment after the rules", "(RULES a -> b)(COMMENT (x)", false},
      {"a comment that ends the text inside a group", "(RULES a -> b)(COMMENT (x", false},
      {"sorted", "(SIG (f s t -> s) (a -> t))(RULES f(x, a) -> y)(COMMENT sorted)", true},
      {"sorted: names not declared are variables", "(SIG (f s -> s))(RULES f(x) -> x g -> x)", true},
      {"sorted: no backtracking into the comment", "(SIG (a -> s))(RULES a -> a)(VAR x)", false},
      {"an empty SIG block: unsorted after the sorted layout fails", "(SIG)(RULES f(x) -> a)", true},
      {"an empty SIG block: sorted when the rules parse either way", "(SIG)(RULES x -> y)", true},
      {"a sort profile without its arrow", "(SIG (f s s))(RULES f -> f)", false},
      {"commutation", "(PROBLEM COMMUTATION)(COMMENT two)(VAR x)(RULES f(x) -> a)(RULES a -> b)", true},
      {"commutation keywords without white space", "(PROBLEMCOMMUTATION)(RULES a -> b)(RULES b -> a)", true},
      {"commutation: one system", "(PROBLEM COMMUTATION)(RULES a -> b)", false},
      {"commutation: three systems", "(PROBLEM COMMUTATION)(RULES a -> b)(RULES b -> a)(RULES c -> d)", false},
      {"commutation: a malformed keyword", "(PROBLEM COMMUTATIVE)(RULES a -> b)(RULES b -> a)", false},
      {"the deepest terms", "(RULES " + nested(pr::kMaxTermDepth) + " -> a)", true},
      {"terms beyond the deepest stop the grammar", "(RULES " + nested(pr::kMaxTermDepth + 1) + " -> a)", false},
      {"the widest argument lists", "(RULES " + wide(pr::kMaxArity) + " -> a)", true},
      {"wider argument lists stop the grammar", "(RULES " + wide(pr::kMaxArity + 1) + " -> a)", false},
      {"an undecodable byte in a comment", "(RULES a -> b)(COMMENT \xff)", false},
      {"an undecodable byte the grammar fails before", "x\xff", false},
      {"a character cut off by the end", "(RULES a -> b\xce", false},
      {"an overlong form", "(RULES a -> \xc0\x80)", false},
      {"nothing", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // agree() is also content when both readings refuse a text, so the expected outcome is pinned
    // here on its own. Without this check a grammar that began to reject a valid construct could
    // go unnoticed.
    EXPECT_EQ(byGrammar(c.text).kind == GrammarOutcome::Parsed, c.parses);
    EXPECT_TRUE(agree(c.text));
  }
}

// Random problem files, mostly well formed, and mutations of them at the
// byte level (which also cut characters apart).
class RandomFiles {
 public:
  // The generator's number sequence is fixed by the seed, so a rerun of the same build draws the
  // same texts and a failure can be repeated.
  explicit RandomFiles(unsigned seed) : rng_(seed) {}

  std::string next() {
    std::string t = space();
    // Out of four draws, one picks a commutation file, one a sorted file and two an unsorted file.
    switch (pick(4)) {
      case 0: t += commutation(); break;
      case 1: t += sorted(); break;
      default: t += unsorted(); break;
    }
    t += space();
    // pick(4) - 1 ranges from -1 to 2, so half of the files stay as generated, a quarter get one
    // mutation and a quarter get two.
    for (int m = pick(4) - 1; m > 0; --m) mutate(t);
    return t;
  }

 private:
  // Yields 0 to n - 1. n must be positive, since zero would be a division by zero.
  int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  template <class T>
  const T& oneOf(const std::vector<T>& xs) {
    // The reference points into xs. Callers pass a braced list, whose vector dies at the end of
    // the full expression, so they must copy the string within it, as the functions below do by
    // returning or appending it.
    return xs[static_cast<std::size_t>(pick(static_cast<int>(xs.size())))];
  }
  // Repeated entries raise the odds of no space and of a single blank. With no space, neighbouring
  // tokens run together, which tests where names and keywords end.
  std::string space() { return oneOf<std::string>({"", "", " ", " ", "\n", "\t ", "\xc2\xa0", "\r\n"}); }
  // The names overlap with the variables in vars() and the sorts in sorted(), so one name can play
  // several roles. "->x" is a name that starts like an arrow.
  std::string name() { return oneOf<std::string>({"x", "y", "z", "f", "g", "a", "b", "s", "\xce\xb1", "->x", "2"}); }

  // depth falls by one per level, which ends the recursion. An argument list has zero to three
  // terms, so "f()" occurs as well.
  std::string term(int depth) {
    std::string t = name() + space();
    if (depth == 0 || pick(3) == 0) return t;
    t += "(" + space();
    for (int i = 0, n = pick(4); i < n; ++i) t += (i > 0 ? "," + space() : "") + term(depth - 1);
    return t + ")" + space();
  }
  std::string rules() {
    std::string t = "(RULES" + space();
    for (int i = 0, n = pick(4); i < n; ++i) t += term(3) + "->" + space() + term(3);
    return t + ")" + space();
  }
  std::string comment() {
    if (pick(2)) return "";
    // The last choice lacks its closing parenthesis, so some files are malformed even before
    // mutation.
    return oneOf<std::string>({"(COMMENT a (b) c)", "(COMMENT)", "(COMMENT ((x) y) \xce\xb2)", "(COMMENT (x)"}) +
           space();
  }
  std::string vars() {
    if (pick(3) == 0) return "";
    std::string t = "(VAR" + space();
    // "f" can be declared a variable here while term() still gives it arguments, which the grammar
    // rejects.
    for (int i = 0, n = pick(4); i < n; ++i) t += oneOf<std::string>({"x", "y", "z", "f"}) + space();
    return t + ")" + space();
  }
  std::string arities() {
    if (pick(2)) return "";
    std::string t = "(SIG" + space();
    for (int i = 0, n = pick(4); i < n; ++i)
      t += "(" + name() + " " + std::to_string(pick(3)) + space() + ")" + space();
    return t + ")" + space();
  }
  std::string unsorted() { return vars() + arities() + rules() + comment(); }
  std::string sorted() {
    std::string t = "(SIG" + space();
    for (int i = 0, n = pick(4); i < n; ++i) {
      t += "(" + name() + " ";
      for (int k = pick(3); k > 0; --k) t += oneOf<std::string>({"s", "t"}) + " ";
      t += "-> s)" + space();
    }
    return t + ")" + space() + rules() + comment();
  }
  std::string commutation() {
    return "(PROBLEM" + space() + "COMMUTATION" + space() + ")" + space() + comment() + unsorted() + unsorted();
  }
  void mutate(std::string& t) {
    // An empty text must not reach pick(), which would divide by zero. Position 0 is still valid
    // for the insertions below.
    const std::size_t at = t.empty() ? 0 : static_cast<std::size_t>(pick(static_cast<int>(t.size())));
    switch (pick(3)) {
      case 0:
        if (!t.empty()) t.erase(at, 1);
        break;
      case 1: t.insert(at, oneOf<std::string>({"(", ")", ",", " ", "->", "x", "\xff", "(VAR", "(RULES", "-"})); break;
      // Repeats up to seven bytes in place. substr returns a copy, so inserting into the same
      // string is sound, and a count past the end is cut short.
      default: t.insert(at, t.substr(at, static_cast<std::size_t>(pick(8)))); break;
    }
  }

  std::mt19937 rng_;
};

TEST(DirectReading, AgreesWithTheGrammarOnRandomFiles) {
  RandomFiles files(27);
  int parsed = 0, other = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::string text = files.next();
    // Stops at the first disagreement, because a systematic difference would otherwise be reported
    // thousands of times.
    ASSERT_TRUE(agree(text));
    (byGrammar(text).kind == GrammarOutcome::Parsed ? parsed : other) += 1;
  }
  // Both kinds of texts are well represented.
  EXPECT_GT(parsed, 4000);
  // Each count must exceed a fifth of the 20000 texts. A generator that drifted to nearly all
  // valid or all invalid files would leave one half of agree() barely tested.
  EXPECT_GT(other, 4000);
}

TEST(DirectReading, AFileReadInPiecesYieldsTheRecordsOfTheWholeText) {
  const std::vector<std::string> texts = {
      "(VAR x)(RULES f(x) -> \xce\xb1 \xce\xb1\xe3\x80\x80->\xf0\x9f\x98\x80)(COMMENT (x) y)",
      "(PROBLEM COMMUTATION)(RULES a -> b)(RULES b -> a)", "(SIG (f s -> s))(RULES f(x) -> x)",
      "(RULES a -> b)(COMMENT (x",  // left to the grammar, however it arrives
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // One byte per write: every character and every token is cut apart.
    std::thread writer([&] {
      // A failed write ends the loop early, but the write end is closed in either case, because
      // the reader sees the end of the file only then.
      for (char c : text)
        if (::write(fds[1], &c, 1) != 1) break;
      ::close(fds[1]);
    });
    // Reading happens on this thread while the writer is still running, so the reader meets the
    // text in pieces rather than as one finished buffer.
    pr::TextBytes bytes(fds[0], 0);
    const auto piecewise = pr::readDirect(bytes);
    // The join has to come before the ASSERT below: a failed ASSERT returns from the test, and
    // destroying a thread that is still joinable ends the program.
    writer.join();
    const auto whole = directly(text);
    // For the text with the unclosed comment both results must be empty, so there is nothing
    // further to compare.
    ASSERT_EQ(piecewise.has_value(), whole.has_value());
    if (whole) {
      EXPECT_EQ(pr::unpack(*piecewise), *whole);
    }
  }
}

}  // namespace
