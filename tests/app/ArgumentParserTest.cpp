/*
 * Feeds argument lists to the command line parser together with the program's own option table,
 * and compares what comes back with literal expectations. The parser returns its result as data:
 * actions in the order given, operands, and error texts, so one call can be checked from several
 * sides. Accepted lines are checked for having no errors as well as for their actions. Because the
 * real table is used, adding or renaming an option can change which prefixes are unique and which
 * entries an ambiguity message lists.
 */
#include "ArgumentParser.hpp"

#include <gtest/gtest.h>

#include "app/ExpectedTexts.hpp"

using namespace tarn::app;

namespace {
CommandLine parse(std::vector<std::string> args) { return parseCommandLine(args, optionTable()); }

// Flattens the actions to pairs, which compare with ==, keeping order and repeats: "-? -?" stays
// two Help entries. A flag and an empty value both show as "".
std::vector<std::pair<OptionKind, std::string>> actionsOf(const CommandLine& c) {
  std::vector<std::pair<OptionKind, std::string>> out;
  for (const auto& a : c.actions) out.emplace_back(a.kind, a.value);
  return out;
}
}  // namespace

TEST(Usage, TextIsExact) { EXPECT_EQ(usageText(), tarn::app::testing::kUsage); }

TEST(CommandLineParser, EverySpellingOfAValue) {
  const std::vector<std::vector<std::string>> spellings = {{"-n3"},        {"-n", "3"},   {"--num=3"},
                                                           {"--num", "3"}, {"--nu", "3"}, {"--n=3"}};
  for (const auto& s : spellings) {
    auto c = parse(s);
    // Stops at the first spelling that is refused, since its actions would say nothing more.
    ASSERT_TRUE(c.errors.empty()) << s[0];
    EXPECT_EQ(actionsOf(c), (std::vector<std::pair<OptionKind, std::string>>{{OptionKind::Num, "3"}})) << s[0];
  }
}

TEST(CommandLineParser, PrefixesAndClusters) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::pair<OptionKind, std::string>> actions;
    std::vector<std::string> operands;
  };
  // A value is taken as it stands: "-n" followed by "-l" gives "-l", "-n=3" keeps the equals sign,
  // and "--" after "--num" is the number's value. Elsewhere "--" ends the options, and so does the
  // dash inside "-l-", which makes the following "-n" an operand. A lone "-" is an operand too.
  const std::vector<Case> cases = {
      {{"--verb"}, {{OptionKind::History, ""}}, {}},
      {{"--hist"}, {{OptionKind::History, ""}}, {}},
      {{"--sigS", "2"}, {{OptionKind::SigStep, "2"}}, {}},
      {{"--mi", "2"}, {{OptionKind::MinNumRules, "2"}}, {}},
      {{"-lh"}, {{OptionKind::Lv, ""}, {OptionKind::Help, ""}}, {}},
      {{"-n", "-l"}, {{OptionKind::Num, "-l"}}, {}},
      {{"-n=3"}, {{OptionKind::Num, "=3"}}, {}},
      {{"--num="}, {{OptionKind::Num, ""}}, {}},
      {{"-", "--", "-n"}, {}, {"-", "-n"}},
      {{"-l-", "-n"}, {{OptionKind::Lv, ""}}, {"-n"}},
      {{"P", "-n", "2", "f.trs"}, {{OptionKind::Num, "2"}}, {"P", "f.trs"}},
      {{"-?", "-?"}, {{OptionKind::Help, ""}, {OptionKind::Help, ""}}, {}},
      {{"--num", "--"}, {{OptionKind::Num, "--"}}, {}},
  };
  // The first argument labels a failure, so a case must have at least one.
  for (const auto& c : cases) {
    auto r = parse(c.args);
    EXPECT_TRUE(r.errors.empty()) << c.args[0];
    EXPECT_EQ(actionsOf(r), c.actions) << c.args[0];
    EXPECT_EQ(r.operands, c.operands) << c.args[0];
  }
}

TEST(CommandLineParser, MessagesAreExact) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> errors;
  };
  // "-l" takes no value, so the 5 in "-l5" is read as a further short option. Ambiguity lists pad
  // their columns to the widest entry shown, not to the whole table.
  const std::vector<Case> cases = {
      {{"-x"}, {"unrecognized option `-x'\n"}},
      {{"--foo=3"}, {"unrecognized option `--foo=3'\n"}},
      {{"-n"}, {"option `-n' requires an argument NUM\n"}},
      {{"--num"}, {"option `--num' requires an argument NUM\n"}},
      {{"--lv="}, {"option `--lv' doesn't allow an argument\n"}},
      {{"-xy"}, {"unrecognized option `-x'\n", "unrecognized option `-y'\n"}},
      {{"-l5"}, {"unrecognized option `-5'\n"}},
      // Missing values come before unrecognised options, whatever the order.
      {{"-x", "--num"}, {"option `--num' requires an argument NUM\n", "unrecognized option `-x'\n"}},
      {{"--max"},
       {"option `--max' is ambiguous; could be one of:\n"
        "  -A NUM  --maxArity=NUM     maximal arity in generated signature, default: 3\n"
        "  -D NUM  --maxDepth=NUM     maximum depth, default: 3\n"
        "  -R NUM  --maxNumRules=NUM  maximum number of rules, default: 3\n"}},
      {{"--h"},
       {"option `--h' is ambiguous; could be one of:\n"
        "  -h, -?  --help                print usage information\n"
        "          --verbose, --history  activate additional history output\n"}},
      {{"--sig=1"},
       {"option `--sig' is ambiguous; could be one of:\n"
        "  -S STRING  --signature=STRING  signature, default: creates sig with sigstep (-s)\n"
        "  -s NUM     --sigStep=NUM       steps to generate default signature, default: 2\n"}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.args).errors, c.errors) << c.args[0];
}

TEST(CommandLineParser, AmbiguousMListsFourEntriesInTableOrder) {
  auto errors = parse({"--m"}).errors;
  // Guards the index below: without an error, errors[0] would be out of range.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0],
            "option `--m' is ambiguous; could be one of:\n"
            "  -A NUM  --maxArity=NUM     maximal arity in generated signature, default: 3\n"
            "  -D NUM  --maxDepth=NUM     maximum depth, default: 3\n"
            "  -r NUM  --minNumRules=NUM  minimum number of rules, default: 0\n"
            "  -R NUM  --maxNumRules=NUM  maximum number of rules, default: 3\n");
}
