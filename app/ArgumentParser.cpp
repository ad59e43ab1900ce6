/*
 * Turns the program's arguments into option actions, operands and error texts, lays out the usage
 * table, and applies the actions to an options record. Splitting and applying are separate steps:
 * the splitter matches names against a table and passes values on as unread text, so a malformed
 * number only comes to light when its action is applied. Splitting errors are collected for the
 * caller, while a bad value ends in util::fatal. Most values go through small parsers that
 * runOptionParser holds to the whole text, with range checks after them; the thread count has a
 * reader of its own.
 */
#include "ArgumentParser.hpp"

#include <algorithm>
#include <cstddef>

#include "Problem/Parse.hpp"
#include "Util/RuleClass.hpp"
#include "Util/Utf8.hpp"

namespace tarn::app {

// Built once, at the first call. The defaults in the descriptions are read from defaultOptions, so
// the help text follows a change there; the one for jobs is written out, since the thread count is
// kept outside Options. Row order is the order of the printed usage.
const std::vector<OptionEntry>& optionTable() {
  static const std::vector<OptionEntry> table = [] {
    const Options d = defaultOptions();
    auto dflt = [](std::int64_t v) { return ", default: " + std::to_string(v); };
    return std::vector<OptionEntry>{
        {"h?", {"help"}, std::nullopt, OptionKind::Help, "print usage information"},
        {"", {"verbose", "history"}, std::nullopt, OptionKind::History, "activate additional history output"},
        {"l", {"lv"}, std::nullopt, OptionKind::Lv, "search for linear variable separated ES"},
        {"n", {"num"}, "NUM", OptionKind::Num, "number of systems to synthesise" + dflt(d.num)},
        {"S", {"signature"}, "STRING", OptionKind::Signature, "signature, default: creates sig with sigstep (-s)"},
        {"a", {"arity"}, "STRING", OptionKind::Arity, "signature with arities, default: creates sig with sigstep (-s)"},
        {"s", {"sigStep"}, "NUM", OptionKind::SigStep, "steps to generate default signature" + dflt(d.sigStep)},
        {"A", {"maxArity"}, "NUM", OptionKind::MaxArity, "maximal arity in generated signature" + dflt(d.maxArity)},
        {"D", {"maxDepth"}, "NUM", OptionKind::MaxDepth, "maximum depth" + dflt(d.maxDepth)},
        {"r", {"minNumRules"}, "NUM", OptionKind::MinNumRules, "minimum number of rules" + dflt(d.minNumRules)},
        {"R", {"maxNumRules"}, "NUM", OptionKind::MaxNumRules, "maximum number of rules" + dflt(d.maxNumRules)},
        {"v", {"vars"}, "NUM", OptionKind::Vars, "maximum number of variables" + dflt(d.vars)},
        {"j", {"jobs"}, "NUM", OptionKind::Jobs, "set number of jobs to run in parallel, default: 1"},
    };
  }();
  return table;
}

namespace {

// Length in bytes of the UTF-8 sequence that starts at s[i].
std::size_t sequenceLength(const std::string& s, std::size_t i) {
  // Bytes of the form 10xxxxxx continue a sequence: for C3 A9 the second byte passes the mask and
  // the length is 2, while an ASCII letter gives 1. The size check ends the count at a sequence
  // cut short.
  std::size_t n = 1;
  while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

// Column widths count code points, not bytes.
std::size_t codeWidth(const std::string& s) { return static_cast<std::size_t>(util::codePointWidth(s)); }

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += ", ";
    out += parts[i];
  }
  return out;
}

std::string quoted(const std::string& opt) { return "`" + opt + "'"; }

}  // namespace

