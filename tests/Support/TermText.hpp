// A term as compact text for test messages: "f(a,g(x))", variables by name.
#pragma once

#include <cstddef>
#include <string>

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

}  // namespace tarn::support
