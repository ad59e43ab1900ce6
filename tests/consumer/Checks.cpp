// Prints whether this program's own units compile the library's checked
// inline functions with their checks; they must match the archives.
#include <iostream>

#include "Util/Check.hpp"

int main() { std::cout << (tarn::util::kChecks ? "checks on" : "checks off") << '\n'; }
