#include "ArgumentParser.hpp"

#include <algorithm>
#include <cstddef>

namespace tarn::app {

Options defaultOptions() { return Options{}; }

const std::vector<OptionEntry>& optionTable() {
  static const std::vector<OptionEntry> table = [] {
    const Options d = defaultOptions();
    auto dflt = [](std::int64_t v) { return ", default: " + std::to_string(v); };
    return std::vector<OptionEntry>{
        {"h?", {"help"}, std::nullopt, OptionKind::Help, "print usage information"},
        {"", {"verbose", "history"}, std::nullopt, OptionKind::History,
         "activate additional history output"},
        {"l", {"lv"}, std::nullopt, OptionKind::Lv, "search for linear variable separated ES"},
        {"n", {"num"}, "NUM", OptionKind::Num, "number of systems to synthesise" + dflt(d.num)},
        {"S", {"signature"}, "STRING", OptionKind::Signature,
         "signature, default: creates sig with sigstep (-s)"},
        {"a", {"arity"}, "STRING", OptionKind::Arity,
         "signature with arities, default: creates sig with sigstep (-s)"},
        {"s", {"sigStep"}, "NUM", OptionKind::SigStep,
         "steps to generate default signature" + dflt(d.sigStep)},
        {"A", {"maxArity"}, "NUM", OptionKind::MaxArity,
         "maximal arity in generated signature" + dflt(d.maxArity)},
        {"D", {"maxDepth"}, "NUM", OptionKind::MaxDepth, "maximum depth" + dflt(d.maxDepth)},
        {"r", {"minNumRules"}, "NUM", OptionKind::MinNumRules,
         "minimum number of rules" + dflt(d.minNumRules)},
        {"R", {"maxNumRules"}, "NUM", OptionKind::MaxNumRules,
         "maximum number of rules" + dflt(d.maxNumRules)},
        {"v", {"vars"}, "NUM", OptionKind::Vars, "maximum number of variables" + dflt(d.vars)},
        {"j", {"jobs"}, "NUM", OptionKind::Jobs, "set number of jobs to run in parallel, default: 1"},
    };
  }();
  return table;
}

namespace {

// Column widths count code points, not bytes.
std::size_t codePoints(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Length in bytes of the UTF-8 sequence that starts at s[i].
std::size_t sequenceLength(const std::string& s, std::size_t i) {
  std::size_t n = 1;
  while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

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

std::string formatOptionTable(const std::string& header, const std::vector<OptionEntry>& entries) {
  struct Row {
    std::string shortCol, longCol, description;
  };
  std::vector<Row> rows;
  for (const auto& e : entries) {
    std::vector<std::string> shorts, longs;
    for (char c : e.shortLetters)
      shorts.push_back(e.argName ? std::string("-") + c + " " + *e.argName : std::string("-") + c);
    for (const auto& n : e.longNames)
      longs.push_back(e.argName ? "--" + n + "=" + *e.argName : "--" + n);
    // A description with line breaks continues in rows of its own.
    std::vector<std::string> lines;
    std::size_t start = 0;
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
  std::size_t w1 = 0, w2 = 0;
  for (const auto& r : rows) {
    w1 = std::max(w1, codePoints(r.shortCol));
    w2 = std::max(w2, codePoints(r.longCol));
  }
  std::string out = header + "\n";
  for (const auto& r : rows) {
    out += "  " + r.shortCol + std::string(w1 - codePoints(r.shortCol), ' ') + "  " + r.longCol +
           std::string(w2 - codePoints(r.longCol), ' ') + "  " + r.description + "\n";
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

const std::string& usageText() {
  static const std::string text = formatOptionTable(usageHeader(), optionTable());
  return text;
}

CommandLine parseCommandLine(const std::vector<std::string>& args,
                             const std::vector<OptionEntry>& table) {
  CommandLine out;
  std::vector<std::string> unrecognized;  // reported after every other kind
  std::size_t i = 0;
  // The argument being examined; a short cluster leaves its rest here.
  std::optional<std::string> pending;
  auto nextValue = [&]() -> std::optional<std::string> {
    if (i < args.size()) return args[i++];
    return std::nullopt;
  };
  while (pending || i < args.size()) {
    std::string arg = pending ? *pending : args[i++];
    pending.reset();
    if (arg == "--") {
      while (i < args.size()) out.operands.push_back(args[i++]);
      break;
    }
    if (arg.size() > 2 && arg[0] == '-' && arg[1] == '-') {
      const std::string body = arg.substr(2);
      const std::size_t eq = body.find('=');
      const std::string name = body.substr(0, eq);
      std::optional<std::string> value;
      if (eq != std::string::npos) value = body.substr(eq + 1);
      std::vector<const OptionEntry*> matches;
      for (const auto& e : table)
        if (std::find(e.longNames.begin(), e.longNames.end(), name) != e.longNames.end())
          matches.push_back(&e);
      if (matches.empty()) {
        for (const auto& e : table)
          for (const auto& n : e.longNames)
            if (n.compare(0, name.size(), name) == 0) {
              matches.push_back(&e);
              break;
            }
      }
      const std::string opt = "--" + name;
      if (matches.empty()) {
        unrecognized.push_back("unrecognized option " + quoted(arg) + "\n");
      } else if (matches.size() > 1) {
        std::vector<OptionEntry> rows;
        for (const auto* m : matches) rows.push_back(*m);
        out.errors.push_back(
            formatOptionTable("option " + quoted(opt) + " is ambiguous; could be one of:", rows));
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
        if (!rest.empty()) {
          out.actions.push_back({entry->kind, rest});
        } else if (auto v = nextValue()) {
          out.actions.push_back({entry->kind, *v});
        } else {
          out.errors.push_back("option " + quoted(opt) + " requires an argument " +
                               *entry->argName + "\n");
        }
        continue;
      }
      if (entry)
        out.actions.push_back({entry->kind, ""});
      else
        unrecognized.push_back("unrecognized option " + quoted(opt) + "\n");
      if (!rest.empty()) pending = "-" + rest;
      continue;
    }
    out.operands.push_back(arg);
  }
  out.errors.insert(out.errors.end(), unrecognized.begin(), unrecognized.end());
  return out;
}

}  // namespace tarn::app
