// Texts that several test programs expect the tool to print exactly.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tarn::app::testing {

// The adjacent literals are joined without a separator, so each line carries its own line break,
// the last one included. A test that compares the whole text also depends on the tab after
// "Usage:" and on the column spacing.
inline const std::string kUsage =
    "Usage:\ttarngen [OPTION]... FORMULA [FILE.trs]...\n"
    "Synthesise one or more systems with property FORMULA.\n"
    "\n"
    "OPTIONS:\n"
    "\n"
    "  -h, -?     --help                print usage information\n"
    "             --verbose, --history  activate additional history output\n"
    "  -l         --lv                  search for linear variable separated ES\n"
    "  -n NUM     --num=NUM             number of systems to synthesise, default: 1\n"
    "  -S STRING  --signature=STRING    signature, default: creates sig with sigstep (-s)\n"
    "  -a STRING  --arity=STRING        signature with arities, default: creates sig with sigstep (-s)\n"
    "  -s NUM     --sigStep=NUM         steps to generate default signature, default: 2\n"
    "  -A NUM     --maxArity=NUM        maximal arity in generated signature, default: 3\n"
    "  -D NUM     --maxDepth=NUM        maximum depth, default: 3\n"
    "  -r NUM     --minNumRules=NUM     minimum number of rules, default: 0\n"
    "  -R NUM     --maxNumRules=NUM     maximum number of rules, default: 3\n"
    "  -v NUM     --vars=NUM            maximum number of variables, default: 1\n"
    "  -j NUM     --jobs=NUM            set number of jobs to run in parallel, default: 1\n";

// The property block of a formula text, without the final line break: both
// sections flat; a line feed turned into a blank; the Property section
// broken; both broken, the disjunction one operand per line.
inline const std::vector<std::pair<std::string, std::string>>& propertyBlockExamples() {
  // In the representation a variable becomes a number counted from the innermost quantifier: under
  // "forall left, right", right is 0 and left is 1. In the second entry the line feed turns into
  // one blank and the two blanks after it stay, so three follow the bracket. The third formula has
  // 78 characters, 88 with its label, and moves to a line of its own; the fourth has 91 and still
  // is not split, while its representation is.
  static const std::vector<std::pair<std::string, std::string>> examples = {
      {"forall x (x = x)", "Property: forall x (x = x)\n\nInternal representation: ∀(0 = 0)"},
      {"forall x (\n  x = x)", "Property: forall x (   x = x)\n\nInternal representation: ∀(0 = 0)"},
      {"forall left, right (left = right | right = left | left = left | right = right)",
       "Property:\n"
       "    forall left, right (left = right | right = left | left = left | right = right)\n"
       "\n"
       "Internal representation: ∀(∀((1 = 0 ∨ 0 = 1 ∨ 1 = 1 ∨ 0 = 0)))"},
      {"forall x, y (x = y | y = x | x = x | y = y | x = y | y = x | x = x | y = y | x = y | y = x)",
       "Property:\n"
       "    forall x, y (x = y | y = x | x = x | y = y | x = y | y = x | x = x | y = y | x = y | y = x)\n"
       "\n"
       "Internal representation:\n"
       "    ∀(∀((1 = 0\n"
       "    ∨ 0 = 1\n"
       "    ∨ 1 = 1\n"
       "    ∨ 0 = 0\n"
       "    ∨ 1 = 0\n"
       "    ∨ 0 = 1\n"
       "    ∨ 1 = 1\n"
       "    ∨ 0 = 0\n"
       "    ∨ 1 = 0\n"
       "    ∨ 0 = 1)))"},
  };
  // The list is built on the first call and lives until the program ends, so callers may keep the
  // reference.
  return examples;
}

}  // namespace tarn::app::testing
