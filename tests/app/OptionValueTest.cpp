/*
 * Pins down how applyOption turns an option's kind and text into changes to Options and a separate
 * job count, or into a FatalError. Two helpers run it from fresh defaults: one applies a list of
 * actions in order and returns the resulting Options, the other applies a single action and
 * returns its error text. The tests move from number range and error positions through accepted
 * lists and signatures to rules between options, such as order, replacement and limits. Expected
 * messages are compared whole, so a change of wording, quoting or column fails here.
 */
#include <gtest/gtest.h>

#include "ArgumentParser.hpp"

using namespace tarn::app;

namespace {

// The fatal-stop description of applying one option to the defaults, or ""
// when it succeeds.
std::string failureOf(OptionKind kind, const std::string& value) {
  // Fresh values on each call keep one case from affecting the next; both are dropped, since the
  // caller wants just the message.
  Options o;
  std::int64_t jobs = 1;
  try {
    applyOption({kind, value}, o, jobs);
  } catch (const tarn::util::FatalError& e) {
    // Any other exception type passes through and fails the test instead of being compared as
    // text.
    return e.what();
  }
  return "";
}

// Later actions see what earlier ones left in the same Options, so the order of the list matters.
// The job count is discarded, and a FatalError passes to the caller, which makes an unexpected
// refusal a test failure.
Options apply(std::vector<OptionAction> actions) {
  Options o;
  std::int64_t jobs = 1;
  for (const auto& a : actions) applyOption(a, o, jobs);
  return o;
}

}  // namespace

TEST(OptionValues, NumbersWrapOnlyWithinRange) {
  struct Case {
    std::string digits;
    std::int64_t value;
  };
  // Leading zeros do not count towards the limit: the 23-digit text still equals INT64_MAX, so a
  // check on text length would refuse it wrongly. White space after the digits is accepted.
  const std::vector<Case> cases = {
      {"42", 42}, {"007", 7}, {"3\t\n", 3}, {"9223372036854775807", INT64_MAX}, {"00009223372036854775807", INT64_MAX}};
  for (const auto& c : cases) EXPECT_EQ(apply({{OptionKind::Num, c.digits}}).num, c.value) << c.digits;
}

TEST(OptionValues, TooLargeNumbersAreRejectedNotWrapped) {
  EXPECT_EQ(failureOf(OptionKind::Num, "9223372036854775808"),
            "user error (num (-n): the number 9223372036854775808 is too large (at most 9223372036854775807))");
  // This is 2^64 + 1, which would become 1 if reduced modulo 2^64 and so pass as a plausible
  // depth.
  EXPECT_EQ(failureOf(OptionKind::MaxDepth, "18446744073709551617"),
            "user error (maxDepth (-D): the number 18446744073709551617 is too large (at most "
            "9223372036854775807))");
  // The first number is fine, so the message has to name the one that overflowed.
  EXPECT_EQ(failureOf(OptionKind::Arity, "1 99999999999999999999"),
            "user error (arity (-a): the number 99999999999999999999 is too large (at most 9223372036854775807))");
  EXPECT_EQ(failureOf(OptionKind::Signature, "f 99999999999999999999"),
            "user error (signature: the number 99999999999999999999 is too large (at most "
            "9223372036854775807))");
  EXPECT_EQ(failureOf(OptionKind::Jobs, "99999999999999999999"),
            "user error (jobs (-j): the number 99999999999999999999 is too large (at most 9223372036854775807))");
}

