// The tarngen program run as a subprocess: standard output, standard error
// and exit status of whole runs, compared exactly.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "MemoryBudget.hpp"
#include "Problem/PipeWriter.hpp"
#include "Support/RandomFormulas.hpp"
#include "app/ExpectedTexts.hpp"
#include "app/RunProgram.hpp"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tarn::app::testing::ChildSetup;
using tarn::app::testing::dataDir;
using tarn::app::testing::Outcome;
using tarn::app::testing::runTarngen;
using tarn::app::testing::Streams;

std::string joinArgs(const std::vector<std::string>& args) {
  std::string s;
  for (const auto& a : args) s += (s.empty() ? "'" : " '") + a + "'";
  return s;
}

void expectRun(const std::vector<std::string>& args, const std::string& out, const std::string& err, int status) {
  const Outcome r = runTarngen(args);
  SCOPED_TRACE("tarngen " + joinArgs(args));
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.out, out);
  EXPECT_EQ(r.err, err);
  EXPECT_EQ(r.status, status);
}

using tarn::app::testing::kUsage;

// The first line of a formula that does not parse; its reason follows.
const std::string kNotParsed = "Error: formula could not be parsed\n";
// What the parser expects where an atom starts, after white space.
const std::string kAtomExpected =
    "expecting white space, \"~\", \"¬\", \"(\", \"CR\", \"WCR\", \"WN\", \"NFP\", \"SN\", \"NF\", \"SCR\", \"UNR\", "
    "\"UN\", \"INF\", \"Inf\", \"FIN\", \"Fin\", \"GUNC\", \"GCR\", \"GNFP\", \"GUNR\", \"GUN\", \"GWCR\", \"GSCR\", "
    "\"GCOM\", \"GCom\", \"GLCOM\", \"GLCom\", \"GNE\", \"GCE\", \"UNC\", \"COM\", \"Com\", \"NE\", \"CE\", "
    "\"LCOM\", \"LCom\", \"forall\", \"∀\", \"exists\", \"∃\", \"[\", \"{+\" or letter\n";

// What an option-parser error and a missing formula write: the message (with
// its own line break), an empty line, the usage text and an empty line.
std::string commandLineError(const std::string& message) { return "Error: " + message + "\n" + kUsage + "\n"; }

const std::string kNoResult = "\nNo TRS found within maximum depth.\n\n";

// ------------------------------------------------------------------ command line

struct CommandLineCase {
  std::vector<std::string> args;
  std::string err;
  int status;
};

TEST(ProgramCommandLine, ErrorsHelpAndOptionValues) {
  const std::vector<CommandLineCase> cases = {
      {{"-h"}, kUsage + "\n", 0},
      {{"--help", "CR"}, kUsage + "\n", 0},
      // The parser's errors win over a help option: no action runs.
      {{"-x", "-h"}, commandLineError("unrecognized option `-x'\n"), 1},
      // A missing value is reported before an unrecognised option.
      {{"-x", "--num"}, commandLineError("option `--num' requires an argument NUM\n"), 1},
      {{"CR", "-x", "-n"}, commandLineError("option `-n' requires an argument NUM\n"), 1},
      {{"--lv=", "CR"}, commandLineError("option `--lv' doesn't allow an argument\n"), 1},
      {{"--max", "3", "CR"},
       commandLineError("option `--max' is ambiguous; could be one of:\n"
                        "  -A NUM  --maxArity=NUM     maximal arity in generated signature, default: 3\n"
                        "  -D NUM  --maxDepth=NUM     maximum depth, default: 3\n"
                        "  -R NUM  --maxNumRules=NUM  maximum number of rules, default: 3\n"),
       1},
      {{}, commandLineError("expected a formula\n"), 1},
      {{"-l", "--verbose", "-D", "0"}, commandLineError("expected a formula\n"), 1},
      // Everything after -- is an operand, so no formula is missing here, but
      // "-h" does not parse as one.
      {{"--", "-h"}, kNotParsed + "\"<formula>\" (line 1, column 1):\nunexpected \"-\"\n" + kAtomExpected, 1},
      // The actions run before the operands are looked at.
      {{"-v", "x"}, "tarngen: user error (\"vars (-v)\" (line 1, column 1):\nunexpected \"x\"\nexpecting digit)\n", 1},
      {{"-n", "3x", "CR"},
       "tarngen: user error (\"num (-n)\" (line 1, column 2):\nunexpected 'x'\n"
       "expecting digit, white space or end of input)\n",
       1},
      {{"-S", "f 2,g 1", "CR"},
       "tarngen: user error (\"signature\" (line 1, column 4):\nunexpected ','\nexpecting end of input)\n",
       1},
      {{"-v", "x", "-h"},
       "tarngen: user error (\"vars (-v)\" (line 1, column 1):\nunexpected \"x\"\nexpecting digit)\n",
       1},
      {{"-h", "-v", "x"}, kUsage + "\n", 0},
      {{"-j", "0", "CR"}, "tarngen: user error (the number of jobs (0) must be positive)\n", 1},
      {{"-j", "-2", "CR"}, "tarngen: user error (the number of jobs (-2) must be positive)\n", 1},
      {{"-j", "x", "CR"}, "tarngen: jobs (-j): no parse\n", 1},
      {{"-j", "", "CR"}, "tarngen: jobs (-j): no parse\n", 1},
      {{"-j", "0", "-h"}, "tarngen: user error (the number of jobs (0) must be positive)\n", 1},
      {{"-h", "-j", "0"}, kUsage + "\n", 0},
      // No system to synthesise is no search.
      {{"-n", "0", "CR"}, "tarngen: user error (num (-n): the number of systems (0) must be positive)\n", 1},
      {{"-n", "000", "-S", "a 0", "CR", "fixed.trs"},
       "tarngen: user error (num (-n): the number of systems (0) must be positive)\n",
       1},
      {{"-n", "0", "-h"}, "tarngen: user error (num (-n): the number of systems (0) must be positive)\n", 1},
      {{"-h", "-n", "0"}, kUsage + "\n", 0},
      // Numbers beyond the signed 64-bit range are refused, not wrapped.
      {{"-n", "99999999999999999999", "CR"},
       "tarngen: user error (num (-n): the number 99999999999999999999 is too large (at most "
       "9223372036854775807))\n",
       1},
      {{"-D", "9223372036854775808", "CR"},
       "tarngen: user error (maxDepth (-D): the number 9223372036854775808 is too large (at most "
       "9223372036854775807))\n",
       1},
      {{"-a", "2 18446744073709551616", "CR"},
       "tarngen: user error (arity (-a): the number 18446744073709551616 is too large (at most "
       "9223372036854775807))\n",
       1},
      // Arities beyond those of problem files' SIG blocks.
      {{"-S", "a 0 f 65536", "CR"},
       "tarngen: user error (signature: arity 65536 of symbol f exceeds the supported maximum of 65535)\n",
       1},
      {{"-S", "a 0 f 1000", "-S", "f 1000000", "CR"},
       "tarngen: user error (signature: arity 1000000 of symbol f exceeds the supported maximum of 65535)\n",
       1},
      {{"-a", "0 " + std::string("1000000"), "CR"},
       "tarngen: user error (arity (-a): arity 1000000 of symbol c1 exceeds the supported maximum of 65535)\n",
       1},
      {{"-a", "0 9223372036854775807 3", "-h"},
       "tarngen: user error (arity (-a): arity 9223372036854775807 of symbol c1 exceeds the supported maximum of "
       "65535)\n",
       1},
      // More systems than a run can hold stop the run instead of exhausting memory.
      {{"-n", "9223372036854775807", "CR"},
       "tarngen: user error (num (-n): 9223372036854775807 systems and 0 problem files are more than the 1048576 "
       "systems a run can hold)\n",
       1},
      {{"-n", "9223372036854775807", "CR", "missing.trs"},
       "tarngen: user error (num (-n): 9223372036854775807 systems and 1 problem files are more than the 1048576 "
       "systems a run can hold)\n",
       1},
      // A formula that does not parse is a failure; a problem file that
      // cannot be read goes unreported.
      {{"CR &", "missing.trs"},
       kNotParsed + "\"<formula>\" (line 1, column 5):\nunexpected end of input\n" + kAtomExpected,
       1},
      {{"-S", "a 0", "forall x (x = )"},
       kNotParsed + "\"<formula>\" (line 1, column 15):\nunexpected \")\"\nexpecting space or letter\n",
       1},
  };
  for (const auto& c : cases) expectRun(c.args, "", c.err, c.status);
}

// A formula that does not parse: the fixed first line, then where and why,
// with the characters that the formula language spells as themselves.
TEST(ProgramCommandLine, AFormulaThatDoesNotParseSaysWhereAndWhy) {
  const std::string operators = "\"&\", \"∧\", \"|\", \"∨\", \"=>\", \"⇒\", \"<=>\", \"⇔\"";
  std::vector<CommandLineCase> cases = {
      {{"-S", "a 0", "WCR & ~Cr"},
       kNotParsed + "\"<formula>\" (line 1, column 8):\nunexpected variable `Cr': closed formula expected\n",
       1},
      {{"-S", "a 0", "forall x (x -> x"},
       kNotParsed +
           "\"<formula>\" (line 1, column 17):\nunexpected end of input\nexpecting letter or digit, white "
           "space, " +
           operators + " or \")\"\n",
       1},
      {{"-S", "a 0", "CR && WCR"},
       kNotParsed + "\"<formula>\" (line 1, column 5):\nunexpected \"&\"\n" + kAtomExpected,
       1},
      // The operands swapped: the file name is read as the formula, and the
      // formula as a file that is not opened.
      {{"fixed.trs", "CR"},
       kNotParsed + "\"<formula>\" (line 1, column 1):\nunexpected variable `fixed': closed formula expected\n",
       1},
      {{"-S", "a 0", "CR\n&∧ CR"},
       kNotParsed + "\"<formula>\" (line 2, column 2):\nunexpected \"∧\"\n" + kAtomExpected,
       1},
      // Control characters and the characters that would hide or reorder the
      // line keep their escapes.
      {{"-S", "a 0", "CR \x01"},
       kNotParsed + "\"<formula>\" (line 1, column 4):\nunexpected '\\SOH'\nexpecting space, " + operators +
           " or end of input\n",
       1},
      {{"-S", "a 0", "CR \u0085"},
       kNotParsed + "\"<formula>\" (line 1, column 4):\nunexpected '\\133'\nexpecting space, " + operators +
           " or end of input\n",
       1},
      {{"-S", "a 0", "CR \u202e"},
       kNotParsed + "\"<formula>\" (line 1, column 4):\nunexpected '\\8238'\nexpecting space, " + operators +
           " or end of input\n",
       1},
      {{"-S", "a 0", "\u3164"},
       kNotParsed + "\"<formula>\" (line 1, column 1):\nunexpected variable `\\12644': closed formula expected\n",
       1},
      // Visible characters show as themselves.
      {{"-S", "a 0", "CR \u00e9"},
       kNotParsed + "\"<formula>\" (line 1, column 4):\nunexpected '\u00e9'\nexpecting space, " + operators +
           " or end of input\n",
       1},
  };
  // Characters that show nothing: a tag, a variation selector, the combining
  // grapheme joiner, the Hangul filler, a musical format control, the
  // language tag, private use, unassigned in 12.1, the line separator.
  const std::vector<std::pair<std::string, std::string>> invisible = {
      {"\U000E0041", "917569"}, {"\ufe0f", "65039"},      {"\u034f", "847"},
      {"\u3164", "12644"},      {"\U0001D173", "119155"}, {"\U000E0001", "917505"},
      {"\ue000", "57344"},      {"\U0001FA96", "129686"}, {"\u2028", "8232"},
  };
  for (const auto& [character, code] : invisible) {
    cases.push_back({{"-S", "a 0", "CR " + character},
                     kNotParsed + "\"<formula>\" (line 1, column 4):\nunexpected '\\" + code + "'\nexpecting space, " +
                         operators + " or end of input\n",
                     1});
  }
  for (const auto& c : cases) expectRun(c.args, "", c.err, c.status);
}

