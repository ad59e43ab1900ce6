// Property tags of the named rewrite properties and how many fresh constants
// deciding them takes.
//
//   freshConstantCount(p)        per tag, lv option off (UNC 2, others 1)
//   freshConstantCountLV(p)      per tag, lv option on (CE 1, others 2)
//
// Tags compare by declaration order; propertyText gives their names.
#pragma once

#include "Util/Cxx20.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarn::util {

enum class Property : std::uint8_t { COM, CR, WCR, SCR, UNC, UNR, NFP, CE, NE };

// Fresh constants per tag, lv off.
std::int64_t freshConstantCount(Property p);
// Fresh constants per tag, lv on.
std::int64_t freshConstantCountLV(Property p);

// "COM", "CR", ...
std::string_view propertyText(Property p);
// Text form: the tag's name (never parenthesised, any precedence) followed by s.
std::string writePrec(int prec, Property p, const std::string& s);
std::string toText(Property p);
// "[" names separated by "," "]", then s; "[]" when empty.
std::string writeList(const std::vector<Property>& ps, const std::string& s);

}  // namespace tarn::util
