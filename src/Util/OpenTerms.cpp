/*
 * Maps property tags to fresh-constant counts and to names, with propertyText as the one source of
 * the names that the writers emit.
 */
#include "Util/OpenTerms.hpp"

namespace tarn::util {

std::int64_t freshConstantCount(Property p) { return p == Property::UNC ? 2 : 1; }

// A tag newly added to Property gets 2 here but 1 from freshConstantCount unless its test names
// it.
std::int64_t freshConstantCountLV(Property p) { return p == Property::CE ? 1 : 2; }

std::string_view propertyText(Property p) {
  switch (p) {
    case Property::COM: return "COM";
    case Property::CR: return "CR";
    case Property::WCR: return "WCR";
    case Property::SCR: return "SCR";
    case Property::UNC: return "UNC";
    case Property::UNR: return "UNR";
    case Property::NFP: return "NFP";
    case Property::CE: return "CE";
    case Property::NE: return "NE";
  }
  // Reached only by a value outside the enumerators; without a default case, compilers can warn
  // about an unhandled tag.
  return "";
}

std::string writePrec(int, Property p, const std::string& s) {
  std::string out(propertyText(p));
  out += s;
  return out;
}

std::string toText(Property p) { return std::string(propertyText(p)); }

std::string writeList(const std::vector<Property>& ps, const std::string& s) {
  std::string out = "[";
  for (std::size_t i = 0; i < ps.size(); ++i) {
    // The comma goes before each element but the first: CR, NE with s = "x" gives "[CR,NE]x".
    if (i > 0) out += ',';
    out += propertyText(ps[i]);
  }
  out += ']';
  out += s;
  return out;
}

}  // namespace tarn::util