// ------------------------------------------------------------------ property block

TEST(ProgramPropertyBlock, FlatAndBroken) {
  // -r 1 -R 0 leaves no candidate, so each run ends after one sweep.
  std::vector<std::pair<std::string, std::string>> cases;
  for (const auto& [text, block] : tarn::app::testing::propertyBlockExamples()) cases.emplace_back(text, block + "\n");
  cases.insert(cases.end(),
               {
                   // A trailing line feed: one blank at the end of the flat Property line.
                   {"forall x (x = x)\n", "Property: forall x (x = x) \n\nInternal representation: ∀(0 = 0)\n"},
               });
  for (const auto& [formula, block] : cases)
    expectRun({"-r", "1", "-R", "0", "-S", "a 0", "-D", "0", formula}, block + kNoResult, "", 0);
}

// ------------------------------------------------------------------ search runs

const std::string kCrBlock =
    "Property: CR\n\nInternal representation: Σ+[1](∀(∀((¬ 0 (<- o ->*) 1 ∨ 0 (->* o *<-) 1))))\n";
const std::string kNotCrBlock =
    "Property: ~CR\n\nInternal representation: ¬ Σ+[1](∀(∀((¬ 0 (<- o ->*) 1 ∨ 0 (->* o *<-) 1))))\n";

TEST(ProgramSearch, EmptySystemAndExhaustedSearch) {
  expectRun({"-S", "a 0", "-D", "0", "CR"}, kCrBlock + "\nSuccessfully found TRSs:\n    \n\nUsed Signature: (a, 0)\n",
            "", 0);
  // No rule count in range: no system at all, and the run ends at once.
  expectRun({"-r", "2", "-R", "1", "-S", "a 0", "-D", "0", "CR"}, kCrBlock + kNoResult, "", 0);
  // Two constants that may be exchanged: the test for an earlier renaming
  // meets the empty system first, then the systems of one rule.
  expectRun({"-S", "a 0 b 0", "-R", "1", "-D", "0", "~CR"}, kNotCrBlock + kNoResult, "", 0);
}

TEST(ProgramSearch, HistoryLines) {
  // Two depths without success; depth 1 has no new term, so no candidate.
  expectRun({"--verbose", "-S", "a 0", "-D", "1", "-R", "1", "~CR"},
            kNotCrBlock +
                "trss: [[[]], [[a -> a]]]\n\nUsed Signature: [(\"a\",0)]\n"
                "trss: []\n\nUsed Signature: [(\"a\",0)]\n" +
                kNoResult,
            "", 0);
  // Success at depth 1: the whole candidate list of that depth, then the result.
  expectRun({"--history", "-S", "a 0 f 1", "-D", "1", "-R", "1", "SN & exists x (~NF(x))"},
            "Property: SN & exists x (~NF(x))\n\n"
            "Internal representation: ((∀(¬ 0 ->+ 0) ∧ ∀(¬ 0 ∈ Inf(->*))) ∧ ∃(¬ 0 ∈ NF[0]))\n"
            "trss: [[[]], [[a -> a]]]\n\nUsed Signature: [(\"a\",0),(\"f\",1)]\n"
            "trs: [ [[f(a) -> f(a)]]\n"
            ", [[f(a) -> a]]\n"
            ", [[f(x0) -> f(a)]]\n"
            ", [[f(x0) -> a]]\n"
            ", [[a -> f(a)]] ]\n"
            "\nSuccessfully found TRSs:\n    f(a) -> a\n\nUsed Signature: (a, 0) (f, 1)\n",
            "", 0);
}

TEST(ProgramSearch, ZeroSigStepStopsWhenTheSignatureGrows) {
  // The first sweep over s0 alone runs to its end; growing the signature
  // needs the arity of s1.
  expectRun({"-s", "0", "-D", "0", "~CR"}, kNotCrBlock, "tarngen: divide by zero\n", 1);
  expectRun({"--verbose", "-s", "0", "-D", "0", "~CR"},
            kNotCrBlock + "trss: [[[]], [[s0 -> s0]]]\n\nUsed Signature: [(\"s0\",0)]\n", "tarngen: divide by zero\n",
            1);
  // With a signature option the signature never grows.
  expectRun({"-s", "0", "-S", "a 0", "-D", "0", "~CR"}, kNotCrBlock + kNoResult, "", 0);
}

TEST(ProgramSearch, MinimumRaisesTheMaximumButNotTheOtherWayRound) {
  // -R 0 -r 1 leaves one or two rules allowed; -r 1 -R 0 leaves none.
  expectRun({"--verbose", "-S", "a 0", "-D", "0", "-R", "0", "-r", "1", "CR"},
            kCrBlock + "trs: [[[a -> a]]]\n\nSuccessfully found TRSs:\n    a -> a\n\nUsed Signature: (a, 0)\n", "", 0);
  expectRun({"--verbose", "-S", "a 0", "-D", "0", "-r", "1", "-R", "0", "CR"},
            kCrBlock + "trss: []\n\nUsed Signature: [(\"a\",0)]\n" + kNoResult, "", 0);
}

TEST(ProgramSearch, SignatureSources) {
  // Without a signature option the signature grows by s1, s2, ...; with
  // step 1 and arity bound 0 every generated symbol is a constant.
  expectRun({"-s", "1", "-A", "0", "-D", "0", "~CR"},
            kNotCrBlock +
                "\nSuccessfully found TRSs:\n    s0 -> s1\n    s0 -> s2\n\n"
                "Used Signature: (s0, 0) (s1, 0) (s2, 0)\n",
            "", 0);
  expectRun({"-a", "0 0 0", "-D", "0", "~CR"},
            kNotCrBlock +
                "\nSuccessfully found TRSs:\n    c0 -> c1\n    c0 -> c2\n\n"
                "Used Signature: (c0, 0) (c1, 0) (c2, 0)\n",
            "", 0);
  // A problem file without symbols: the first sweep has no ground term at
  // all, and the next one adds s1 (not s0).
  expectRun({"--verbose", "-D", "0", "exists x (x = x)", "no-symbols.trs"},
            "Property: exists x (x = x)\n\nInternal representation: ∃(0 = 0)\n"
            "trss: [[[]]]\n\nUsed Signature: []\n"
            "trs: [[[]], [[s1 -> s1]]]\n"
            "\nSuccessfully found TRSs:\n    \n\nUsed Signature: (s1, 0)\n",
            "", 0);
}

TEST(ProgramSearch, WithoutCandidatesTheRunEndsAfterOneSweep) {
  // Rule bounds that leave no system leave none over any signature either,
  // so a run without a signature option ends too, after the history lines
  // of its first sweep.
  const std::string s0 = "trss: []\n\nUsed Signature: [(\"s0\",0)]\n";
  const std::string ab = "trss: []\n\nUsed Signature: [(\"a\",0),(\"b\",0)]\n";
  const std::string fixedCr =
      "Property: CR\n\nInternal representation:\n"
      "    Σ+[1](∀(∀((¬ 0 ([0,1]<- o ->*[0,1]) 1 ∨ 0 (->*[0,1] o [0,1]*<-) 1))))\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{"-r", "5", "-R", "1", "-D", "0", "CR"}, kCrBlock + kNoResult},
      {{"-r", "1", "-R", "0", "-D", "2", "CR"}, kCrBlock + kNoResult},
      {{"--history", "-r", "1", "-R", "0", "-D", "0", "CR"}, kCrBlock + s0 + kNoResult},
      {{"--history", "-r", "1", "-R", "0", "-D", "2", "CR"}, kCrBlock + s0 + s0 + s0 + kNoResult},
      {{"--history", "-r", "1", "-R", "0", "-D", "1", "-S", "a 0 b 0", "CR"}, kCrBlock + ab + ab + kNoResult},
      // The files' symbols start the signature.
      {{"--history", "-r", "1", "-R", "0", "-D", "0", "CR", "fixed.trs"},
       fixedCr + "trss: []\n\nUsed Signature: [(\"a\",0),(\"b\",0),(\"c\",0)]\n" + kNoResult},
      {{"-r", "4", "-R", "3", "-D", "1", "-j", "8", "~CR"}, kNotCrBlock + kNoResult},
  };
  for (const auto& c : cases) expectRun(c.args, c.out, "", 0);
}

const std::string kTrsIndexLocation =
    "\nCallStack (from HasCallStack):\n"
    "  error, called at src/Formula/Automata:74:39 in tarnlib-1.1-inplace:Formula.Automata\n";

TEST(ProgramSearch, SystemNumberOutsideTheSystems) {
  // Also when a worker thread meets the failure first.
  for (const char* jobs : {"1", "8"})
    expectRun({"-j", jobs, "-S", "a 0 b 0", "-D", "0", "[5]CR"},
              "Property: [5]CR\n\n"
              "Internal representation: [5](Σ+[1](∀(∀((¬ 0 (<- o ->*) 1 ∨ 0 (->* o *<-) 1)))))\n",
              "tarngen: TRS index 5 out of bounds (0..<1)" + kTrsIndexLocation, 1);
  // A commutation file adds two systems but one system number.
  expectRun({"-S", "a 0", "-D", "0", "[3]CR", "commutation.trs"},
            "Property: [3]CR\n\n"
            "Internal representation: [3](Σ+[1](∀(∀((¬ 0 (<- o ->*) 1 ∨ 0 (->* o *<-) 1)))))\n",
            "tarngen: TRS index 3 out of bounds (0..<3)" + kTrsIndexLocation, 1);
}

// Every worker meets the stop at its first candidate, the decision unmade:
// each of them stops the same way, and the run ends with the stop every
// time, however the threads meet it.
TEST(ProgramSearch, ASystemBeyondTheLastStopsEveryRunWhicheverThreadsMeetIt) {
  const std::vector<std::string> args = {"-a", "0", "-R", "2", "-D", "0", "-n", "2", "-v", "1", "-j", "8", "[5] CR"};
  for (int run = 0; run < 12; ++run) {
    SCOPED_TRACE(run);
    expectRun(args,
              "Property: [5] CR\n\n"
              "Internal representation: [5](Σ+[1](∀(∀((¬ 0 (<- o ->*) 1 ∨ 0 (->* o *<-) 1)))))\n",
              "tarngen: TRS index 5 out of bounds (0..<2)" + kTrsIndexLocation, 1);
  }
}

