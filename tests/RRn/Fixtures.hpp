// Small term automata over a, b, f/1, g/2 shared by the relation tests.
#pragma once

#include <string>

#include "RRn/Basics.hpp"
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

}  // namespace tarn::rrn::testing
