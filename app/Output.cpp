#include "Output.hpp"

#include <ostream>
#include <string_view>

#include "FormulaLanguage/Notation.hpp"
#include "Util/Parser.hpp"
#include "Util/Pretty.hpp"
#include "Util/Utf8.hpp"

namespace tarn::app {

using util::Doc;

namespace {

// The document constants, each made once and shared.
struct Constants {
  Doc open = util::text("("), close = util::text(")"), comma = util::text(","), arrow = util::text(" -> ");
  Doc found = util::text("Successfully found TRSs:"), usedSignature = util::text("Used Signature:");
  Doc property = util::text("Property:"), internal = util::text("Internal representation:");
};
const Constants& constants() {
  static const Constants c;
  return c;
}

// 4 blanks, then d aligned there and nested by 4.
Doc indent4(const Doc& d) { return util::align(util::nest(4, util::text("    ") + d)); }

// Items one per line; the breaks belong to no group, so they always break.
Doc verticalSequence(const std::vector<Doc>& items) {
  Doc out;
  for (std::size_t i = 0; i < items.size(); ++i) out = i == 0 ? items[i] : out + util::hardline() + items[i];
  return out;
}

Doc foundSystemsDoc(const Candidate& c) {
  auto rulesDoc = [](const System& s) {
    std::vector<Doc> rules;
    for (const auto& r : s) rules.push_back(prettyRule(r));
    return verticalSequence(rules);
  };
  if (c.size() == 1) return rulesDoc(c[0]);
  std::vector<Doc> blocks;
  for (std::size_t i = 0; i < c.size(); ++i) {
    Doc header = util::text("TRS " + std::to_string(i) + ":");
    blocks.push_back(verticalSequence({header, indent4(rulesDoc(c[i]))}));
  }
  return verticalSequence(blocks);
}

Doc usedSignatureDoc(const util::RankedSignature& signature) {
  Doc fill;
  for (std::size_t i = 0; i < signature.size(); ++i) {
    Doc e = prettySignatureEntry(signature[i]);
    fill = i == 0 ? e : fill + util::group(util::line()) + e;
  }
  return util::group(constants().usedSignature + util::line() + fill);
}

Doc prettyCandidateList(const std::vector<Candidate>& candidates) {
  std::vector<Doc> items;
  items.reserve(candidates.size());
  for (const auto& c : candidates) items.push_back(prettySystemList(c));
  return util::standardList(items);
}

Doc section(const Doc& header, const Doc& body) {
  return util::align(util::nest(4, util::group(header + util::line() + body)));
}

}  // namespace

Doc prettyTerm(const Term& t) {
  if (t.isVar()) return util::text(t.var());
  if (t.args().empty()) return util::text(t.symbol());
  std::vector<Doc> args;
  args.reserve(t.args().size());
  for (const auto& a : t.args()) args.push_back(prettyTerm(a));
  return util::text(t.symbol()) + util::nestedListDoc(constants().open, constants().close, constants().comma, args);
}

Doc prettyRule(const Rule& r) { return prettyTerm(r.lhs) + constants().arrow + prettyTerm(r.rhs); }

Doc prettySystem(const System& s) {
  std::vector<Doc> rules;
  rules.reserve(s.size());
  for (const auto& r : s) rules.push_back(prettyRule(r));
  return util::standardList(rules);
}

Doc prettySystemList(const std::vector<System>& systems) {
  std::vector<Doc> items;
  items.reserve(systems.size());
  for (const auto& s : systems) items.push_back(prettySystem(s));
  return util::standardList(items);
}

Doc prettySignatureEntry(const util::RankedSymbol& entry) {
  static const Doc open = util::flatAlt(util::text("( "), util::text("("));
  static const Doc close = util::flatAlt(util::text(" )"), util::text(")"));
  static const Doc sep = util::text(", ");
  return util::group(util::separatedList(open, close, sep, {util::text(entry.first), util::number(entry.second)}));
}

std::string renderFormulaInfo(const std::string& formulaText, const formula::Formula& f) {
  Doc block = section(constants().property, util::text(formulaText)) + util::hardline() + util::hardline() +
              section(constants().internal, formula::prettyFormula(f));
  return util::render(block);
}

std::string renderResults(const Candidate& found, const util::RankedSignature& signature) {
  Doc block = verticalSequence({util::empty(), constants().found, indent4(foundSystemsDoc(found)), util::empty(),
                                util::align(util::nest(4, usedSignatureDoc(signature)))});
  return util::render(block);
}

const std::string& noTrsFoundMessage() {
  static const std::string message = "\nNo TRS found within maximum depth.\n";
  return message;
}

std::string historyFoundLine(const std::vector<Candidate>& candidates) {
  return "trs: " + util::render(prettyCandidateList(candidates));
}

std::string historyCandidatesLine(const std::vector<Candidate>& candidates) {
  return "trss: " + util::render(prettyCandidateList(candidates));
}

std::string historySignatureLine(const util::RankedSignature& signature) {
  return "\nUsed Signature: " + signatureListText(signature);
}

namespace {

constexpr std::int64_t kPageWidth = 80;

// The flat form of a term as its document reads when laid out on one line;
// false when a name breaks a line, which only the document lays out.
bool appendFlat(std::string& out, std::int64_t& width, const Term& t) {
  const std::string& name = t.isVar() ? t.var() : t.symbol();
  if (name.find('\n') != std::string::npos) return false;
  out += name;
  width += util::codePointWidth(name);
  if (t.isVar() || t.args().empty()) return true;
  out += '(';
  for (std::size_t i = 0; i < t.args().size(); ++i) {
    if (i > 0) out += ',';
    if (!appendFlat(out, width, t.args()[i])) return false;
  }
  out += ')';
  width += static_cast<std::int64_t>(t.args().size()) + 1;
  return true;
}

Candidate valuesOf(std::span<const System* const> candidate) {
  Candidate c;
  c.reserve(candidate.size());
  for (const System* s : candidate) c.push_back(*s);
  return c;
}

// The flat width of a bracketed list of n elements of total width w.
std::int64_t listWidth(std::size_t n, std::int64_t w) {
  return 2 + w + (n > 0 ? 2 * static_cast<std::int64_t>(n - 1) : 0);
}

void appendBreak(std::string& out, std::int64_t column) {
  out += '\n';
  out.append(static_cast<std::size_t>(column), ' ');
  out += ", ";
}

}  // namespace

HistoryListWriter::HistoryListWriter(std::ostream& out, std::string prefix) : out_(out), prefix_(std::move(prefix)) {}

void HistoryListWriter::fill(Item& item, std::span<const System* const> candidate) {
  item.rules.clear();
  item.ruleEnds.clear();
  item.ruleWidths.clear();
  item.systemEnds.clear();
  item.systems.reset();
  item.exact = true;
  for (const System* s : candidate) {
    for (const Rule& r : *s) {
      std::int64_t w = 4;
      item.exact = item.exact && appendFlat(item.rules, w, r.lhs);
      item.rules += " -> ";
      item.exact = item.exact && appendFlat(item.rules, w, r.rhs);
      item.ruleEnds.push_back(item.rules.size());
      item.ruleWidths.push_back(w);
    }
    item.systemEnds.push_back(item.ruleEnds.size());
  }
  if (!item.exact) {
    // Only the document knows the layout; its flat form is its layout when
    // nothing limits the width.
    item.systems = valuesOf(candidate);
    const Doc d = prettySystemList(*item.systems);
    item.width = d.flatWidth();
    item.flat = util::render(d, std::int64_t{1} << 60);
    return;
  }
  item.flat.assign(1, '[');
  std::int64_t width = 0;
  std::size_t r = 0, begin = 0;
  for (std::size_t i = 0; i < item.systemEnds.size(); ++i) {
    if (i > 0) item.flat += ", ";
    item.flat += '[';
    std::int64_t w = 0;
    for (const std::size_t first = r; r < item.systemEnds[i]; ++r) {
      if (r > first) item.flat += ", ";
      item.flat.append(item.rules, begin, item.ruleEnds[r] - begin);
      begin = item.ruleEnds[r];
      w += item.ruleWidths[r];
    }
    item.flat += ']';
    width += listWidth(item.systemEnds[i] - (i == 0 ? 0 : item.systemEnds[i - 1]), w);
  }
  item.flat += ']';
  item.width = listWidth(item.systemEnds.size(), width);
  // Laid out over several lines, a rule too wide for its line is left to
  // the document. The last candidate has the least room.
  if (item.width > kPageWidth - 4 && !layOut(item, 2)) item.systems = valuesOf(candidate);
}

void HistoryListWriter::add(std::span<const System* const> candidate) {
  if (broken_) {
    writeBroken(pending_.back(), false);
    fill(pending_.back(), candidate);
    return;
  }
  fill(pending_.emplace_back(), candidate);
  // "[" and "]" with the first candidate, ", " before each later one.
  listWidth_ += pending_.back().width + 2;
  if (listWidth_ > kPageWidth) {
    broken_ = true;
    out_ << prefix_;
    for (std::size_t i = 0; i + 1 < pending_.size(); ++i) writeBroken(pending_[i], false);
    pending_.erase(pending_.begin(), pending_.end() - 1);
  }
}

// The layout of the documents (Util/Doc.hpp) where every rule fits on its
// line: a list is flat when it fits with the text after it up to the next
// line break, and otherwise puts one element on each line after "[ " or ", "
// at its column, closed by " ]"; only its last element shares its line with
// more, the list's " ]" and what follows the list. False when a rule does
// not fit.
bool HistoryListWriter::layOut(const Item& item, std::int64_t rest) {
  text_.clear();
  const std::size_t systems = item.systemEnds.size();
  text_ += "[ ";
  std::size_t r = 0, begin = 0;
  for (std::size_t i = 0; i < systems; ++i) {
    if (i > 0) appendBreak(text_, 2);
    const std::int64_t after = i + 1 == systems ? 2 + rest : 0;
    const std::size_t first = r, last = item.systemEnds[i];
    std::int64_t w = 0;
    for (std::size_t q = first; q < last; ++q) w += item.ruleWidths[q];
    const bool flat = 4 + listWidth(last - first, w) + after <= kPageWidth;
    text_ += flat ? "[" : "[ ";
    for (; r < last; ++r) {
      if (r > first) {
        if (flat)
          text_ += ", ";
        else
          appendBreak(text_, 4);
      }
      if (!flat && 6 + item.ruleWidths[r] + (r + 1 == last ? 2 + after : 0) > kPageWidth) return false;
      text_.append(item.rules, begin, item.ruleEnds[r] - begin);
      begin = item.ruleEnds[r];
    }
    text_ += flat ? "]" : " ]";
  }
  text_ += " ]";
  return true;
}

void HistoryListWriter::writeBroken(const Item& item, bool last) {
  // In a broken list every candidate starts a line after "[ " or ", ", and
  // only the last one shares its line with more: the closing " ]". Laid out
  // alone from the same column, with the same text after it on its line, a
  // candidate takes the same layout as inside the whole list.
  out_ << (first_ ? "[ " : "\n, ");
  first_ = false;
  if (item.width <= kPageWidth - 2 - (last ? 2 : 0)) {
    out_ << item.flat << (last ? " ]" : "");
    return;
  }
  if (item.exact && layOut(item, last ? 2 : 0)) {
    out_ << text_ << (last ? " ]" : "");
    return;
  }
  // The lead is two columns of text, whichever it is.
  Doc d = util::text("[ ") + prettySystemList(*item.systems);
  if (last) d = d + util::text(" ]");
  out_ << std::string_view(util::render(d)).substr(2);
}

void HistoryListWriter::finish() {
  if (broken_) {
    writeBroken(pending_.back(), true);
    return;
  }
  out_ << prefix_ << '[';
  for (std::size_t i = 0; i < pending_.size(); ++i) out_ << (i > 0 ? ", " : "") << pending_[i].flat;
  out_ << ']';
}

std::string signatureListText(const util::RankedSignature& signature) {
  std::string out = "[";
  for (std::size_t i = 0; i < signature.size(); ++i) {
    if (i > 0) out += ",";
    out +=
        "(" + util::stringForm(util::decodeUtf8(signature[i].first)) + "," + std::to_string(signature[i].second) + ")";
  }
  return out + "]";
}

}  // namespace tarn::app