// A reference beyond the last system stops the first decision, whichever
// operand settles the formula first, naming the reference that a compilation
// of the whole formula meets first.
TEST(ProgramSearch, ASystemNumberBeyondTheLastStopsWhateverTheOrderOfTheOperands) {
  const std::string cr = "Σ+[1](∀(∀((¬ 0 (<- o ->*) 1 ∨ 0 (->* o *<-) 1))))";
  struct Case {
    std::string formula;
    std::string shown;  // the internal representation's lines
    int index;
  };
  const std::vector<Case> cases = {
      {"CR | [1] CR", "\n    (" + cr + "\n    ∨ [1](" + cr + "))", 1},
      {"CR | COM([0],[1])", "\n    (" + cr + "\n    ∨ Σ+[1](∀(∀((¬ 0 ((->*[1])⁻ o ->*) 1 ∨ 0 (->* o (->*[1])⁻) 1)))))",
       1},
      {"exists x (x = x) | [1] CR", "\n    (∃(0 = 0) ∨ [1](" + cr + "))", 1},
      {"CR | exists x ([1] (x -> x))", "\n    (" + cr + " ∨ ∃([1](0 -> 0)))", 1},
      {"~CR & [1] CR", "\n    (¬ " + cr + "\n    ∧ [1](" + cr + "))", 1},
      {"[1] CR | CR", "\n    ([1](" + cr + ")\n    ∨ " + cr + ")", 1},
      {"LCom([3],[2,1])", "\n    Σ+[1](∀(∀((¬ 0 ((->[1,2])⁻ o ->[3]) 1 ∨ 0 (->*[3] o (->*[1,2])⁻) 1))))", 2},
  };
  for (const auto& tc : cases)
    for (const char* jobs : {"1", "4"})
      expectRun({"-j", jobs, "-S", "a 0", "-R", "0", "-D", "0", tc.formula},
                "Property: " + tc.formula + "\n\nInternal representation:" + tc.shown + "\n",
                "tarngen: TRS index " + std::to_string(tc.index) + " out of bounds (0..<1)" + kTrsIndexLocation, 1);
  // Without a signature option the search would grow its signature for ever.
  const std::string formula = "COM([0],[1]) & ~ [1] WCR & (GUNC => GCOM([2],[1,1,0]))";
  expectRun({"-s", "2", "-R", "2", "-D", "0", formula, "p-to-p.trs"},
            "Property: " + formula +
                "\n\nInternal representation:\n"
                "    (Σ+[1](∀(∀((¬ 0 ((->*[1])⁻ o ->*) 1 ∨ 0 (->* o (->*[1])⁻) 1))))\n"
                "    ∧ ¬ [1](Σ+[1](∀(∀((¬ 0 ((->)⁻ o ->) 1 ∨ 0 (->* o (->*)⁻) 1)))))\n"
                "    ∧ (¬ ∀(∀((¬ (0 (NF[0,1] × NF[0,1]) 1 ∧ ¬ 0 = 1) ∨ ¬ 0 <->*[0,1] 1)))\n"
                "    ∨ ∀(∀((¬ 0 ((->*[0,1])⁻ o ->*[2]) 1 ∨ 0 (->*[2] o (->*[0,1])⁻) 1)))))\n",
            "tarngen: TRS index 2 out of bounds (0..<2)" + kTrsIndexLocation, 1);
}

TEST(ProgramSearch, StandardOutputIsFlushedBeforeAFatalStop) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--verbose", "-s", "0", "-D", "0", "~CR"},
       kNotCrBlock + "trss: [[[]], [[s0 -> s0]]]\n\nUsed Signature: [(\"s0\",0)]\ntarngen: divide by zero\n"},
      {{"-S", "a 0", "-D", "0", "CR", "missing.trs"},
       "Property: CR\n\nInternal representation:\n"
       "    Σ+[1](∀(∀((¬ 0 ([0,1]<- o ->*[0,1]) 1 ∨ 0 (->*[0,1] o [0,1]*<-) 1))))\n"
       "tarngen: missing.trs: openFile: does not exist (No such file or directory)\n"},
  };
  for (const auto& [args, merged] : cases) {
    SCOPED_TRACE("tarngen " + joinArgs(args));
    const Outcome r = runTarngen(args, std::chrono::seconds(30), Streams::Merged);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.out, merged);
    EXPECT_EQ(r.status, 1);
  }
}

// ------------------------------------------------------------------ known results

// Ground rewriting over constants, checked by brute force.
class ConstantSystem {
 public:
  ConstantSystem(const std::vector<std::string>& constants,
                 const std::vector<std::pair<std::string, std::string>>& rules)
      : n_(constants.size()), step_(n_, std::vector<bool>(n_)), reach_(n_, std::vector<bool>(n_)) {
    std::map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < n_; ++i) index[constants[i]] = i;
    for (const auto& [l, r] : rules) {
      EXPECT_TRUE(index.contains(l) && index.contains(r)) << l << " -> " << r;
      if (index.contains(l) && index.contains(r)) step_[index[l]][index[r]] = true;
    }
    for (std::size_t i = 0; i < n_; ++i) {
      reach_[i] = step_[i];
      reach_[i][i] = true;
    }
    for (std::size_t k = 0; k < n_; ++k)
      for (std::size_t i = 0; i < n_; ++i)
        for (std::size_t j = 0; j < n_; ++j)
          if (reach_[i][k] && reach_[k][j]) reach_[i][j] = true;
  }

  bool joinable(std::size_t u, std::size_t v) const {
    for (std::size_t w = 0; w < n_; ++w)
      if (reach_[u][w] && reach_[v][w]) return true;
    return false;
  }
  // Every peak of the given relation is joinable.
  bool peaksJoin(const std::vector<std::vector<bool>>& rel) const {
    for (std::size_t t = 0; t < n_; ++t)
      for (std::size_t u = 0; u < n_; ++u)
        for (std::size_t v = 0; v < n_; ++v)
          if (rel[t][u] && rel[t][v] && !joinable(u, v)) return false;
    return true;
  }
  bool confluent() const { return peaksJoin(reach_); }
  bool locallyConfluent() const { return peaksJoin(step_); }
  // Terminating: no constant reaches itself in one or more steps.
  bool terminating() const {
    for (std::size_t t = 0; t < n_; ++t)
      for (std::size_t u = 0; u < n_; ++u)
        if (step_[t][u] && reach_[u][t]) return false;
    return true;
  }

 private:
  std::size_t n_;
  std::vector<std::vector<bool>> step_;
  std::vector<std::vector<bool>> reach_;
};

// The rules of a one-system results block, each "lhs -> rhs".
std::vector<std::pair<std::string, std::string>> foundRules(const std::string& out) {
  std::vector<std::pair<std::string, std::string>> rules;
  const std::string header = "\nSuccessfully found TRSs:\n";
  const auto at = out.find(header);
  EXPECT_NE(at, std::string::npos) << out;
  if (at == std::string::npos) return rules;
  std::istringstream lines(out.substr(at + header.size()));
  std::string line;
  while (std::getline(lines, line) && !line.empty()) {
    if (line == "    ") continue;  // a system without rules
    const auto arrow = line.find(" -> ");
    EXPECT_TRUE(line.starts_with("    ") && arrow != std::string::npos) << line;
    if (arrow == std::string::npos) continue;
    rules.emplace_back(line.substr(4, arrow - 4), line.substr(arrow + 4));
  }
  return rules;
}

std::vector<std::string> constantsOf(const std::string& signatureOption) {
  std::vector<std::string> names;
  std::istringstream in(signatureOption);
  std::string name;
  std::string arity;
  while (in >> name >> arity) {
    EXPECT_EQ(arity, "0");
    names.push_back(name);
  }
  return names;
}

struct KnownResult {
  std::vector<std::string> options;  // the signature option comes first
  std::string formula;
  std::vector<std::pair<std::string, std::string>> expected;
  bool confluent;
  bool locallyConfluent;
  bool terminating;
};

