// The text of the fatal stop that fn raises, or "(no stop)", for tests of the
// exact texts of fatal stops.
#pragma once

#include <string>

#include "Util/Error.hpp"

namespace tarn::support {

template <class Fn>
std::string fatalText(Fn&& fn) {
  try {
    fn();
  } catch (const util::FatalError& e) {
    return e.what();
  }
  return "(no stop)";
}

}  // namespace tarn::support