// Works in two passes, because the padding of the first row depends on the widest cell of all
// rows. It serves the usage text and also the list of choices for an ambiguous long option.
std::string formatOptionTable(const std::string& header, const std::vector<OptionEntry>& entries) {
  struct Row {
    std::string shortCol, longCol, description;
  };
  std::vector<Row> rows;
  for (const auto& e : entries) {
    std::vector<std::string> shorts, longs;
    for (char c : e.shortLetters)
      shorts.push_back(e.argName ? std::string("-") + c + " " + *e.argName : std::string("-") + c);
    for (const auto& n : e.longNames) longs.push_back(e.argName ? "--" + n + "=" + *e.argName : "--" + n);
    // A description with line breaks continues in rows of its own.
    std::vector<std::string> lines;
    std::size_t start = 0;
    // At least one piece is pushed, even for an empty description, so lines[0] below exists. A
    // description "a", line feed, "b" gives two pieces, and the second gets a row with empty
    // option columns.
    while (true) {
      std::size_t nl = e.description.find('\n', start);
      if (nl == std::string::npos) {
        lines.push_back(e.description.substr(start));
        break;
      }
      lines.push_back(e.description.substr(start, nl - start));
      start = nl + 1;
    }
    rows.push_back({join(shorts), join(longs), lines[0]});
    for (std::size_t i = 1; i < lines.size(); ++i) rows.push_back({"", "", lines[i]});
  }
  // The widths are maxima over all rows, so the subtractions below cannot wrap around. In the
  // usage table "-S STRING" makes the first column 9 wide, and "-l" is followed by 7 blanks of
  // padding.
  std::size_t w1 = 0, w2 = 0;
  for (const auto& r : rows) {
    w1 = std::max(w1, codeWidth(r.shortCol));
    w2 = std::max(w2, codeWidth(r.longCol));
  }
  std::string out = header + "\n";
  for (const auto& r : rows) {
    out += "  " + r.shortCol + std::string(w1 - codeWidth(r.shortCol), ' ') + "  " + r.longCol +
           std::string(w2 - codeWidth(r.longCol), ' ') + "  " + r.description + "\n";
  }
  return out;
}

const std::string& usageHeader() {
  static const std::string header =
      "Usage:\ttarngen [OPTION]... FORMULA [FILE.trs]...\n"
      "Synthesise one or more systems with property FORMULA.\n"
      "\n"
      "OPTIONS:\n";
  return header;
}

// The header already ends in a line feed and the formatter adds another, which puts the empty line
// between "OPTIONS:" and the first row.
const std::string& usageText() {
  static const std::string text = formatOptionTable(usageHeader(), optionTable());
  return text;
}