TEST(ProgramKnownResults, FoundSystemsHaveTheirProperties) {
  const std::vector<KnownResult> cases = {
      {{"-S", "a 0 b 0 c 0", "-D", "0"}, "~CR", {{"a", "b"}, {"a", "c"}}, false, false, true},
      {{"-S", "a 0 b 0 c 0 d 0", "-D", "0", "-R", "4"},
       "WCR & ~CR",
       {{"a", "b"}, {"a", "c"}, {"b", "a"}, {"b", "d"}},
       false,
       true,
       false},
      {{"-S", "a 0 b 0", "-D", "0"}, "CR & ~SN", {{"a", "a"}}, true, true, false},
      {{"-S", "a 0 b 0 c 0", "-D", "0"}, "~SN & ~WCR", {{"a", "a"}, {"a", "b"}, {"a", "c"}}, false, false, false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.options;
    args.push_back(c.formula);
    SCOPED_TRACE("tarngen " + joinArgs(args));
    const Outcome r = runTarngen(args);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    const auto rules = foundRules(r.out);
    EXPECT_EQ(rules, c.expected);
    const ConstantSystem system(constantsOf(c.options[1]), rules);
    EXPECT_EQ(system.confluent(), c.confluent);
    EXPECT_EQ(system.locallyConfluent(), c.locallyConfluent);
    EXPECT_EQ(system.terminating(), c.terminating);
  }
}

TEST(ProgramKnownResults, OutputDoesNotDependOnTheNumberOfJobs) {
  // 1167 candidates are decided up to the first success, far more than the
  // workers are handed ahead of the one being consumed.
  const std::vector<std::string> base = {"-S", "a 0 b 0 c 0 d 0", "-D", "0", "-R", "4", "WCR & ~CR"};
  const std::string expected =
      "Property: WCR & ~CR\n\n"
      "Internal representation:\n"
      "    (Σ+[1](∀(∀((¬ 0 ((->)⁻ o ->) 1 ∨ 0 (->* o (->*)⁻) 1))))\n"
      "    ∧ ¬ Σ+[1](∀(∀((¬ 0 (<- o ->*) 1 ∨ 0 (->* o *<-) 1)))))\n"
      "\nSuccessfully found TRSs:\n"
      "    a -> b\n    a -> c\n    b -> a\n    b -> d\n"
      "\nUsed Signature: (a, 0) (b, 0) (c, 0) (d, 0)\n";
  for (const char* jobs : {"1", "8"}) {
    std::vector<std::string> args = {"-j", jobs};
    args.insert(args.end(), base.begin(), base.end());
    const Outcome r = runTarngen(args);
    SCOPED_TRACE(std::string("-j ") + jobs);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

// ------------------------------------------------------------------ problem files

const std::string kCrOverTwoSystems =
    "Property: CR\n\nInternal representation:\n"
    "    Σ+[1](∀(∀((¬ 0 ([0,1]<- o ->*[0,1]) 1 ∨ 0 (->*[0,1] o [0,1]*<-) 1))))\n";
const std::string kCrOverThreeSystems =
    "Property: CR\n\nInternal representation:\n"
    "    Σ+[1](∀(∀((¬ 0 ([0,1,2]<- o ->*[0,1,2]) 1\n"
    "    ∨ 0 (->*[0,1,2] o [0,1,2]*<-) 1))))\n";
const std::string kParseStop =
    "\nCallStack (from HasCallStack):\n"
    "  error, called at src/Problem/Parse:38:17 in tarnlib-1.1-inplace:Problem.Parse\n";

struct FileCase {
  std::vector<std::string> files;
  std::string err;
};

TEST(ProgramProblemFiles, RejectedFilesStopAfterThePropertyBlock) {
  ASSERT_TRUE(fs::is_regular_file(dataDir() / "fixed.trs")) << dataDir();
  const std::vector<FileCase> oneFile = {
      {{"missing.trs"}, "tarngen: missing.trs: openFile: does not exist (No such file or directory)\n"},
      {{"."}, "tarngen: .: openFile: inappropriate type (is a directory)\n"},
      {{"empty.trs"},
       "tarngen: \"empty.trs\" (line 1, column 1):\nunexpected end of input\nexpecting white space or \"(\"" +
           kParseStop},
      // A broken VAR block counts as absent: the RULES block reports it.
      {{"unclosed-var.trs"},
       "tarngen: \"unclosed-var.trs\" (line 1, column 2):\nunexpected \"V\"\nexpecting white space or \"RULES\"" +
           kParseStop},
      {{"trailing.trs"},
       "tarngen: \"trailing.trs\" (line 1, column 15):\nunexpected 'x'\n"
       "expecting white space, \"(\" or end of input" +
           kParseStop},
      {{"nonlinear.trs"},
       "tarngen: nonlinear.trs: rule f(x,x) -> a is not linear: variable x occurs twice in its left-hand side\n"},
      {{"not-separated.trs"},
       "tarngen: not-separated.trs: rule f(x) -> x is not variable-separated: variable x occurs on both sides\n"},
      {{"undeclared.trs"},
       "tarngen: undeclared.trs: rule f(x) -> b uses symbol b, which its system's signature does not declare\n"},
      {{"wrong-arity.trs"},
       "tarngen: wrong-arity.trs: rule f(a,a) -> a uses symbol f with 2 arguments, but its system's signature "
       "declares arity 1\n"},
      {{"two-arities.trs"}, "tarngen: two-arities.trs: symbol f has two arities, 1 and 2\n"},
      // The second system of a commutation file is checked too.
      {{"commutation-nonlinear.trs"},
       "tarngen: commutation-nonlinear.trs: rule g(x,x) -> a is not linear: variable x occurs twice in its "
       "left-hand side\n"},
  };
  for (const auto& c : oneFile) {
    std::vector<std::string> args = {"-S", "a 0", "-D", "0", "CR"};
    args.insert(args.end(), c.files.begin(), c.files.end());
    expectRun(args, kCrOverTwoSystems, c.err, 1);
  }
  // The first failing file ends the run; later files are not opened.
  expectRun({"-S", "a 0", "-D", "0", "CR", "missing.trs", "nonlinear.trs"}, kCrOverThreeSystems,
            "tarngen: missing.trs: openFile: does not exist (No such file or directory)\n", 1);
  expectRun({"-S", "a 0", "-D", "0", "CR", "nonlinear.trs", "missing.trs"}, kCrOverThreeSystems,
            "tarngen: nonlinear.trs: rule f(x,x) -> a is not linear: variable x occurs twice in its left-hand side\n",
            1);
  // One symbol with two arities in the working signature.
  expectRun({"-S", "a 0 f 2", "-D", "0", "CR", "sorted.trs"}, kCrOverTwoSystems,
            "tarngen: sorted.trs: symbol f has arity 1, but the signature option gives it arity 2\n", 1);
  expectRun({"-D", "0", "CR", "sorted.trs", "binary-f.trs"}, kCrOverThreeSystems,
            "tarngen: binary-f.trs: symbol f has arity 2, but sorted.trs gives it arity 1\n", 1);
}

TEST(ProgramProblemFiles, FixedSystemsTakePartInTheFormula) {
  // System 1 is the file's a -> b; the signature is the file's alone.
  {
    const Outcome r = runTarngen({"-D", "0", "~[0,1]CR", "fixed.trs"});
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.out,
              "Property: ~[0,1]CR\n\nInternal representation:\n"
              "    ¬ [0,1](Σ+[1](∀(∀((¬ 0 ([0,1]<- o ->*[0,1]) 1\n"
              "    ∨ 0 (->*[0,1] o [0,1]*<-) 1)))))\n"
              "\nSuccessfully found TRSs:\n    a -> c\n\nUsed Signature: (a, 0) (b, 0) (c, 0)\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    auto rules = foundRules(r.out);
    rules.emplace_back("a", "b");
    EXPECT_FALSE(ConstantSystem({"a", "b", "c"}, rules).confluent());
  }
  // The same file twice: systems 1 and 2, its symbols once.
  expectRun({"-D", "0", "~[0,2]CR", "fixed.trs", "fixed.trs"},
            "Property: ~[0,2]CR\n\nInternal representation:\n"
            "    ¬ [0,2](Σ+[1](∀(∀((¬ 0 ([0,1]<- o ->*[0,1]) 1\n"
            "    ∨ 0 (->*[0,1] o [0,1]*<-) 1)))))\n"
            "\nSuccessfully found TRSs:\n    a -> c\n\nUsed Signature: (a, 0) (b, 0) (c, 0)\n",
            "", 0);
  // A commutation file gives systems 1 and 2 (a -> b and a -> c); its
  // symbols enter the signature once each, in ascending order.
  expectRun({"-D", "0", "[0]CR & ~[0,1,2]SN", "commutation.trs"},
            "Property: [0]CR & ~[0,1,2]SN\n\nInternal representation:\n"
            "    ([0](Σ+[1](∀(∀((¬ 0 (<- o ->*) 1 ∨ 0 (->* o *<-) 1)))))\n"
            "    ∧ ¬ [0,1,2]((∀(¬ 0 ->+[0,1,2] 0) ∧ ∀(¬ 0 ∈ Inf(->*[0,1,2])))))\n"
            "\nSuccessfully found TRSs:\n    a -> a\n\nUsed Signature: (a, 0) (b, 0) (c, 0)\n",
            "", 0);
  // A sorted file: f(x) -> a is terminating, so the candidate supplies the loop.
  expectRun({"-D", "0", "~[0,1]SN", "sorted.trs"},
            "Property: ~[0,1]SN\n\n"
            "Internal representation: ¬ [0,1]((∀(¬ 0 ->+[0,1] 0) ∧ ∀(¬ 0 ∈ Inf(->*[0,1]))))\n"
            "\nSuccessfully found TRSs:\n    a -> a\n\nUsed Signature: (a, 0) (f, 1)\n",
            "", 0);
}

// A symbol is its name and arity: given by -S and by a file, by two files,
// or twice in -S, it is one symbol of the working signature, which keeps the
// first occurrence (the option's symbols, then the files' new ones in
// ascending order).
TEST(ProgramProblemFiles, ASymbolGivenTwiceIsOneSymbol) {
  // The file's symbols again in -S: the search is the one without -S, over
  // the same 11 + 200 candidates, and it finds the same system.
  const std::vector<std::string> withoutOption = {"--history", "-R", "2", "-D", "1", "[0] (SN & ~UNR)", "f-to-a.trs"};
  std::vector<std::string> withOption = withoutOption;
  withOption.insert(withOption.begin() + 1, {"-S", "a 0 b 0 f 1"});
  const Outcome with = runTarngen(withOption);
  const Outcome without = runTarngen(withoutOption);
  ASSERT_FALSE(with.timedOut);
  ASSERT_FALSE(without.timedOut);
  EXPECT_EQ(with.out, without.out);
  EXPECT_EQ(with.err, "");
  EXPECT_EQ(with.status, 0);
  const std::string head =
      "Property: [0] (SN & ~UNR)\n\nInternal representation:\n"
      "    [0](((∀(¬ 0 ->+ 0) ∧ ∀(¬ 0 ∈ Inf(->*)))\n"
      "    ∧ ¬ Σ+[1](∀(∀((¬ 0 ((->!)⁻ o ->!) 1 ∨ 0 = 1))))))\n"
      "trss: [ [[]]\n, [[a -> a]]\n, [[a -> b]]\n, [[b -> a]]\n, [[b -> b]]\n, [[a -> a, a -> b]]\n"
      ", [[a -> a, b -> a]]\n, [[a -> a, b -> b]]\n, [[a -> b, b -> a]]\n, [[a -> b, b -> b]]\n"
      ", [[b -> a, b -> b]] ]\n\nUsed Signature: [(\"a\",0),(\"b\",0),(\"f\",1)]\n"
      "trs: [ [[f(a) -> f(a)]]\n, [[f(a) -> f(b)]]\n";
  const std::string tail =
      ", [[a -> f(b), b -> f(b)]]\n, [[b -> f(a), b -> f(b)]] ]\n"
      "\nSuccessfully found TRSs:\n    a -> b\n    f(a) -> a\n\nUsed Signature: (a, 0) (b, 0) (f, 1)\n";
  EXPECT_EQ(with.out.substr(0, head.size()), head);
  ASSERT_GE(with.out.size(), tail.size());
  EXPECT_EQ(with.out.substr(with.out.size() - tail.size()), tail);
  std::size_t candidates = 0;
  std::istringstream lines(with.out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(", [[", 0) == 0 || line.rfind("trss: [ [[", 0) == 0 || line.rfind("trs: [ [[", 0) == 0) ++candidates;
  EXPECT_EQ(candidates, 211u);

  // b -> b in the file, a and b again in -S: no copy of a rule, so no system
  // holds a -> b twice; without the file the search ends alike.
  const std::string formula = "[0] (forall x, y (x -> y => (NF(y) & ~ NF(x))) & exists x (~ NF(x)))";
  const std::string noSystem = "Property: " + formula +
                               "\n\nInternal representation:\n"
                               "    [0]((∀(∀((¬ 1 -> 0 ∨ (0 ∈ NF[0] ∧ ¬ 1 ∈ NF[0])))) ∧ ∃(¬ 0 ∈ NF[0])))\n" +
                               kNoResult;
  expectRun({"-S", "a 0 b 0", "-r", "2", "-R", "2", "-D", "0", formula, "b-to-b.trs"}, noSystem, "", 0);
  expectRun({"-S", "a 0 b 0", "-r", "2", "-R", "2", "-D", "0", formula}, noSystem, "", 0);

  // The working signature, in each way a symbol can come twice.
  struct Case {
    std::vector<std::string> args;
    std::string signature;
  };
  const std::vector<Case> cases = {
      {{"-S", "a 0 a 0", "-D", "0", "CR"}, "(a, 0)"},
      {{"-S", "f 1 b 0", "-R", "0", "-D", "0", "CR", "f-to-a.trs"}, "(f, 1) (b, 0) (a, 0)"},
      {{"-S", "a 0 b 0", "-R", "0", "-D", "0", "CR", "b-to-b.trs", "f-to-a.trs"}, "(a, 0) (b, 0) (f, 1)"},
      // f with two sorted declarations of one arity.
      {{"-R", "0", "-D", "0", "SN", "sorted.trs", "sorted-other.trs"}, "(a, 0) (b, 0) (f, 1)"},
  };
  for (const auto& c : cases) {
    const Outcome r = runTarngen(c.args);
    SCOPED_TRACE("tarngen " + joinArgs(c.args));
    ASSERT_FALSE(r.timedOut);
    const std::string last = "\n\nUsed Signature: " + c.signature + "\n";
    ASSERT_GE(r.out.size(), last.size());
    EXPECT_EQ(r.out.substr(r.out.size() - last.size()), last);
    EXPECT_EQ(r.status, 0);
  }
}

// Without a signature option the signature grows by s1, s2, ...; a name that
// a file already gives a symbol is passed over, so that no name comes twice
// or with a second arity.
TEST(ProgramProblemFiles, TheGrowingSignatureSkipsTheFilesNames) {
  expectRun({"-s", "1", "-A", "0", "-D", "0", "~CR", "s1-unary.trs"},
            "Property: ~CR\n\nInternal representation:\n"
            "    ¬ Σ+[1](∀(∀((¬ 0 ([0,1]<- o ->*[0,1]) 1 ∨ 0 (->*[0,1] o [0,1]*<-) 1))))\n"
            "\nSuccessfully found TRSs:\n    a -> s2\n    a -> s3\n\nUsed Signature: (a, 0) (s1, 1) (s2, 0) (s3, 0)\n",
            "", 0);
}

// ------------------------------------------------------------------ hostile inputs

// A fresh directory for files a test writes, removed with everything in it.
struct ScratchDir {
  fs::path path;
  explicit ScratchDir(const std::string& name)
      : path(fs::temp_directory_path() / ("tarngen-program-" + std::to_string(getpid()) + "-" + name)) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  void write(const std::string& file, const std::string& text) const {
    std::ofstream(path / file, std::ios::binary) << text;
  }
};

// f(f(...f(x)...)) -> a: the normal-form states are the patterns f^k(x), and
// comparing two of them must not cost more than their size.
TEST(ProgramHostileInputs, DeeplyNestedLeftHandSideIsDecidedPromptly) {
  const ScratchDir dir("deep-lhs");
  std::string lhs = "x";
  for (int i = 0; i < 35; ++i) lhs = "f(" + lhs + ")";
  dir.write("deep.trs", "(VAR x)(RULES " + lhs + " -> a)\n");
  const Outcome r = runTarngen({"-S", "a 0", "-D", "0", "-R", "0", "[1] CR", "deep.trs"}, std::chrono::seconds(30),
                               Streams::Separate, dir.path);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.out,
            "Property: [1] CR\n\nInternal representation: [1](Σ+[1](∀(∀((¬ 0 (<- o ->*) 1 ∨ 0 (->* o *<-) 1)))))\n" +
                kNoResult);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(ProgramHostileInputs, AnEndlessFileFailsAtItsFirstCharacter) {
  const Outcome r = runTarngen({"-S", "a 0", "-D", "0", "CR", "/dev/zero"}, std::chrono::seconds(10));
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.out, kCrOverTwoSystems);
  EXPECT_EQ(r.err, "tarngen: \"/dev/zero\" (line 1, column 1):\nunexpected \"\\NUL\"\nexpecting white space or \"(\"" +
                       kParseStop);
  EXPECT_EQ(r.status, 1);
}

TEST(ProgramHostileInputs, APipeFailsAtItsFirstBadCharacterWhileTheWriterHoldsIt) {
  const ScratchDir dir("fifo");
  ASSERT_EQ(::mkfifo((dir.path / "bad.fifo").c_str(), 0600), 0);
  problem_test::PipeWriter writer((dir.path / "bad.fifo").string(), {"x"});
  const Outcome r =
      runTarngen({"-S", "a 0", "-D", "0", "CR", "bad.fifo"}, std::chrono::seconds(10), Streams::Separate, dir.path);
  writer.release();
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.out, kCrOverTwoSystems);
  EXPECT_EQ(r.err,
            "tarngen: \"bad.fifo\" (line 1, column 1):\nunexpected \"x\"\nexpecting white space or \"(\"" + kParseStop);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(writer.heldOpenThroughout());
}

// Names may hold control characters, a NUL among them: the message carries
// its whole text and shows each of them escaped.
TEST(ProgramHostileInputs, ControlCharactersInNamesAreShownEscaped) {
  using namespace std::string_literals;
  const ScratchDir dir("controls");
  dir.write("nul-sep.trs", "(VAR x)\n(RULES f(x) -> g\0h(x))\n"s);
  dir.write("controls.trs", "(VAR x\x01)\n(RULES f(x\x01,x\x01) -> \x1b[1m\x7f)\n");
  dir.write("c1.trs", "(SIG (f\u0085 1) (f\u0085 2))\n(RULES)\n");
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"-S", "a 0", "-D", "0", "CR", "nul-sep.trs"},
       kCrOverTwoSystems,
       "tarngen: nul-sep.trs: rule f(x) -> g\\x00h(x) is not variable-separated: variable x occurs on both sides\n"},
      {{"-S", "a 0", "-D", "0", "CR", "controls.trs"},
       kCrOverTwoSystems,
       "tarngen: controls.trs: rule f(x\\x01,x\\x01) -> \\x1b[1m\\x7f is not linear: variable x\\x01 occurs twice in "
       "its left-hand side\n"},
      {{"-S", "a 0", "-D", "0", "CR", "c1.trs"},
       kCrOverTwoSystems,
       "tarngen: c1.trs: symbol f\\u0085 has two arities, 1 and 2\n"},
      // A tab is part of a name in the signature option.
      {{"-S", "a\tb 0 a\tb 1", "-D", "0", "CR"},
       kCrBlock,
       "tarngen: the signature option gives symbol a\\x09b two arities, 0 and 1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("tarngen " + joinArgs(c.args));
    const Outcome r = runTarngen(c.args, std::chrono::seconds(30), Streams::Separate, dir.path);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 1);
  }
}

