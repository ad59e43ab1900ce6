// Shorthands of the formula grammar tests: a position in a formula text, the
// property constants of a parse, and a parse result as text.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "FormulaLanguage/Parse.hpp"
#include "FormulaLanguage/StructuralText.hpp"
#include "Util/Parser.hpp"

namespace tarn::formula::fixtures {

inline util::SourcePos at(std::int64_t col, std::int64_t line = 1) { return util::SourcePos{"<formula>", line, col}; }

inline PropertyConstants constants(bool lv) { return lv ? util::freshConstantCountLV : util::freshConstantCount; }

// "error " and the error's text, or the formula as text.
inline std::string describe(const FormulaParse& r) {
  if (r.index() == 0) return "error " + util::showParseError(std::get<0>(r));
  return toText(std::get<1>(r));
}

}  // namespace tarn::formula::fixtures
