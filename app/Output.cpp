#include "Output.hpp"

#include <ostream>

#include "Formula/Pretty.hpp"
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
  Doc block = verticalSequence({util::empty(), constants().found, indent4(foundSystemsDoc(found)),
                                util::empty(), util::align(util::nest(4, usedSignatureDoc(signature)))});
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

bool appendFlat(std::string& out, std::int64_t& width, std::span<const System* const> candidate) {
  out += '[';
  for (std::size_t i = 0; i < candidate.size(); ++i) {
    if (i > 0) out += ", ";
    out += '[';
    const System& s = *candidate[i];
    for (std::size_t j = 0; j < s.size(); ++j) {
      if (j > 0) out += ", ";
      if (!appendFlat(out, width, s[j].lhs)) return false;
      out += " -> ";
      if (!appendFlat(out, width, s[j].rhs)) return false;
      width += 4 + (j > 0 ? 2 : 0);
    }
    out += ']';
    width += 2 + (i > 0 ? 2 : 0);
  }
  out += ']';
  width += 2;
  return true;
}

Candidate valuesOf(std::span<const System* const> candidate) {
  Candidate c;
  c.reserve(candidate.size());
  for (const System* s : candidate) c.push_back(*s);
  return c;
}

}  // namespace

HistoryListWriter::HistoryListWriter(std::ostream& out, std::string prefix) : out_(out), prefix_(std::move(prefix)) {}

void HistoryListWriter::add(std::span<const System* const> candidate) {
  Item item;
  if (!appendFlat(item.flat, item.width, candidate)) {
    // Only the document knows the layout; its flat form is its layout when
    // nothing limits the width.
    item.systems = valuesOf(candidate);
    const Doc d = prettySystemList(*item.systems);
    item.width = d.flatWidth();
    item.flat = util::render(d, std::int64_t{1} << 60);
  } else if (item.width + 4 > kPageWidth) {
    item.systems = valuesOf(candidate);
  }
  if (broken_) {
    writeBroken(pending_.back(), false);
    pending_.back() = std::move(item);
    return;
  }
  // "[" and "]" with the first candidate, ", " before each later one.
  listWidth_ += item.width + 2;
  pending_.push_back(std::move(item));
  if (listWidth_ > kPageWidth) {
    broken_ = true;
    out_ << prefix_;
    for (std::size_t i = 0; i + 1 < pending_.size(); ++i) writeBroken(pending_[i], false);
    pending_.erase(pending_.begin(), pending_.end() - 1);
  }
}

void HistoryListWriter::writeBroken(const Item& item, bool last) {
  // In a broken list every candidate starts a line after "[ " or ", ", and
  // only the last one shares its line with more: the closing " ]".
  const char* lead = first_ ? "[ " : ", ";
  if (!first_) out_ << '\n';
  first_ = false;
  // Laid out alone from the same column, with the same text after it on
  // its line, a candidate takes the same layout as inside the whole list.
  if (item.width <= kPageWidth - 2 - (last ? 2 : 0)) {
    out_ << lead << item.flat << (last ? " ]" : "");
    return;
  }
  Doc d = util::text(lead) + prettySystemList(*item.systems);
  if (last) d = d + util::text(" ]");
  out_ << util::render(d);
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
    out += "(" + util::stringForm(util::decodeUtf8(signature[i].first)) + "," + std::to_string(signature[i].second) + ")";
  }
  return out + "]";
}

}  // namespace tarn::app