// Terms as deep as problem files may nest them, read by a run whose stack is
// limited to 1 MiB; one level more stops the run with its message.
TEST(ProgramHostileInputs, TheDeepestTermsAreReadWithAOneMebibyteStack) {
  const ScratchDir dir("deep-term");
  const auto nested = [](int depth, const std::string& inner) {
    std::string t;
    for (int i = 0; i < depth; ++i) t += "f(";
    return t + inner + std::string(static_cast<std::size_t>(depth), ')');
  };
  dir.write("deepest.trs", "(VAR x)(RULES " + nested(1000, "x") + " -> x)");
  dir.write("too-deep.trs", "(VAR x)\n(RULES " + nested(1001, "x") + " -> x)");
  constexpr rlim_t oneMebibyte = 1 << 20;
  {
    const Outcome r = runTarngen({"-S", "a 0", "-D", "0", "CR", "deepest.trs"}, std::chrono::seconds(30),
                                 Streams::Separate, dir.path, ChildSetup{.stackBytes = oneMebibyte});
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.out, kCrOverTwoSystems);
    std::string shown;
    for (int i = 0; i < 1000; ++i) shown += "f(";
    shown += "x" + std::string(1000, ')');
    EXPECT_EQ(r.err, "tarngen: deepest.trs: rule " + shown +
                         " -> x is not variable-separated: variable x occurs on both sides\n");
    EXPECT_EQ(r.status, 1);
  }
  {
    const Outcome r = runTarngen({"-S", "a 0", "-D", "0", "CR", "too-deep.trs"}, std::chrono::seconds(30),
                                 Streams::Separate, dir.path, ChildSetup{.stackBytes = oneMebibyte});
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.out, kCrOverTwoSystems);
    EXPECT_EQ(r.err,
              "tarngen: \"too-deep.trs\" (line 2, column 2009): terms nested more than 1000 deep are not supported\n");
    EXPECT_EQ(r.status, 1);
  }
}

