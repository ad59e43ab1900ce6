// A system as compact text for test messages: its rules as util::ruleText
// writes them, "f(x) -> a, a -> b", or "(no rules)"; terms by util::termText.
#pragma once

#include <string>
#include <vector>

#include "Util/RuleClass.hpp"
#include "Util/Term.hpp"

namespace tarn::support {

inline std::string showSystem(const std::vector<util::SRule>& s) {
  if (s.empty()) return "(no rules)";
  std::string out;
  for (const auto& r : s) out += (out.empty() ? "" : ", ") + util::ruleText(r);
  return out;
}

}  // namespace tarn::support
