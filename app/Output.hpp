// Every text the program prints about a run: the property block, the
// documents of terms, rules, systems and signatures, the results block, the
// exhausted-search message and the history lines. Each function returns text
// without a final line break; the caller writes it followed by one.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "FormulaLanguage/Type.hpp"
#include "Type.hpp"
#include "Util/Doc.hpp"
#include "Util/RankedSignature.hpp"

namespace tarn::app {

util::Doc prettyTerm(const Term& t);
util::Doc prettyRule(const Rule& r);
util::Doc prettySystem(const System& s);
util::Doc prettySystemList(const std::vector<System>& systems);
util::Doc prettySignatureEntry(const util::RankedSymbol& entry);

// "Property:" with the formula text and "Internal representation:" with its
// notation, an empty line between them.
std::string renderFormulaInfo(const std::string& formulaText, const formula::Formula& f);

std::string renderResults(const Candidate& found, const util::RankedSignature& signature);
const std::string& noTrsFoundMessage();  // ends with a line break of its own
std::string historyFoundLine(const std::vector<Candidate>& candidates);
std::string historyCandidatesLine(const std::vector<Candidate>& candidates);
std::string historySignatureLine(const util::RankedSignature& signature);
// Writes a history line as the depth's candidates come, the same text as
// historyFoundLine or historyCandidatesLine of the whole list (without the
// final line break), holding no more of the list than fits on one line:
// a list that does not fit puts one candidate on each line, and each of
// them is laid out alone.
class HistoryListWriter {
 public:
  // prefix: "trs: " or "trss: ".
  HistoryListWriter(std::ostream& out, std::string prefix);
  void add(std::span<const System* const> candidate);
  void finish();

 private:
  // A candidate's text: its flat form, and the flat forms of its rules for
  // a layout over several lines.
  struct Item {
    std::string flat;
    std::int64_t width = 0;
    std::string rules;                  // one after another
    std::vector<std::size_t> ruleEnds;  // in rules
    std::vector<std::int64_t> ruleWidths;
    std::vector<std::size_t> systemEnds;  // in ruleEnds
    bool exact = true;                    // no name breaks a line
    std::optional<Candidate> systems;     // when only the document lays it out
  };
  void fill(Item& item, std::span<const System* const> candidate);
  void writeBroken(const Item& item, bool last);
  bool layOut(const Item& item, std::int64_t rest);

  std::ostream& out_;
  std::string prefix_;
  std::vector<Item> pending_;  // while the list may fit on one line; then the last one
  std::int64_t listWidth_ = 0;
  bool broken_ = false;
  bool first_ = true;  // no candidate written yet
  std::string text_;   // a candidate's layout over several lines
};

// [("s0",0),("f",1)]: names as quoted strings with backslash escapes.
std::string signatureListText(const util::RankedSignature& signature);

}  // namespace tarn::app
