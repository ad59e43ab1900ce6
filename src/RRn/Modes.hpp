// The two modes of lifting a relation on terms into contexts: where its pairs
// may be placed (Pos_step) and how many of them one step uses (Ext_step). The
// formula language names them in its relation expressions; RRn/Parallel.hpp
// builds the lifted relation.
#pragma once

#include "Util/Cxx20.hpp"

#include <cstdint>

namespace tarn::rrn {

// Where the root pairs of a transducer may be placed in a context.
enum class Pos_step : std::uint8_t { PRoot, PNonRoot, PAny };

// How many parallel positions a lifted transducer step uses at once.
enum class Ext_step : std::uint8_t { ESingle, EParallel, EStrictParallel };

}  // namespace tarn::rrn