// A rule as deep as problem files may nest it, decided by automata of its
// subterms (the root steps), on a 256 KiB stack: the deciding thread's walks
// over the rule, translated from the file's text, are iterative, whichever
// thread decides. The sanitised program's frames are larger.
TEST(ProgramHostileInputs, TheDeepestRulesAreDecidedOnAQuarterMebibyteStack) {
  const ScratchDir dir("deep-rule");
  std::string t;
  for (int i = 0; i < 1000; ++i) t += "f(";
  t += "a" + std::string(1000, ')');
  dir.write("deep.trs", "(SIG (f 1) (a 0) (b 0))\n(RULES " + t + " -> b)\n");
  const rlim_t stack = rlim_t{tarn::app::testing::kSanitized ? 1024 : 256} << 10;
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    const Outcome r =
        runTarngen({"-j", jobs, "-S", "a 0 b 0 f 1", "-R", "0", "-D", "0", "exists x, y ([1] (x ->e y))", "deep.trs"},
                   std::chrono::seconds(60), Streams::Separate, dir.path, ChildSetup{.stackBytes = stack});
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.out,
              "Property: exists x, y ([1] (x ->e y))\n\nInternal representation: ∃(∃([1](1 ->ε 0)))\n\n"
              "Successfully found TRSs:\n    \n\nUsed Signature: (a, 0) (b, 0) (f, 1)\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

// ------------------------------------------------------------------ huge option values

// Far above what the runs below need; a run that allocated ahead of its work
// would meet it at once instead of exhausting the machine. A sanitised program
// reserves far more than any such limit leaves it.
const rlim_t kModestAddressSpace = tarn::app::testing::kSanitized ? 0 : rlim_t{1} << 30;

const std::string kMaxInt = "9223372036854775807";
const std::string kEmptySystemFound = "\nSuccessfully found TRSs:\n    \n\nUsed Signature: (a, 0)\n";

struct HugeValueCase {
  std::vector<std::string> args;
  std::string out;
};

TEST(ProgramHugeValues, RunsAsTheValuesSayWithoutAllocatingAhead) {
  const std::vector<HugeValueCase> cases = {
      // More rules per system than there are rules: no system at all.
      {{"-r", "1000000000000", "-S", "a 0", "-D", "1", "CR"}, kCrBlock + kNoResult},
      {{"-r", kMaxInt, "-S", "a 0", "-D", "1", "CR"}, kCrBlock + kNoResult},
      {{"-R", kMaxInt, "-S", "a 0", "-D", "2", "~CR"}, kNotCrBlock + kNoResult},
      // Any number of variables. Without lv none of them is a side of a rule.
      {{"-v", kMaxInt, "-S", "a 0", "-D", "1", "CR"}, kCrBlock + kEmptySystemFound},
      {{"-v", kMaxInt, "-j", "8", "-S", "a 0", "-D", "1", "CR"}, kCrBlock + kEmptySystemFound},
      {{"-v", kMaxInt, "-r", "2", "-S", "a 0", "-D", "1", "CR"}, kCrBlock + kNoResult},
      // With lv they are, in order.
      {{"-l", "-v", kMaxInt, "-r", "2", "-S", "a 0", "-D", "0", "~CR"},
       "Property: ~CR\n\nInternal representation: ¬ Σ+[2](∀(∀((¬ 0 (<- o ->*) 1 ∨ 0 (->* o *<-) 1))))\n"
       "\nSuccessfully found TRSs:\n    a -> a\n    a -> x0\n\nUsed Signature: (a, 0)\n"},
      // Depths without new terms end the sweep, however many are left.
      {{"-S", "a 0", "-D", kMaxInt, "~CR"}, kNotCrBlock + kNoResult},
      {{"-D", kMaxInt, "~CR"},
       kNotCrBlock + "\nSuccessfully found TRSs:\n    s0 -> s1\n    s2(s0) -> s0\n\n"
                     "Used Signature: (s0, 0) (s1, 0) (s2, 1)\n"},
      {{"-r", "1", "-R", "0", "-S", "a 0", "-D", kMaxInt, "CR"}, kCrBlock + kNoResult},
      {{"-r", "1", "-R", "0", "-D", kMaxInt, "CR"}, kCrBlock + kNoResult},
      // No candidate is decided, so no decision over the signature is set up.
      {{"-r", "1", "-R", "0", "-S", "a 0 f 65535", "-D", "1", "CR"}, kCrBlock + kNoResult},
      // The arity bound plus one does not overflow: with step 1 the arities are 1, 2, ...
      {{"-A", kMaxInt, "-s", "1", "-D", "1", "~CR"},
       kNotCrBlock + "\nSuccessfully found TRSs:\n    s1(s0) -> s2(s0,s0)\n    s1(s0) -> s0\n\n"
                     "Used Signature: (s0, 0) (s1, 1) (s2, 2)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("tarngen " + joinArgs(c.args));
    const Outcome r = runTarngen(c.args, std::chrono::seconds(30), Streams::Separate, dataDir(),
                                 ChildSetup{ChildSetup::Stdout::Pipe, kModestAddressSpace});
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

TEST(ProgramHugeValues, AnyNumberOfVariablesSearchesLikeEnoughOfThem) {
  // Terms of depth 2 over symbols of arity 2 or less hold at most 4
  // variables, and without lv no rule side is a variable.
  const std::vector<std::vector<std::string>> cases = {
      {"-S", "a 0 g 2", "-D", "2", "-R", "2", "~CR"},
      {"--history", "-S", "a 0 f 1", "-D", "2", "-R", "1", "exists x (~NF(x)) & SN & ~WN"},
      {"-j", "8", "-S", "a 0 f 1 g 2", "-D", "2", "-R", "1", "~CR & ~ exists x (x -> x)"},
      {"-n", "2", "-S", "a 0 g 2", "-D", "1", "-R", "1", "~COM([0],[1])"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE("tarngen " + joinArgs(args));
    std::vector<std::string> few = {"-v", "4"}, any = {"-v", kMaxInt};
    few.insert(few.end(), args.begin(), args.end());
    any.insert(any.end(), args.begin(), args.end());
    const Outcome expected = runTarngen(few);
    const Outcome r = runTarngen(any, std::chrono::seconds(30), Streams::Separate, dataDir(),
                                 ChildSetup{ChildSetup::Stdout::Pipe, kModestAddressSpace});
    ASSERT_FALSE(expected.timedOut);
    ASSERT_FALSE(r.timedOut);
    EXPECT_NE(expected.out.find("\nUsed Signature: "), std::string::npos);
    EXPECT_EQ(r.out, expected.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

TEST(ProgramHugeValues, DepthsWithoutTermsStillWriteTheirHistoryLines) {
  expectRun({"--history", "-S", "a 0", "-D", "3", "-R", "1", "~CR"},
            kNotCrBlock + "trss: [[[]], [[a -> a]]]\n\nUsed Signature: [(\"a\",0)]\n" +
                "trss: []\n\nUsed Signature: [(\"a\",0)]\n"
                "trss: []\n\nUsed Signature: [(\"a\",0)]\n"
                "trss: []\n\nUsed Signature: [(\"a\",0)]\n" +
                kNoResult,
            "", 0);
}

// The history of a depth is written as its candidates are formed again, so
// its size does not bound the run: 6.5 MB of history lines, over a hundred
// thousand candidates, in a modest address space.
TEST(ProgramHugeValues, LongHistoriesInModestMemory) {
  const std::vector<std::string> args = {"--history", "-S", "a 0 b 0 f 1", "~ exists x (x = x)"};
  const Outcome r = runTarngen(args, std::chrono::seconds(60), Streams::Separate, dataDir(),
                               ChildSetup{ChildSetup::Stdout::Pipe, kModestAddressSpace});
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.size(), 6527397u);
  EXPECT_TRUE(r.out.ends_with("\nUsed Signature: [(\"a\",0),(\"b\",0),(\"f\",1)]\n" + kNoResult));
  std::size_t lines = 0, candidates = 0;
  for (std::size_t at = 0; (at = r.out.find('\n', at)) != std::string::npos; ++at) {
    const std::string_view next = std::string_view(r.out).substr(at + 1);
    lines += next.starts_with("trss: ");
    candidates += next.starts_with("trss: [ ") || next.starts_with(", ");
  }
  EXPECT_EQ(lines, 4u);
  EXPECT_EQ(candidates, 113653u);
}

// ------------------------------------------------------------------ write errors

struct WriteErrorCase {
  std::vector<std::string> args;
  ChildSetup::Stdout stdoutTo;
  std::string err;
};

TEST(ProgramWriteErrors, AFailedWriteStopsTheRunWithTheReason) {
  const std::string full = "tarngen: error writing standard output: No space left on device\n";
  const std::string closed = "tarngen: error writing standard output: Bad file descriptor\n";
  const std::vector<WriteErrorCase> cases = {
      {{"-S", "a 0", "-D", "0", "CR"}, ChildSetup::Stdout::Full, full},
      {{"--history", "-S", "a 0", "-D", "0", "CR"}, ChildSetup::Stdout::Full, full},
      {{"-j", "8", "-S", "a 0 b 0", "-R", "2", "-D", "0", "~CR"}, ChildSetup::Stdout::Full, full},
      // The property block goes out before any problem file is read.
      {{"-S", "a 0", "-D", "0", "CR", "missing.trs"}, ChildSetup::Stdout::Full, full},
      {{"-S", "a 0", "-D", "0", "CR"}, ChildSetup::Stdout::Closed, closed},
      {{"--history", "-S", "a 0", "-D", "0", "CR"}, ChildSetup::Stdout::Closed, closed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("tarngen " + joinArgs(c.args) + (c.stdoutTo == ChildSetup::Stdout::Full ? " >/dev/full" : " >&-"));
    const Outcome r =
        runTarngen(c.args, std::chrono::seconds(30), Streams::Separate, dataDir(), ChildSetup{c.stdoutTo, 0});
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 1);
  }
}

// Standard output a pipe in non-blocking mode whose reader starts late: the
// run waits for the reader and loses nothing.
TEST(ProgramWriteErrors, ANonBlockingPipeLosesNoOutput) {
  const std::vector<std::vector<std::string>> cases = {
      {"-n", "2", "-S", "a 0 b 0 c 0", "-R", "2", "-D", "0", "--history", "[0] CR & [1] CR & ~CR"},
      {"-j", "4", "-n", "2", "-S", "a 0 b 0 c 0", "-R", "2", "-D", "0", "--history", "[0] CR & [1] CR & ~CR"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE("tarngen " + joinArgs(args));
    const Outcome expected = runTarngen(args);
    ASSERT_FALSE(expected.timedOut);
    ASSERT_EQ(expected.status, 0);
    // Far more than a pipe holds.
    ASSERT_GT(expected.out.size(), std::size_t{70000});
    ChildSetup late;
    late.nonBlockingStdout = true;
    late.readerDelay = std::chrono::milliseconds(500);
    const Outcome r = runTarngen(args, std::chrono::seconds(30), Streams::Separate, dataDir(), late);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.size(), expected.out.size());
    EXPECT_TRUE(r.out == expected.out);
  }
}

TEST(ProgramWriteErrors, AnInterruptedRunKeepsWhatItHasWritten) {
  // A property that no system has, without a signature option: the run goes
  // on until it is killed; the property block is out by then.
  {
    const Outcome r = runTarngen({"-R", "0", "-D", "0", "exists x (~ x = x)"}, std::chrono::seconds(1));
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.out, "Property: exists x (~ x = x)\n\nInternal representation: ∃(¬ 0 = 0)\n");
  }
  // Depth 2 of this search takes minutes. Killed during it, the run has
  // written the history lines of depths 0 and 1: what the same run to
  // depth 1 writes before its last message.
  const std::vector<std::string> base = {"--history", "-S", "a 0 f 1 g 2", "-R", "3", "exists x (~ x = x)"};
  auto with = [&](std::vector<std::string> more) {
    more.insert(more.end(), base.begin(), base.end());
    return more;
  };
  const Outcome shallow = runTarngen(with({"-D", "1"}));
  ASSERT_FALSE(shallow.timedOut);
  ASSERT_TRUE(shallow.out.ends_with(kNoResult));
  const std::string expected = shallow.out.substr(0, shallow.out.size() - kNoResult.size());
  for (const char* jobs : {"1", "8"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    const Outcome r = runTarngen(with({"-j", jobs, "-D", "3"}), std::chrono::seconds(3));
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
  }
}

// ------------------------------------------------------------------ large inputs

// Inputs that once took memory far out of proportion to their size, run
// under an address-space limit that leaves a small multiple of it. A
// sanitised program reserves far more than any such limit leaves it.
const rlim_t kLargeInputAddressSpace = tarn::app::testing::kSanitized ? 0 : rlim_t{256} << 20;

// A file of rules f<n>(x, g(y, a<n>)) -> h(b<n>, k(c, d<n>)), about size bytes.
std::string manyRules(std::size_t size) {
  std::string rules = "(VAR x y)\n(RULES\n";
  for (int i = 0; rules.size() < size; ++i) {
    const std::string n = std::to_string(i % 1000);
    rules += "  f" + n + "(x, g(y, a" + n + ")) -> h(b" + n + ", k(c, d" + n + "))\n";
  }
  return rules + ")\n";
}

TEST(ProgramLargeInputs, AProblemFileTakesASmallMultipleOfItsSize) {
  if (tarn::app::testing::kSanitized) GTEST_SKIP() << "limits the address space";
  const ScratchDir dir("large-file");
  dir.write("large.trs", manyRules(std::size_t{4} << 20));
  const Outcome r =
      runTarngen({"-S", "a 0", "-D", "0", "-r", "1", "-R", "0", "CR", "large.trs"}, std::chrono::seconds(60),
                 Streams::Separate, dir.path, ChildSetup{ChildSetup::Stdout::Pipe, kLargeInputAddressSpace});
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, kCrOverTwoSystems + kNoResult);
  EXPECT_EQ(r.status, 0);
}

// A formula that names a system beyond the last stops once the file is read,
// before its rules are translated for a decision, which would take many
// times the room that reading takes.
TEST(ProgramLargeInputs, ASystemBeyondTheLastStopsWithinTheRoomOfReading) {
  if (tarn::app::testing::kSanitized) GTEST_SKIP() << "limits the address space";
  const ScratchDir dir("beyond-file");
  dir.write("large.trs", manyRules(std::size_t{8} << 20));
  const Outcome r =
      runTarngen({"-S", "a 0", "-D", "0", "[5] CR", "large.trs"}, std::chrono::seconds(60), Streams::Separate, dir.path,
                 ChildSetup{ChildSetup::Stdout::Pipe, kLargeInputAddressSpace});
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.out,
            "Property: [5] CR\n\nInternal representation: [5](Σ+[1](∀(∀((¬ 0 (<- o ->*) 1 ∨ 0 (->* o *<-) 1)))))\n");
  EXPECT_EQ(r.err,
            "tarngen: TRS index 5 out of bounds (0..<2)\nCallStack (from HasCallStack):\n"
            "  error, called at src/Formula/Automata:74:39 in tarnlib-1.1-inplace:Formula.Automata\n");
  EXPECT_EQ(r.status, 1);
}

// f(x) -> h(g(k(a,b,...),...),...), about size bytes: two bytes of text per
// term node.
std::string oneLargeRule(std::size_t size) {
  std::string k = "k(a";
  for (int i = 1; i < 100; ++i) k += i % 2 ? ",b" : ",a";
  k += ")";
  std::string g = "g(" + k;
  for (int i = 1; i < 10; ++i) g += "," + k;
  g += ")";
  std::string text = "(VAR x)\n(RULES\n  f(x) -> h(\n    " + g;
  while (text.size() < size) text += ",\n    " + g;
  return text + ")\n)\n";
}

TEST(ProgramLargeInputs, AProblemFileOfOneLargeRuleTakesASmallMultipleOfItsSize) {
  if (tarn::app::testing::kSanitized) GTEST_SKIP() << "limits the address space";
  const ScratchDir dir("large-rule");
  dir.write("rule.trs", oneLargeRule(std::size_t{4} << 20));
  const Outcome r =
      runTarngen({"-S", "a 0", "-D", "0", "-r", "1", "-R", "0", "CR", "rule.trs"}, std::chrono::seconds(60),
                 Streams::Separate, dir.path, ChildSetup{ChildSetup::Stdout::Pipe, rlim_t{96} << 20});
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, kCrOverTwoSystems + kNoResult);
  EXPECT_EQ(r.status, 0);
}

// Between the address space the program needs to start and the one it needs
// to read the file, every limit ends the run with the message: also where
// the allocator fails before anything was written.
TEST(ProgramLargeInputs, RunningOutOfRoomWhileReadingAFileEndsWithTheMessage) {
  if (tarn::app::testing::kSanitized) GTEST_SKIP() << "limits the address space";
  const ScratchDir dir("room-rule");
  dir.write("rule.trs", oneLargeRule(std::size_t{4} << 20));
  const std::vector<std::string> args = {"-S", "a 0", "-D", "0", "-r", "1", "-R", "0", "CR"};
  auto withLimit = [&](rlim_t limit, bool file) {
    std::vector<std::string> a = args;
    if (file) a.push_back("rule.trs");
    return runTarngen(a, std::chrono::seconds(60), Streams::Separate, dir.path,
                      ChildSetup{ChildSetup::Stdout::Pipe, limit});
  };
  // From a little above the least limit, in steps of 1 MiB, under which a
  // run without a file ends well.
  rlim_t start = rlim_t{8} << 20;
  while (start < (rlim_t{256} << 20) && withLimit(start, false).status != 0) start += rlim_t{1} << 20;
  ASSERT_LT(start, rlim_t{256} << 20);
  start += rlim_t{2} << 20;
  bool read = false;
  for (rlim_t limit = start; !read && limit < start + (rlim_t{96} << 20); limit += rlim_t{1} << 20) {
    SCOPED_TRACE(std::to_string(limit >> 20) + " MiB");
    const Outcome r = withLimit(limit, true);
    ASSERT_FALSE(r.timedOut);
    read = r.status == 0;
    if (read) {
      EXPECT_EQ(r.out, kCrOverTwoSystems + kNoResult);
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "tarngen: out of memory\n");
    }
  }
  EXPECT_TRUE(read);
}

TEST(ProgramLargeInputs, LongRelationChainsTakeLittleMemory) {
  if (tarn::app::testing::kSanitized) GTEST_SKIP() << "limits the address space";
  // What follows the property block.
  const auto result = [](const std::string& out) {
    const std::size_t found = out.rfind("\nSuccessfully found TRSs:\n");
    return out.substr(found != std::string::npos ? found : out.rfind("\nNo TRS found"));
  };
  // Relation expressions in INF, and implications between formulas.
  for (const std::string link : {" | ->", " => ->", " | ->*", " => ->*", " => x -> x", " => x ->* x"}) {
    const auto chain = [&](int links) {
      const bool relations = !link.ends_with(" x");
      std::string c = relations ? "->" : "x ->+ x";
      for (int i = 0; i < links; ++i) c += link;
      return relations ? "exists x (INF(" + c + ", x))" : "exists x (" + c + ")";
    };
    SCOPED_TRACE("links" + link);
    const Outcome shortChain = runTarngen({"-S", "a 0 f 1", "-D", "1", "-R", "1", chain(2)});
    const Outcome r =
        runTarngen({"-S", "a 0 f 1", "-D", "1", "-R", "1", chain(9000)}, std::chrono::seconds(60), Streams::Separate,
                   dataDir(), ChildSetup{ChildSetup::Stdout::Pipe, kLargeInputAddressSpace});
    ASSERT_FALSE(shortChain.timedOut);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(result(r.out), result(shortChain.out));
  }
}

// ------------------------------------------------------------------ out of memory

// The soft address-space limit, as /proc shows it, of a run started under
// the given limits (RLIM_INFINITY: none) once its property block is out: a
// search that never ends. Nothing when the run could not be started so.
std::optional<std::string> addressSpaceLimitOfARun(rlim_t soft, rlim_t hard) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  const std::string exe = TARNGEN_EXE;
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit limit{soft, hard};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    dup2(out[1], STDOUT_FILENO);
    const int devNull = open("/dev/null", O_RDWR);
    if (devNull >= 0) {
      dup2(devNull, STDIN_FILENO);
      dup2(devNull, STDERR_FILENO);
    }
    execl(exe.c_str(), exe.c_str(), "-R", "0", "-D", "0", "exists x (~ x = x)", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  if (pid < 0) {
    close(out[0]);
    return std::nullopt;
  }
  // The property block is written after the program has set its budget.
  std::string text;
  pollfd ready{out[0], POLLIN, 0};
  char buffer[4096];
  while (text.find("Internal representation") == std::string::npos) {
    const int polled = poll(&ready, 1, 10000);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) break;
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  std::optional<std::string> soft_;
  if (text.find("Internal representation") != std::string::npos) {
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    std::string line;
    while (std::getline(limits, line))
      if (line.starts_with("Max address space")) {
        std::istringstream fields(line.substr(std::string("Max address space").size()));
        std::string value;
        fields >> value;
        soft_ = value;
      }
  }
  kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  close(out[0]);
  // What the run did instead, for the failure message.
  if (!soft_)
    std::cerr << "the run under soft " << soft << " and hard " << hard << " wrote \"" << text << "\" and ended with "
              << (WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status))
                                    : "signal " + std::to_string(WTERMSIG(status)))
              << "\n";
  return soft_;
}

TEST(ProgramMemoryBudget, ARunWithoutALimitOfItsOwnGetsTheBudget) {
  rlimit own{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &own), 0);
  if (own.rlim_max != RLIM_INFINITY) GTEST_SKIP() << "the tests run under a hard address-space limit";
  // The memory available moves with the machine's other processes: the run
  // takes its budget between the figures before and after it, give or take.
  const auto before = tarn::app::availableMemory();
  const auto limit = addressSpaceLimitOfARun(RLIM_INFINITY, RLIM_INFINITY);
  const auto after = tarn::app::availableMemory();
  ASSERT_TRUE(limit.has_value());
  // A sanitised program leaves the address space alone: its runtime
  // reserves far more than any budget.
  if (tarn::app::testing::kSanitized) {
    EXPECT_EQ(*limit, "unlimited");
    return;
  }
  ASSERT_TRUE(before.has_value());
  ASSERT_TRUE(after.has_value());
  const std::uint64_t slack = std::uint64_t{512} << 20;
  const std::uint64_t low = tarn::app::memoryBudget(std::min(*before, *after));
  const std::uint64_t high = tarn::app::memoryBudget(std::max(*before, *after));
  const std::uint64_t taken = std::stoull(*limit);
  EXPECT_GE(taken + slack, low);
  EXPECT_LE(taken, high + slack);
  // Three quarters of the physical memory at most.
  const auto physical =
      static_cast<std::uint64_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  EXPECT_LE(taken, physical - physical / 4);
  EXPECT_GE(taken, tarn::app::kMinimumBudget);
}

