// The parsed form of a property keyword over system 0, for the compiler tests.
#include <stdexcept>
#include <string>
#include <variant>

#include "FormulaLanguage/Parse.hpp"
#include "Util/OpenTerms.hpp"

namespace tarn::formula::fixtures {

Formula keyword(const std::string& text) {
  auto parsed = parseFormula(util::freshConstantCount, {0}, text);
  if (!std::holds_alternative<Formula>(parsed)) throw std::logic_error("keyword does not parse: " + text);
  return std::get<Formula>(parsed);
}

}  // namespace tarn::formula::fixtures
