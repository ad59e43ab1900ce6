/*
 * Computes the flag states with which a lifted automaton reads the context around its holes.
 * contextStates lists the states of a mode pair, holeState gives the one entered at a hole,
 * contextTarget combines the children's states bottom-up, and isFinalContextState decides at the
 * root. They must clear the same flags for a mode, or a hole would enter a state that no context
 * transition reads.
 */
#include "RRn/Parallel.hpp"

#include <algorithm>

#include "Util/AddressSpace.hpp"

namespace tarn::rrn {

std::vector<ContextFlags> contextStates(Pos_step p, Ext_step e) {
  std::vector<ContextFlags> out;
  for (int bits = 0; bits < 8; ++bits) {
    const bool a = bits & 4, b = bits & 2, c = bits & 1;
    if (a && !(c && !b)) continue;  // a hole holds exactly one step
    // No hole and exactly one hole exclude each other.
    if (c && b) continue;
    if (e == Ext_step::ESingle && !(b || c)) continue;  // two or more holes
    if (p == Pos_step::PRoot && !(a || b)) continue;    // a hole strictly below
    ContextFlags s;
    switch (p) {
      case Pos_step::PAny: s = {false, b && e != Ext_step::EParallel, c && e == Ext_step::ESingle}; break;
      case Pos_step::PNonRoot: s = {a, b && e != Ext_step::EParallel, c && e == Ext_step::ESingle}; break;
      case Pos_step::PRoot:
        if (e == Ext_step::EParallel) {
          s = {a, false, false};
        } else {
          if (b) continue;
          s = {a, false, c && e == Ext_step::ESingle};
        }
        break;
    }
    // Clearing flags makes candidates coincide: for PAny with ESingle, bits 1 and 5 both become
    // {false, false, true}. A duplicate would multiply the context rows.
    bool seen = false;
    for (const auto& x : out) seen = seen || x == s;
    if (!seen) out.push_back(s);
  }
  return out;
}

std::size_t mostContextStates() {
  std::size_t most = 0;
  for (const Pos_step p : {Pos_step::PRoot, Pos_step::PNonRoot, Pos_step::PAny})
    for (const Ext_step e : {Ext_step::ESingle, Ext_step::EParallel, Ext_step::EStrictParallel})
      most = std::max(most, contextStates(p, e).size());
  return most;
}

std::uint64_t contextRowBytes(std::size_t flagStates, std::size_t arity, std::size_t stateBytes) {
  const auto width = static_cast<std::uint64_t>(arity);
  // Saturation keeps a huge request huge instead of letting it wrap to a small one. Three flag
  // states, arity 2 and 8-byte states give 9 * 32 = 288.
  return util::saturatedProduct(util::saturatedPower(flagStates, width), util::saturatedProduct(2 * width, stateBytes));
}

ContextFlags holeState(Pos_step p, Ext_step e) { return {p != Pos_step::PAny, false, e == Ext_step::ESingle}; }

bool isFinalContextState(Pos_step p, Ext_step e, const ContextFlags& s) {
  const bool pos = p == Pos_step::PAny || (p == Pos_step::PNonRoot ? !s.stepHere : s.stepHere);
  const bool ext = e == Ext_step::ESingle ? s.oneStep : e == Ext_step::EParallel || !s.unchanged;
  return pos && ext;
}

ContextFlags contextTarget(Ext_step e, const std::vector<ContextFlags>& xs) {
  bool allUnchanged = true, allBounded = true;
  std::size_t ones = 0;
  for (const auto& x : xs) {
    allUnchanged = allUnchanged && x.unchanged;
    allBounded = allBounded && (x.unchanged || x.oneStep);
    ones += x.oneStep ? 1 : 0;
  }
  // A constant has no children, so allUnchanged holds and ones is 0. stepHere is false here
  // because only holeState sets it.
  return {false, e != Ext_step::EParallel && allUnchanged, e == Ext_step::ESingle && allBounded && ones == 1};
}

}  // namespace tarn::rrn