TEST(OptionValues, RejectedValuesGiveThePositionedText) {
  struct Case {
    OptionKind kind;
    std::string value;
    std::string text;
  };
  // Columns start at 1 and a tab moves to the next stop of eight: in "3\tx" the tab sits in column
  // 2, so x is reported at column 9. A line feed starts a new line at column 1. Names take digits
  // too, so "f2" is one name whose arity is missing at column 3, and in "f 2 3" the 3 is a second
  // name without an arity.
  const std::vector<Case> cases = {
      {OptionKind::Vars, "", "\"vars (-v)\" (line 1, column 1):\nunexpected end of input\nexpecting digit"},
      {OptionKind::MaxDepth, "-1", "\"maxDepth (-D)\" (line 1, column 1):\nunexpected \"-\"\nexpecting digit"},
      {OptionKind::Num, " 3", "\"num (-n)\" (line 1, column 1):\nunexpected \" \"\nexpecting digit"},
      {OptionKind::Vars, "3x",
       "\"vars (-v)\" (line 1, column 2):\nunexpected 'x'\nexpecting digit, white space or end of input"},
      {OptionKind::SigStep, "1.5",
       "\"sigStep (-s)\" (line 1, column 2):\nunexpected '.'\nexpecting digit, white space or end of input"},
      {OptionKind::MaxNumRules, "3 4",
       "\"maxNumRules (-R)\" (line 1, column 3):\nunexpected '4'\nexpecting space or end of input"},
      {OptionKind::Vars, "3\tx", "\"vars (-v)\" (line 1, column 9):\nunexpected 'x'\nexpecting space or end of input"},
      {OptionKind::Arity, "2,1", "\"arity (-a)\" (line 1, column 2):\nunexpected ','\nexpecting digit or end of input"},
      {OptionKind::Arity, "2 -1",
       "\"arity (-a)\" (line 1, column 3):\nunexpected '-'\nexpecting digit or end of input"},
      {OptionKind::Arity, " ", "\"arity (-a)\" (line 1, column 1):\nunexpected ' '\nexpecting digit or end of input"},
      {OptionKind::Signature, "(f 2)", "\"signature\" (line 1, column 1):\nunexpected '('\nexpecting end of input"},
      {OptionKind::Signature, "f 2,g 1", "\"signature\" (line 1, column 4):\nunexpected ','\nexpecting end of input"},
      {OptionKind::Signature, "f",
       "\"signature\" (line 1, column 2):\nunexpected end of input\nexpecting white space or digit"},
      {OptionKind::Signature, "f2",
       "\"signature\" (line 1, column 3):\nunexpected end of input\nexpecting white space or digit"},
      {OptionKind::Signature, "f(2",
       "\"signature\" (line 1, column 2):\nunexpected \"(\"\nexpecting white space or digit"},
      {OptionKind::Signature, "f x", "\"signature\" (line 1, column 3):\nunexpected \"x\"\nexpecting space or digit"},
      {OptionKind::Signature, "f 2 3",
       "\"signature\" (line 1, column 6):\nunexpected end of input\nexpecting white space or digit"},
      {OptionKind::Signature, "f\t2",
       "\"signature\" (line 1, column 10):\nunexpected end of input\nexpecting white space or digit"},
      {OptionKind::Signature, "f\n\nx",
       "\"signature\" (line 3, column 1):\nunexpected \"x\"\nexpecting space or digit"},
      {OptionKind::Signature, "\t",
       "\"signature\" (line 1, column 9):\nunexpected end of input\nexpecting white space or digit"},
  };
  for (const auto& c : cases) EXPECT_EQ(failureOf(c.kind, c.value), "user error (" + c.text + ")") << c.value;
}

TEST(OptionValues, AcceptedListsAndSignatures) {
  using S = tarn::util::RankedSignature;
  EXPECT_EQ(apply({{OptionKind::Arity, ""}}).signature, S{});
  // Arities carry no names, so symbols are named c0, c1, c2 by position.
  EXPECT_EQ(apply({{OptionKind::Arity, "2 0 1"}}).signature, (S{{"c0", 2}, {"c1", 0}, {"c2", 1}}));
  EXPECT_EQ(apply({{OptionKind::Arity, "21"}}).signature, (S{{"c0", 21}}));
  EXPECT_EQ(apply({{OptionKind::Arity, "2\t\t0"}}).signature, (S{{"c0", 2}, {"c1", 0}}));
  // An arity ends at the first non-digit, so "f 2g 0" holds two entries, while a name runs on to
  // white space and may be "3" or "+". Repeated names are kept in order. The bytes C2 A0, a
  // no-break space in UTF-8, do not end a name.
  const std::vector<std::pair<std::string, S>> sigs = {
      {"", {}},
      {"f 2 g 0", {{"f", 2}, {"g", 0}}},
      {"f 2g 0", {{"f", 2}, {"g", 0}}},
      {"f 2 3 0", {{"f", 2}, {"3", 0}}},
      {"+ 2 - 1", {{"+", 2}, {"-", 1}}},
      {"f 2 f 3", {{"f", 2}, {"f", 3}}},
      {"f\n2", {{"f", 2}}},
      {"f \t2", {{"f", 2}}},
      {"f1 2", {{"f1", 2}}},
      {"f 23", {{"f", 23}}},
      {"\xC3\xA9\xC2\xA0x 1", {{"\xC3\xA9\xC2\xA0x", 1}}},
  };
  for (const auto& [value, expected] : sigs)
    EXPECT_EQ(apply({{OptionKind::Signature, value}}).signature, expected) << value;
}