// Options and operands may be mixed, and each list keeps the order of the command line, so
// applying the actions in turn lets a later option override an earlier one. Nothing stops at an
// error: the message is stored and the scan goes on. A lone "-" is an operand.
CommandLine parseCommandLine(const std::vector<std::string>& args, const std::vector<OptionEntry>& table) {
  CommandLine out;
  std::vector<std::string> unrecognized;  // reported after every other kind
  std::size_t i = 0;
  // The argument being examined; a short cluster leaves its rest here.
  std::optional<std::string> pending;
  // Takes the next argument whatever it looks like: in "-n -l" the text "-l" becomes the value of
  // -n, and a "--" taken this way does not end the options.
  auto nextValue = [&]() -> std::optional<std::string> {
    if (i < args.size()) return args[i++];
    return std::nullopt;
  };
  while (pending || i < args.size()) {
    // The rest of a cluster comes before the next argument, so i must not move while pending is
    // set.
    std::string arg = pending ? *pending : args[i++];
    pending.reset();
    if (arg == "--") {
      while (i < args.size()) out.operands.push_back(args[i++]);
      break;
    }
    if (arg.size() > 2 && arg[0] == '-' && arg[1] == '-') {
      const std::string body = arg.substr(2);
      const std::size_t eq = body.find('=');
      // Without "=", eq is npos and the name is the whole body. Only the first "=" splits, so
      // "--signature=a=b" has the value "a=b". "--num=" has an empty value, which still counts as
      // given and keeps the next argument from being taken.
      const std::string name = body.substr(0, eq);
      std::optional<std::string> value;
      if (eq != std::string::npos) value = body.substr(eq + 1);
      std::vector<const OptionEntry*> matches;
      for (const auto& e : table)
        if (std::find(e.longNames.begin(), e.longNames.end(), name) != e.longNames.end()) matches.push_back(&e);
      // Abbreviations are tried only when no name matches exactly, so a full name stays usable
      // even if it begins a longer one. "--maxD" finds maxDepth alone; "--max" fits maxArity,
      // maxDepth and maxNumRules and is reported as ambiguous.
      if (matches.empty()) {
        for (const auto& e : table)
          for (const auto& n : e.longNames)
            if (n.compare(0, name.size(), name) == 0) {
              matches.push_back(&e);
              // One match per entry is enough: an entry with two names that share the prefix would
              // otherwise be ambiguous with itself.
              break;
            }
      }
      const std::string opt = "--" + name;
      if (matches.empty()) {
        unrecognized.push_back("unrecognized option " + quoted(arg) + "\n");
      } else if (matches.size() > 1) {
        std::vector<OptionEntry> rows;
        for (const auto* m : matches) rows.push_back(*m);
        out.errors.push_back(formatOptionTable("option " + quoted(opt) + " is ambiguous; could be one of:", rows));
      } else {
        const OptionEntry& e = *matches[0];
        if (!e.argName) {
          if (value)
            out.errors.push_back("option " + quoted(opt) + " doesn't allow an argument\n");
          else
            out.actions.push_back({e.kind, ""});
        } else if (value) {
          out.actions.push_back({e.kind, *value});
        } else if (auto v = nextValue()) {
          out.actions.push_back({e.kind, *v});
        } else {
          out.errors.push_back("option " + quoted(opt) + " requires an argument " + *e.argName + "\n");
        }
      }
      continue;
    }
    if (arg.size() > 1 && arg[0] == '-') {
      // Takes a whole character rather than a byte, so that a message about a non-ASCII letter
      // does not quote half of it. Such a letter is longer than one byte and skips the table
      // search, whose short letters are ASCII.
      const std::size_t len = sequenceLength(arg, 1);
      const std::string letter = arg.substr(1, len);
      const std::string rest = arg.substr(1 + len);
      const OptionEntry* entry = nullptr;
      if (letter.size() == 1)
        for (const auto& e : table)
          if (e.shortLetters.find(letter[0]) != std::string::npos) {
            entry = &e;
            break;
          }
      const std::string opt = "-" + letter;
      if (entry && entry->argName) {
        // For an option with a value the rest of the cluster is that value, not more letters:
        // "-n5" and "-n 5" both give "5". In "-ln5", l is handled first and "-n5" is examined
        // next.
        if (!rest.empty()) {
          out.actions.push_back({entry->kind, rest});
        } else if (auto v = nextValue()) {
          out.actions.push_back({entry->kind, *v});
        } else {
          out.errors.push_back("option " + quoted(opt) + " requires an argument " + *entry->argName + "\n");
        }
        continue;
      }
      if (entry)
        out.actions.push_back({entry->kind, ""});
      else
        unrecognized.push_back("unrecognized option " + quoted(opt) + "\n");
      // Puts the dash back so that the next round reads the remaining letters as a cluster: "-lh"
      // leaves "-h". This also happens after an unrecognized letter, so one bad letter does not
      // hide the others.
      if (!rest.empty()) pending = "-" + rest;
      continue;
    }
    out.operands.push_back(arg);
  }
  out.errors.insert(out.errors.end(), unrecognized.begin(), unrecognized.end());
  return out;
}

}  // namespace tarn::app

