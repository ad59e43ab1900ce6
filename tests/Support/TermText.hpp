// A term as compact text for test messages: "f(a,g(x))", variables by name;
// a system as its rules, "f(x) -> a, a -> b", or "(no rules)".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Util/Term.hpp"

namespace tarn::support {

inline std::string showTerm(const util::STerm& t) {
  if (t.isVar()) return t.var();
  std::string out = t.symbol();
  if (t.args().empty()) return out;
  out += '(';
  for (std::size_t i = 0; i < t.args().size(); ++i) {
    if (i) out += ',';
    out += showTerm(t.args()[i]);
  }
  return out + ')';
}

inline std::string showSystem(const std::vector<util::SRule>& s) {
  if (s.empty()) return "(no rules)";
  std::string out;
  for (const auto& r : s) out += (out.empty() ? "" : ", ") + showTerm(r.lhs) + " -> " + showTerm(r.rhs);
  return out;
}

}  // namespace tarn::support
