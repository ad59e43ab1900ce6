// Signatures that give each symbol a number of arguments and nothing more:
// (name, arity) entries in the order they were given, a name possibly more
// than once. The signatures that give argument and result sorts are
// util::SortedSignature (Util/Signature.hpp).
#pragma once

#include "Util/Cxx20.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tarn::util {

using RankedSymbol = std::pair<std::string, std::int64_t>;
using RankedSignature = std::vector<RankedSymbol>;

}  // namespace tarn::util