TEST(OptionActions, RulesBoundsAndRepeats) {
  // A maximum set after the minimum is stored as given, even below it.
  auto o = apply({{OptionKind::MinNumRules, "5"}, {OptionKind::MaxNumRules, "2"}});
  EXPECT_EQ(o.minNumRules, 5);
  EXPECT_EQ(o.maxNumRules, 2);
  // In the opposite order the minimum lifts the maximum from 2 to 5.
  o = apply({{OptionKind::MaxNumRules, "2"}, {OptionKind::MinNumRules, "5"}});
  EXPECT_EQ(o.minNumRules, 5);
  EXPECT_EQ(o.maxNumRules, 5);
  o = apply({{OptionKind::MinNumRules, "2"}});
  EXPECT_EQ(o.minNumRules, 2);
  EXPECT_EQ(o.maxNumRules, 3);
  // Arity and Signature write the same field, and the later one replaces the earlier instead of
  // adding to it.
  o = apply(
      {{OptionKind::Arity, "2"}, {OptionKind::Signature, "f 1"}, {OptionKind::History, ""}, {OptionKind::Lv, ""}});
  EXPECT_EQ(o.signature, (tarn::util::RankedSignature{{"f", 1}}));
  EXPECT_TRUE(o.history);
  EXPECT_TRUE(o.lv);
  // An empty signature is a valid value that clears the previous one.
  o = apply({{OptionKind::Signature, "f 1"}, {OptionKind::Signature, ""}});
  EXPECT_TRUE(o.signature.empty());
}

TEST(OptionActions, Jobs) {
  Options o;
  std::int64_t jobs = 1;
  // Blanks in front are accepted here, whereas Num refuses " 3" at column 1.
  applyOption({OptionKind::Jobs, " 4 "}, o, jobs);
  EXPECT_EQ(jobs, 4);
  applyOption({OptionKind::Jobs, "3"}, o, jobs);
  EXPECT_EQ(jobs, 3);
  // The job count goes to its own variable and leaves Options equal to the defaults.
  EXPECT_EQ(o, Options{});
  EXPECT_EQ(failureOf(OptionKind::Jobs, "0"), "user error (the number of jobs (0) must be positive)");
  EXPECT_EQ(failureOf(OptionKind::Jobs, "-2"), "user error (the number of jobs (-2) must be positive)");
  // A minus sign parses, even apart from its digits, so negatives reach the positivity check and
  // are printed as -2.
  EXPECT_EQ(failureOf(OptionKind::Jobs, "- 2"), "user error (the number of jobs (-2) must be positive)");
  EXPECT_EQ(failureOf(OptionKind::Jobs, "x"), "jobs (-j): no parse");
  EXPECT_EQ(failureOf(OptionKind::Jobs, ""), "jobs (-j): no parse");
  EXPECT_EQ(failureOf(OptionKind::Jobs, "4 4"), "jobs (-j): no parse");
}

TEST(OptionActions, NoSystemsToSynthesiseIsRefused) {
  // The check works on the parsed value, hence "000" is reported as 0.
  for (const char* zero : {"0", "000", "0 "})
    EXPECT_EQ(failureOf(OptionKind::Num, zero), "user error (num (-n): the number of systems (0) must be positive)")
        << zero;
  EXPECT_EQ(failureOf(OptionKind::Num, "1"), "");
  // The refused value leaves the options as they were.
  Options o;
  std::int64_t jobs = 1;
  applyOption({OptionKind::Num, "3"}, o, jobs);
  // The refusal has to come before the field is written, or the 3 set above would be lost.
  EXPECT_THROW(applyOption({OptionKind::Num, "0"}, o, jobs), tarn::util::FatalError);
  EXPECT_EQ(o.num, 3);
}

TEST(OptionActions, AritiesAreBoundedAsInProblemFiles) {
  // 65535 is the largest arity accepted; the cases below start one above it.
  EXPECT_EQ(apply({{OptionKind::Signature, "f 65535 a 0"}}).signature,
            (tarn::util::RankedSignature{{"f", 65535}, {"a", 0}}));
  EXPECT_EQ(apply({{OptionKind::Arity, "65535 0"}}).signature, (tarn::util::RankedSignature{{"c0", 65535}, {"c1", 0}}));
  EXPECT_EQ(failureOf(OptionKind::Signature, "a 0 f 65536"),
            "user error (signature: arity 65536 of symbol f exceeds the supported maximum of 65535)");
  EXPECT_EQ(failureOf(OptionKind::Signature, "g 1 h 9223372036854775807"),
            "user error (signature: arity 9223372036854775807 of symbol h exceeds the supported maximum of 65535)");
  // The symbol in the message is the generated name, counted from zero, so the third number
  // belongs to c2.
  EXPECT_EQ(failureOf(OptionKind::Arity, "0 0 1000000"),
            "user error (arity (-a): arity 1000000 of symbol c2 exceeds the supported maximum of 65535)");
  // A number beyond 64 bits is refused as such first.
  EXPECT_EQ(failureOf(OptionKind::Arity, "99999999999999999999"),
            "user error (arity (-a): the number 99999999999999999999 is too large (at most 9223372036854775807))");
}
