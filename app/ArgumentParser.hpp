// The command line: the option table, the usage text, the permuting option
// parser with its exact messages, and the actions that apply the options to
// the record of Options.hpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Options.hpp"
#include "Util/Error.hpp"
#include "Util/Parser.hpp"
#include "Util/RankedSignature.hpp"

namespace tarn::app {

// What an option does when its action runs; one per table row.
enum class OptionKind {
  Help,
  History,
  Lv,
  Num,
  Signature,
  Arity,
  SigStep,
  MaxArity,
  MaxDepth,
  MinNumRules,
  MaxNumRules,
  Vars,
  Jobs,
};

struct OptionEntry {
  std::string shortLetters;            // each char one letter (all ASCII)
  std::vector<std::string> longNames;  // non-empty
  std::optional<std::string> argName;  // set when the option takes a value
  OptionKind kind;
  std::string description;
};

const std::vector<OptionEntry>& optionTable();

// One recognised option occurrence, bound to its value when it takes one.
struct OptionAction {
  OptionKind kind;
  std::string value;
};

struct CommandLine {
  std::vector<OptionAction> actions;
  std::vector<std::string> operands;
  std::vector<std::string> errors;
};

CommandLine parseCommandLine(const std::vector<std::string>& args, const std::vector<OptionEntry>& table);

std::string formatOptionTable(const std::string& header, const std::vector<OptionEntry>& entries);

const std::string& usageHeader();
const std::string& usageText();

// ------------------------------------------------------------ option values

// A number as written: its value modulo 2^64 and whether the digits exceed
// the signed 64-bit range (such a value is rejected rather than wrapped).
struct OptionNumber {
  std::int64_t value = 0;
  bool tooLarge = false;
  std::string digits;
};

util::Reply<OptionNumber> parseNumber(util::State& s);
util::Reply<std::vector<OptionNumber>> parseArities(util::State& s);
util::Reply<std::pair<std::string, OptionNumber>> parseSignatureEntry(util::State& s);
util::Reply<std::vector<std::pair<std::string, OptionNumber>>> parseSignature(util::State& s);

// Runs p over the whole value under the source name; a failure stops the run
// with a user error holding the positioned parse-error text.
template <class P>
util::ValueOf<P> runOptionParser(P&& p, const std::string& sourceName, const std::string& value) {
  util::Input input(value, sourceName);
  util::State s = input.start();
  util::Seq q(s);
  auto v = q(p);
  if (v && q(util::eof)) return std::move(*v);
  util::fatal("user error (" + util::showParseError(q.fail().error) + ")");
}

// What an action asks of the run after it has applied its option.
enum class ActionOutcome { Continue, Help };

// Applies one option to the options and the thread count. Bad values stop
// the run (fatal stop); help is left to the caller, which prints the usage.
ActionOutcome applyOption(const OptionAction& action, Options& options, std::int64_t& jobs);

}  // namespace tarn::app
