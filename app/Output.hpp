// Every text the program prints about a run: the property block, the
// documents of terms, rules, systems and signatures, the results block, the
// exhausted-search message and the history lines. Each function returns text
// without a final line break; the caller writes it followed by one.
#pragma once

#include <string>
#include <vector>

#include "Formula/Type.hpp"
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
// [("s0",0),("f",1)]: names as quoted strings with backslash escapes.
std::string signatureListText(const util::RankedSignature& signature);

}  // namespace tarn::app