TEST(ProgramMemoryBudget, ALimitTheUserSetStays) {
  if (tarn::app::testing::kSanitized) GTEST_SKIP() << "limits the address space";
  rlimit own{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &own), 0);
  const rlim_t hard = own.rlim_max;
  const rlim_t eightGiB = rlim_t{8} << 30;
  if (hard != RLIM_INFINITY && hard < eightGiB) GTEST_SKIP() << "the tests run under a small address-space limit";
  // Above and below the budget, with the hard limit left open or not.
  for (const rlim_t soft : {eightGiB, rlim_t{1} << 40, std::min<rlim_t>(hard, rlim_t{1} << 50)}) {
    const auto limit = addressSpaceLimitOfARun(soft, hard);
    ASSERT_TRUE(limit.has_value()) << soft;
    EXPECT_EQ(*limit, soft == RLIM_INFINITY ? "unlimited" : std::to_string(soft));
  }
  if (hard == RLIM_INFINITY) {
    const auto both = addressSpaceLimitOfARun(eightGiB, eightGiB);
    ASSERT_TRUE(both.has_value());
    EXPECT_EQ(*both, std::to_string(eightGiB));
  }
}

TEST(ProgramOutOfMemory, OneClearMessageAlsoFromAWorkerThread) {
  if (tarn::app::testing::kSanitized) GTEST_SKIP() << "the sanitizer's allocator stops the run itself";
  // Every decision draws as many fresh constants as a formula may ask for,
  // or has a symbol of the largest arity: far beyond the limit.
  const std::string block =
      "Property: {+65534} CR\n\nInternal representation:\n"
      "    Σ+[65534](Σ+[1](∀(∀((¬ 0 (<- o ->*) 1 ∨ 0 (->* o *<-) 1)))))\n";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"-j", "1", "-S", "a 0 b 0", "-D", "0", "{+65534} CR"}, block},
      {{"-j", "8", "-S", "a 0 b 0", "-D", "0", "{+65534} CR"}, block},
      {{"-S", "a 0 f 65535", "-D", "0", "CR"}, kCrBlock},
      {{"-j", "8", "-S", "a 0 f 65535", "-D", "0", "CR"}, kCrBlock},
  };
  for (const auto& [args, out] : cases) {
    SCOPED_TRACE("tarngen " + joinArgs(args));
    const Outcome r = runTarngen(args, std::chrono::seconds(30), Streams::Separate, dataDir(),
                                 ChildSetup{ChildSetup::Stdout::Pipe, rlim_t{1} << 30});
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(r.err, "tarngen: out of memory\n");
    EXPECT_EQ(r.status, 1);
  }
}

}  // namespace

// ------------------------------------------------------------------ meaning

// Formulas whose answer depends on where the ranges of variables come from:
// closed parts (property keywords, extensions) are truth values, a variable
// bound outside an extension ranges over the outer signature inside it, and
// "!<-" is the inverse of "->!". Over the empty system every term is a normal
// form; loop.trs holds a -> a.
TEST(ProgramMeaning, ClosedPartsExtensionsAndInverseNormalForms) {
  const std::string found = "\nSuccessfully found TRSs:\n    \n\nUsed Signature: (a, 0)\n";
  const std::string cr = "Σ+[1](∀(∀((¬ 0 (<- o ->*) 1 ∨ 0 (->* o *<-) 1))))";
  const std::string scr = "Σ+[1](∀(∀((¬ 0 ((->)⁻ o ->) 1 ∨ 0 ((->)= o (->*)⁻) 1))))";
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const std::vector<Case> cases = {
      // Valid.
      {{"-S", "a 0", "-R", "0", "forall x (CR => x = x)"},
       "Property: forall x (CR => x = x)\n\nInternal representation:\n    ∀((¬ " + cr + " ∨ 0 = 0))\n" + found},
      {{"-S", "a 0", "-R", "0", "forall x (~CR | x = x)"},
       "Property: forall x (~CR | x = x)\n\nInternal representation:\n    ∀((¬ " + cr + " ∨ 0 = 0))\n" + found},
      // Equivalent to CR and to SCR, which the empty system has.
      {{"-S", "a 0", "-R", "0", "forall x (x = x <=> CR)"},
       "Property: forall x (x = x <=> CR)\n\nInternal representation:\n    ∀(((¬ 0 = 0 ∨ " + cr + ")\n    ∧ (¬ " + cr +
           " ∨ 0 = 0)))\n" + found},
      {{"-S", "a 0", "-R", "0", "forall x, y (y ->e= y <=> SCR)"},
       "Property: forall x, y (y ->e= y <=> SCR)\n\nInternal representation:\n    ∀(∀(((¬ 0 ->ε= 0 ∨ " + scr +
           ")\n    ∧ (¬ " + scr + " ∨ 0 ->ε= 0))))\n" + found},
      // Nothing is reducible, whatever the order of the operands.
      {{"-S", "a 0", "-R", "0", "exists x ({+1} (x = x) & ~ NF(x))"},
       "Property: exists x ({+1} (x = x) & ~ NF(x))\n\nInternal representation: ∃((Σ+[1](0 = 0) ∧ ¬ 0 ∈ NF[0]))\n" +
           kNoResult},
      {{"-S", "a 0", "-R", "0", "exists x (~ NF(x) & {+1} (x = x))"},
       "Property: exists x (~ NF(x) & {+1} (x = x))\n\nInternal representation: ∃((¬ 0 ∈ NF[0] ∧ Σ+[1](0 = 0)))\n" +
           kNoResult},
      // x is bound outside the extension, so it is a, which a -> a reduces.
      {{"-S", "a 0", "-R", "0", "[1] (exists x ({+1} NF(x)))", "loop.trs"},
       "Property: [1] (exists x ({+1} NF(x)))\n\nInternal representation: [1](∃(Σ+[1](0 ∈ NF[0])))\n" + kNoResult},
      {{"-S", "a 0", "-R", "0", "[1] (exists x (x = x & {+1} NF(x)))", "loop.trs"},
       "Property: [1] (exists x (x = x & {+1} NF(x)))\n\nInternal representation: [1](∃((0 = 0 ∧ Σ+[1](0 ∈ "
       "NF[0]))))\n" +
           kNoResult},
      // No system separates x !<- y from y ->! x.
      {{"-S", "a 0 b 0", "-R", "1", "-D", "0", "~forall x, y (x !<- y <=> y ->! x)"},
       "Property: ~forall x, y (x !<- y <=> y ->! x)\n\nInternal representation: ¬ ∀(∀(((¬ 1 !<- 0 ∨ 0 ->! 1) ∧ (¬ 0 "
       "->! 1 ∨ 1 !<- 0))))\n" +
           kNoResult},
  };
  for (const auto& tc : cases) expectRun(tc.args, tc.out, "", 0);
}

// Quantifier blocks over independent groups of variables, and over variables
// that the body does not use: over a and b, no system makes the first hold,
// and the empty system, the first candidate, has the second.
TEST(ProgramMeaning, IndependentGroupsOfVariablesKeepTheirMeaning) {
  const std::string none = "exists y, w, v (y = y & ~ w = w & ~ v -> v & v ->* y)";
  expectRun({"-S", "a 0 b 0", "-R", "2", "-D", "0", none},
            "Property: " + none + "\n\nInternal representation: ∃(∃(∃((2 = 2 ∧ ¬ 1 = 1 ∧ ¬ 0 -> 0 ∧ 0 ->* 2))))\n" +
                kNoResult,
            "", 0);
  const std::string all = "exists x, y (~ NF(x) | x = x)";
  expectRun({"-S", "a 0 b 0", "-R", "2", "-D", "0", all},
            "Property: " + all +
                "\n\nInternal representation: ∃(∃((¬ 1 ∈ NF[0] ∨ 1 = 1)))\n\nSuccessfully found TRSs:\n    \n\n"
                "Used Signature: (a, 0) (b, 0)\n",
            "", 0);
}

// The answer section of a run: what follows the property block.
std::string answerOf(const std::string& out) {
  for (const char* head : {"\nSuccessfully found TRSs:", "\nNo TRS found within maximum depth."})
    if (const auto at = out.find(head); at != std::string::npos) return out.substr(at);
  return "(no answer) " + out;
}

