// The run's settings as the command line gives them: the record that the
// option actions fold over and that the search reads.
#pragma once

#include <cstdint>

#include "Util/RankedSignature.hpp"

namespace tarn::app {

struct Options {
  bool history = false;
  bool lv = false;
  std::int64_t sigStep = 2;
  std::int64_t maxArity = 3;
  std::int64_t maxDepth = 3;
  std::int64_t maxNumRules = 3;
  std::int64_t minNumRules = 0;
  std::int64_t vars = 1;
  util::RankedSignature signature;  // in enumeration and output order
  std::int64_t num = 1;

  friend bool operator==(const Options&, const Options&) = default;
};

// The start of the option fold; the usage text quotes its numbers.
inline Options defaultOptions() { return Options{}; }

}  // namespace tarn::app
