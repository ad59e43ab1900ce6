// Short builders for the construction tests, on top of the brute-force
// reference of BruteForce.hpp.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "BruteForce.hpp"
#include "Print.hpp"
#include "TA/Type.hpp"

namespace tarn::ta::fixtures {

using IntTA = TA<std::string, StateId>;
using testing::GroundTerm;

inline Transition<std::string, StateId> tr(std::string f, std::vector<StateId> args, StateId q) {
  return {std::move(f), std::move(args), q};
}
inline EpsilonTransition<StateId> ep(StateId p, StateId q) { return {p, q}; }
inline GroundTerm c(const std::string& f) { return GroundTerm::Fun(f); }
inline GroundTerm app(const std::string& f, std::vector<GroundTerm> args) {
  return GroundTerm::Fun(f, std::move(args));
}

}  // namespace tarn::ta::fixtures