// Random formulas find what their miniscoped forms find, in which each group
// of independent variables has a quantifier block of its own.
TEST(ProgramMeaning, MiniscopedFormulasFindTheSameSystems) {
  tarn::support::RandomFormulas gen(4, 1);
  const std::vector<std::vector<std::string>> searches = {{"-S", "a 0 b 0", "-R", "2", "-D", "0"},
                                                          {"-S", "a 0 f 1", "-R", "1", "-D", "1"}};
  int changed = 0;
  for (int round = 0; round < 200; ++round) {
    const auto f = gen.formula(2 + gen.pick(3));
    const std::string text = written(f), split = written(tarn::support::miniscoped(f));
    if (text == split) continue;
    ++changed;
    std::vector<std::string> args = searches[static_cast<std::size_t>(round) % searches.size()];
    args.push_back(text);
    const Outcome whole = runTarngen(args);
    args.back() = split;
    const Outcome parts = runTarngen(args);
    SCOPED_TRACE("tarngen " + joinArgs(args) + "\n  for " + text);
    ASSERT_FALSE(whole.timedOut || parts.timedOut);
    EXPECT_EQ(answerOf(parts.out), answerOf(whole.out));
    EXPECT_EQ(parts.err, whole.err);
    EXPECT_EQ(parts.status, whole.status);
  }
  EXPECT_GT(changed, 80);
}

// Formulas nested thousands deep are decided, on the main thread and on the
// workers alike.
TEST(ProgramMeaning, DeepFormulasAreDecided) {
  std::string implications = "CR";
  for (int i = 1; i < 5000; ++i) implications += " => CR";
  std::string conjunctions = "CR";
  for (int i = 0; i < 5000; ++i) conjunctions = "CR & (" + conjunctions;
  conjunctions += std::string(5000, ')');
  std::string quantifiers;
  for (int i = 0; i < 4500; ++i) quantifiers += "forall x (exists y (";
  quantifiers += "x -> y";
  for (int i = 0; i < 4500; ++i) quantifiers += "))";
  const std::string empty = "\nSuccessfully found TRSs:\n    \n\nUsed Signature: (a, 0)\n";
  const std::string loop = "\nSuccessfully found TRSs:\n    a -> a\n\nUsed Signature: (a, 0)\n";
  struct Case {
    const std::string* formula;
    std::string tail;
  };
  for (const Case& tc : {Case{&implications, empty}, Case{&conjunctions, empty}, Case{&quantifiers, loop}}) {
    for (const char* jobs : {"1", "2"}) {
      const Outcome r = runTarngen({"-S", "a 0", "-D", "0", "-j", jobs, *tc.formula});
      SCOPED_TRACE(tc.formula->substr(0, 40) + " -j " + jobs);
      ASSERT_FALSE(r.timedOut);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      ASSERT_GE(r.out.size(), tc.tail.size());
      EXPECT_EQ(r.out.substr(r.out.size() - tc.tail.size()), tc.tail);
    }
  }
}

// Fresh constants beyond the bound stop the run before the property block;
// the keywords' own constants count too, nested extensions add up, and a
// count that wraps below zero adds nothing.
TEST(ProgramMeaning, TooManyFreshConstantsStopTheRun) {
  const auto refused = [](const std::string& n) {
    return "tarngen: the formula extends the signature by " + n +
           " fresh constants, which exceeds the supported maximum of 65535\n";
  };
  struct Case {
    std::string formula;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"{+100000} CR", refused("100001")},
      {"{+1000000000} CR", refused("1000000001")},
      // 99999999999999999999999 taken modulo 2^64.
      {"{+99999999999999999999999} CR", refused("200376420520689664")},
      {"{+65535} CR", refused("65536")},
      {"{+65536} (exists x (x = x))", refused("65536")},
      {"{+40000} ({+40000} (exists x (x = x)) & CR)", refused("80000")},
      {"exists x ({+30000} ({+30000} ({+10000} (x = x))))", refused("70000")},
      {"forall x (x = x) | {+65534} CR | {+2} (exists x ({+65534} (x = x)))", refused("65536")},
  };
  for (const auto& c : cases) expectRun({"-S", "a 0", "-D", "0", c.formula}, "", c.err, 1);
  // At the bound, and beside it on separate paths.
  const std::string found = "\nSuccessfully found TRSs:\n    \n\nUsed Signature: (a, 0)\n";
  for (const char* formula :
       {"{+65535} (exists x (x = x))", "{+40000} (exists x (x = x)) & {+40000} (exists x (x = x))",
        "{+18446744073709551615} CR"}) {
    const Outcome r = runTarngen({"-S", "a 0", "-D", "0", "-R", "0", formula});
    SCOPED_TRACE(formula);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.ends_with(found)) << r.out;
  }
}

// A chain of equivalences doubles its written-out tree with every link: the
// run stops at once instead of printing it.
TEST(ProgramMeaning, AFormulaTooLargeToPrintStopsTheRun) {
  for (const int links : {40, 5000}) {
    std::string chain = "CR";
    for (int i = 0; i < links; ++i) chain += " <=> CR";
    const Outcome r = runTarngen({"-S", "a 0", "-D", "0", chain}, std::chrono::seconds(10));
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tarngen: the formula is too large to print: written out, it has more than 1000000 nodes\n");
    EXPECT_EQ(r.status, 1);
  }
}

// ------------------------------------------------------------------ keywords over files with variable rules

// Rules with a variable on the right or a variable left side leave the class
// in which one fresh constant stands for every variable: the keywords then
// take the counts of -l, so that they still speak of terms with variables.
TEST(ProgramKeywordConstants, FilesWithVariableRulesTakeTheCountsOfLv) {
  const auto block = [](const std::string& text, const std::string& repr) {
    return "Property: " + text + "\n\nInternal representation:\n    " + repr + "\n";
  };
  const std::string cr1 = "Σ+[1](∀(∀((¬ 0 ([0,1]<- o ->*[0,1]) 1 ∨ 0 (->*[0,1] o [0,1]*<-) 1))))";
  const std::string cr2 = "Σ+[2](∀(∀((¬ 0 ([0,1]<- o ->*[0,1]) 1 ∨ 0 (->*[0,1] o [0,1]*<-) 1))))";
  const std::string unc2 = "Σ+[2](∀(∀((¬ (0 (NF[0,1] × NF[0,1]) 1 ∧ ¬ 0 = 1) ∨ ¬ 0 <->*[0,1] 1))))";
  const std::string crImpliesUnc = "(¬ " + cr2 + "\n    ∨ " + unc2 + ")";
  const auto found = [](const std::string& signature) {
    return "\nSuccessfully found TRSs:\n    \n\nUsed Signature: " + signature + "\n";
  };
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const std::vector<Case> cases = {
      // a -> x1 and a -> x2 end in two normal forms: not confluent.
      {{"-S", "a 0 f 1", "-R", "0", "-D", "0", "CR", "open-right.trs"}, block("CR", cr2) + kNoResult},
      {{"-l", "-S", "a 0 f 1", "-R", "0", "-D", "0", "CR", "open-right.trs"}, block("CR", cr2) + kNoResult},
      // CR implies UNC for every system.
      {{"-S", "a 0", "-R", "0", "-D", "0", "CR => UNC", "a-to-x.trs"},
       block("CR => UNC", crImpliesUnc) + found("(a, 0)")},
      {{"-l", "-S", "a 0", "-R", "0", "-D", "0", "CR => UNC", "a-to-x.trs"},
       block("CR => UNC", crImpliesUnc) + found("(a, 0)")},
      // A variable left side counts too.
      {{"-S", "a 0 f 1", "-R", "0", "-D", "0", "CR", "x-to-fa.trs"}, block("CR", cr2) + found("(a, 0) (f, 1)")},
      // Left-linear, right-ground rules keep the counts of the options.
      {{"-S", "a 0 f 1", "-R", "0", "-D", "0", "CR", "right-ground.trs"}, block("CR", cr1) + found("(a, 0) (f, 1)")},
  };
  for (const auto& tc : cases) expectRun(tc.args, tc.out, "", 0);

  // The files are read before the formula is parsed, yet a file that cannot
  // be read is still reported after the property block, and the files read
  // before it choose the counts.
  const std::string cr3 = "Σ+[2](∀(∀((¬ 0 ([0,1,2]<- o ->*[0,1,2]) 1\n    ∨ 0 (->*[0,1,2] o [0,1,2]*<-) 1))))";
  const Outcome merged = runTarngen({"-S", "a 0", "-R", "0", "-D", "0", "CR", "a-to-x.trs", "missing.trs"},
                                    std::chrono::seconds(30), Streams::Merged);
  ASSERT_FALSE(merged.timedOut);
  EXPECT_EQ(merged.out,
            block("CR", cr3) + "tarngen: missing.trs: openFile: does not exist (No such file or directory)\n");
  EXPECT_EQ(merged.status, 1);
  // A formula that does not parse is reported alone, as before.
  expectRun({"CR &", "missing.trs"}, "",
            kNotParsed + "\"<formula>\" (line 1, column 5):\nunexpected end of input\n" + kAtomExpected, 1);
}

// Theorems of rewriting hold for every system, so no fixed system of a file
// may refute them, whatever -l says: random linear variable-separated systems
// with variables on both sides.
TEST(ProgramKeywordConstants, TheoremsHoldForRandomVariableRules) {
  const ScratchDir dir("theorems");
  std::uint64_t seed = 0x9e3779b97f4a7c15u;
  const auto next = [&seed](std::uint64_t n) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed % n;
  };
  // Signatures from a lone constant up; small ones let a variable right side
  // refute nothing but the theorems' weaker counts.
  const std::vector<std::vector<std::pair<std::string, int>>> signatures = {
      {{"a", 0}}, {{"a", 0}, {"f", 1}}, {{"a", 0}, {"b", 0}, {"f", 1}}, {{"a", 0}, {"b", 0}, {"f", 1}, {"g", 2}}};
  const std::vector<std::pair<std::string, int>>* sig = nullptr;
  // A term of depth at most `depth` over sig whose variables are fresh: x0, x1, ...
  int vars = 0;
  std::function<std::string(int)> term = [&](int depth) -> std::string {
    const auto& [f, n] = (*sig)[next(sig->size())];
    if (next(3) == 0 || (depth == 0 && n > 0)) return "x" + std::to_string(vars++);
    if (n == 0) return f;
    std::string out = f + "(";
    for (int i = 0; i < n; ++i) out += (i ? "," : "") + term(depth - 1);
    return out + ")";
  };
  const std::vector<std::string> theorems = {"CR => UNC", "CR => NFP", "NFP => UNC"};
  for (int n = 0; n < 24; ++n) {
    sig = &signatures[next(signatures.size())];
    std::string rules;
    const std::uint64_t count = 1 + next(3);
    for (std::uint64_t i = 0; i < count; ++i) {
      vars = 0;
      const std::string lhs = term(2);
      rules += "  " + lhs + " -> " + term(1);
    }
    std::string declared;
    for (int v = 0; v < 8; ++v) declared += " x" + std::to_string(v);
    const std::string file = "s" + std::to_string(n) + ".trs";
    std::string sigText;
    for (const auto& [f, arity] : *sig) sigText += " (" + f + " " + std::to_string(arity) + ")";
    dir.write(file, "(VAR" + declared + ") (SIG" + sigText + ") (RULES" + rules + ")\n");
    for (const auto& theorem : theorems)
      for (const bool lv : {false, true}) {
        std::vector<std::string> args = {"-S", "a 0", "-R", "0", "-D", "0", theorem, file};
        if (lv) args.insert(args.begin(), "-l");
        SCOPED_TRACE("tarngen " + joinArgs(args) + " over" + rules);
        const Outcome r = runTarngen(args, std::chrono::seconds(30), Streams::Separate, dir.path);
        ASSERT_FALSE(r.timedOut);
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find("\nSuccessfully found TRSs:\n    \n"), std::string::npos) << r.out;
      }
  }
}