namespace tarn::app {

namespace {

using util::Reply;
using util::Seq;
using util::State;

// ASCII digits only; digits of other scripts are not accepted in numbers.
bool isDigitChar(char32_t c) { return c >= U'0' && c <= U'9'; }

// Everything but ( ) " , | \ blank and line feed continues a name.
bool isIdentifierChar(char32_t c) {
  // Digits belong to names too, so "f2" is one name and a blank has to separate a symbol from its
  // arity, as in "f 2".
  return c != U'(' && c != U')' && c != U'"' && c != U',' && c != U'|' && c != U'\\' && c != U' ' && c != U'\n';
}

Reply<char32_t> digit(State& s) { return util::charTest(s, isDigitChar, "digit"); }

// Never fails: an oversized number is only marked, and the caller must look at the mark before
// using the value, which has wrapped by then. Leading zeros are dropped for the size test but the
// last digit stays, so "007" is judged as "7" and "000" as "0".
OptionNumber toNumber(const std::u32string& digits) {
  OptionNumber n;
  n.value = util::decimalModulo64(digits);
  n.digits = util::encodeUtf8(digits);
  std::size_t first = 0;
  while (first + 1 < digits.size() && digits[first] == U'0') ++first;
  const std::u32string significant = digits.substr(first);
  static const std::u32string kMax = U"9223372036854775807";
  // Compares digits, not values. At equal length the order of the strings is the order of the
  // numbers: 9223372036854775808 has the same 19 digits as the maximum and is greater, so it is
  // too large; any 20 significant digits are.
  n.tooLarge = significant.size() > kMax.size() || (significant.size() == kMax.size() && significant > kMax);
  return n;
}

std::int64_t checkedNumber(const OptionNumber& n, const std::string& sourceName) {
  if (n.tooLarge)
    util::fatal("user error (" + sourceName + ": the number " + n.digits +
                " is too large (at most 9223372036854775807))");
  return n.value;
}

// The arity bound of problem files' SIG blocks holds for the options too.
std::int64_t checkedArity(const std::string& symbol, std::int64_t arity, const std::string& sourceName) {
  if (arity > problem::kMaxArity)
    util::fatal("user error (" + sourceName + ": " + util::arityAboveMaximum(symbol, arity) + ")");
  return arity;
}

// The result is never negative, since parseNumber takes no sign. Blanks may follow the number but
// not precede it.
std::int64_t numberValue(const OptionAction& a, const char* sourceName) {
  return checkedNumber(runOptionParser(parseNumber, sourceName, a.value), sourceName);
}

// The thread count: optional blanks, an optional minus sign, digits, blanks.
std::int64_t readJobs(const std::string& text) {
  // The sign is read although no negative count is accepted, so that "-4" gets the message that
  // the number must be positive instead of "no parse". Blanks may also stand between the sign and
  // the digits.
  const std::u32string t = util::decodeUtf8(text);
  std::size_t i = 0;
  auto skipWs = [&] {
    while (i < t.size() && util::isWhiteSpace(t[i])) ++i;
  };
  skipWs();
  bool negative = false;
  if (i < t.size() && t[i] == U'-') {
    negative = true;
    ++i;
    skipWs();
  }
  const std::size_t start = i;
  while (i < t.size() && isDigitChar(t[i])) ++i;
  const std::u32string digits = t.substr(start, i - start);
  skipWs();
  // Both tests are needed: "-" has no digits, and "4x" has digits but text left over.
  if (digits.empty() || i != t.size()) util::fatal("jobs (-j): no parse");
  OptionNumber n = toNumber(digits);
  checkedNumber(n, "jobs (-j)");
  // Cannot overflow, because checkedNumber has already limited the value to the range from 0 to
  // the signed maximum.
  const std::int64_t v = negative ? -n.value : n.value;
  if (v <= 0) util::fatal("user error (the number of jobs (" + std::to_string(v) + ") must be positive)");
  return v;
}

}  // namespace

// Needs at least one digit and takes the blanks after the number, not those before it. That lets
// repeated calls read a list: "12 0" gives 12, then 0.
Reply<OptionNumber> parseNumber(State& s) {
  Seq q(s);
  auto first = q(digit);
  if (!first) return q.fail();
  std::u32string digits(1, *first);
  auto rest = q([](State& st) { return util::many(st, digit); });
  if (!rest) return q.fail();
  digits.append(rest->begin(), rest->end());
  if (!q(util::skipSpaces)) return q.fail();
  return q.ok(toNumber(digits));
}

Reply<std::vector<OptionNumber>> parseArities(State& s) { return util::many(s, parseNumber); }

namespace {
Reply<std::string> parseIdentifier(State& s) {
  Seq q(s);
  auto first = q([](State& st) { return util::satisfy(st, isIdentifierChar); });
  if (!first) return q.fail();
  std::u32string name(1, *first);
  auto rest = q([](State& st) { return util::many(st, [](State& t) { return util::satisfy(t, isIdentifierChar); }); });
  if (!rest) return q.fail();
  name.append(rest->begin(), rest->end());
  if (!q(util::skipSpaces)) return q.fail();
  return q.ok(util::encodeUtf8(name));
}
}  // namespace

Reply<std::pair<std::string, OptionNumber>> parseSignatureEntry(State& s) {
  Seq q(s);
  auto name = q(parseIdentifier);
  if (!name) return q.fail();
  auto arity = q(parseNumber);
  if (!arity) return q.fail();
  return q.ok(std::make_pair(std::move(*name), std::move(*arity)));
}

// The blanks after each name and number are consumed with them, so entries follow each other
// directly: "f 2 a 0" gives f with arity 2 and a with arity 0.
Reply<std::vector<std::pair<std::string, OptionNumber>>> parseSignature(State& s) {
  return util::many(s, parseSignatureEntry);
}

// Changes only the field its option stands for, except that -r may also raise the maximum number
// of rules. Both -S and -a write the signature, so the one applied last wins.
ActionOutcome applyOption(const OptionAction& a, Options& o, std::int64_t& jobs) {
  switch (a.kind) {
    case OptionKind::Help: return ActionOutcome::Help;
    case OptionKind::History: o.history = true; break;
    case OptionKind::Lv: o.lv = true; break;
    case OptionKind::Num: {
      const std::int64_t n = numberValue(a, "num (-n)");
      // No system to synthesise leaves no candidate to search.
      if (n == 0) util::fatal("user error (num (-n): the number of systems (0) must be positive)");
      o.num = n;
      break;
    }
    case OptionKind::Signature: {
      util::RankedSignature sig;
      // The size check has to run before the arity bound: 18446744073709551617 wraps to 1 and
      // would pass as a small arity.
      for (const auto& [name, n] : runOptionParser(parseSignature, "signature", a.value))
        sig.emplace_back(name, checkedArity(name, checkedNumber(n, "signature"), "signature"));
      o.signature = std::move(sig);
      break;
    }
    case OptionKind::Arity: {
      util::RankedSignature sig;
      std::int64_t i = 0;
      for (const auto& n : runOptionParser(parseArities, "arity (-a)", a.value)) {
        // The values carry no names, so symbols are numbered by position: "2 0" gives c0 with
        // arity 2 and c1 with arity 0.
        std::string name = "c" + std::to_string(i++);
        const std::int64_t arity = checkedArity(name, checkedNumber(n, "arity (-a)"), "arity (-a)");
        sig.emplace_back(std::move(name), arity);
      }
      o.signature = std::move(sig);
      break;
    }
    case OptionKind::SigStep: o.sigStep = numberValue(a, "sigStep (-s)"); break;
    case OptionKind::MaxArity: o.maxArity = numberValue(a, "maxArity (-A)"); break;
    case OptionKind::MaxDepth: o.maxDepth = numberValue(a, "maxDepth (-D)"); break;
    case OptionKind::MinNumRules: {
      const std::int64_t n = numberValue(a, "minNumRules (-r)");
      o.minNumRules = n;
      // A minimum above the current maximum lifts the maximum with it: with a maximum of 3, "-r 5"
      // sets both to 5, while "-r 2" leaves the 3.
      o.maxNumRules = std::max(o.maxNumRules, n);
      break;
    }
    case OptionKind::MaxNumRules: o.maxNumRules = numberValue(a, "maxNumRules (-R)"); break;
    case OptionKind::Vars: o.vars = numberValue(a, "vars (-v)"); break;
    case OptionKind::Jobs: jobs = readJobs(a.value); break;
  }
  return ActionOutcome::Continue;
}

}  // namespace tarn::app
