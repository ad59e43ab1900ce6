// Small term automata over a, b, f/1, g/2 shared by the relation tests.
#pragma once

#include <string>
#include <vector>

#include "RRn/Lift.hpp"
#include "RRn/Membership.hpp"

namespace tarn::rrn::testing {

using STA = ta::TA<std::string, std::string>;
using SRel = RRn<std::string, std::string, std::string>;

inline const Arities& abfg() {
  static const Arities sig = {{"a", 0}, {"b", 0}, {"f", 1}, {"g", 2}};
  return sig;
}

// Every term.
inline STA allTermsTA() {
  return STA{{"t"}, {{"a", {}, "t"}, {"b", {}, "t"}, {"f", {"t"}, "t"}, {"g", {"t", "t"}, "t"}}, {}};
}

// The terms in which a occurs.
inline STA hasATA() {
  return STA{{"y"},
             {{"a", {}, "y"},
              {"b", {}, "n"},
              {"f", {"n"}, "n"},
              {"f", {"y"}, "y"},
              {"g", {"n", "n"}, "n"},
              {"g", {"y", "n"}, "y"},
              {"g", {"n", "y"}, "y"},
              {"g", {"y", "y"}, "y"}},
             {}};
}

// The terms with root f, accepted through an epsilon transition.
inline STA rootFTA() {
  return STA{{"acc"},
             {{"a", {}, "x"}, {"b", {}, "x"}, {"f", {"x"}, "x"}, {"g", {"x", "x"}, "x"}, {"f", {"x"}, "r"}},
             {{"r", "acc"}}};
}

// Finitely many terms: b, f(a), g(a, b).
inline STA finiteTA() {
  return STA{{"z"}, {{"a", {}, "p"}, {"b", {}, "q"}, {"b", {}, "z"}, {"f", {"p"}, "z"}, {"g", {"p", "q"}, "z"}}, {}};
}

inline SRel unary(const STA& a) { return rrnFromTA(sortedSig(abfg()), a); }

// Which of the terms the unary relation r holds, and the automaton a accepts.
template <class Q>
std::vector<bool> unaryMembership(const RRn<std::string, std::string, Q>& r, const std::vector<STerm>& terms) {
  TupleRunner<std::string, Q> run(r);
  std::vector<bool> out;
  for (const auto& t : terms) out.push_back(run.holds({t}));
  return out;
}

inline std::vector<bool> taMembership(const STA& a, const std::vector<STerm>& terms) {
  Runner<std::string> run(a);
  std::vector<bool> out;
  for (const auto& t : terms) out.push_back(run.accepts(t));
  return out;
}

}  // namespace tarn::rrn::testing
