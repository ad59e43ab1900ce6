// The formula language on its own archive: parses a formula and prints its
// notation.
#include <iostream>
#include <variant>

#include "FormulaLanguage/Notation.hpp"
#include "FormulaLanguage/Parse.hpp"
#include "Util/Doc.hpp"

int main() {
  using namespace tarn;
  const auto parsed = formula::parseFormula(util::freshConstantCount, {0}, "exists x (x -> x)");
  if (!std::holds_alternative<formula::Formula>(parsed)) return 1;
  std::cout << util::render(formula::prettyFormula(std::get<formula::Formula>(parsed))) << '\n';
}
