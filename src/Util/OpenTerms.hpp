// Property tags of the named rewrite properties and how many fresh constants
// deciding them takes.
//
//   freshConstantCount(p)        per tag, lv option off (UNC 2, others 1)
//   freshConstantCountLV(p)      per tag, lv option on (CE 1, others 2)
//   freshConstantBound(less, rules, p)
//                                0, 1 or 2 from syntactic conditions on one
//                                system's rules (generic in symbols and variables;
//                                `less` orders variables)
//   isVariableSeparated(less, rules), isMonadic(rules)
//
// Tags compare by declaration order; propertyText gives their names.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Util/Term.hpp"

namespace tarn::util {

enum class Property : std::uint8_t { COM, CR, WCR, SCR, UNC, UNR, NFP, CE, NE };

// Fresh constants per tag, lv off.
std::int64_t freshConstantCount(Property p);
// Fresh constants per tag, lv on.
std::int64_t freshConstantCountLV(Property p);

// "COM", "CR", ...
std::string_view propertyText(Property p);
// Text form: the tag's name (never parenthesised, any precedence) followed by s.
std::string writePrec(int prec, Property p, const std::string& s);
std::string toText(Property p);
// "[" names separated by "," "]", then s; "[]" when empty.
std::string writeList(const std::vector<Property>& ps, const std::string& s);

namespace open_terms_detail {

template <class F, class V, class Less>
bool linearTerm(const Less& less, const Term<F, V>& t) {
  std::set<V, Less> seen(less);
  for (const auto& v : termVars(t))
    if (!seen.insert(v).second) return false;
  return true;
}

template <class F, class V>
bool groundTerm(const Term<F, V>& t) {
  return isGround(t);
}

template <class F, class V>
bool monadicTerm(const Term<F, V>& t) {
  for (const auto& [f, n] : termFunArities(t))
    if (n > 1) return false;
  return true;
}

}  // namespace open_terms_detail

// No rule has a variable on both sides.
template <class F, class V, class Less = std::less<>>
bool isVariableSeparated(const Less& less, const std::vector<Rule<F, V>>& rules) {
  for (const auto& r : rules) {
    const auto lv = termVars(r.lhs);
    const auto rv = termVars(r.rhs);
    std::set<V, Less> ls(lv.begin(), lv.end(), less);
    for (const auto& v : rv)
      if (ls.count(v) != 0) return false;
  }
  return true;
}

// Only constants and one-argument symbols occur.
template <class F, class V>
bool isMonadic(const std::vector<Rule<F, V>>& rules) {
  for (const auto& r : rules)
    if (!open_terms_detail::monadicTerm(r.lhs)) return false;
  for (const auto& r : rules)
    if (!open_terms_detail::monadicTerm(r.rhs)) return false;
  return true;
}

template <class F, class V, class Less = std::less<>>
std::int64_t freshConstantBound(const Less& less, const std::vector<Rule<F, V>>& rules, Property p) {
  using namespace open_terms_detail;
  auto all = [&](auto pred) {
    for (const auto& r : rules)
      if (!pred(r)) return false;
    return true;
  };
  const bool ground = all([](const Rule<F, V>& r) { return groundTerm(r.lhs) && groundTerm(r.rhs); });
  if (ground) return 0;
  const bool leftLinear = all([&](const Rule<F, V>& r) { return linearTerm(less, r.lhs); });
  const bool rightGround = all([](const Rule<F, V>& r) { return groundTerm(r.rhs); });
  switch (p) {
    case Property::CE: return 1;
    case Property::UNC: return leftLinear && rightGround && isMonadic(rules) ? 0 : 2;
    case Property::NE: {
      if (leftLinear && rightGround) return 1;
      const bool linear = all([&](const Rule<F, V>& r) { return linearTerm(less, r.lhs) && linearTerm(less, r.rhs); });
      if (linear && isVariableSeparated(less, rules) && isMonadic(rules)) return 1;
      return 2;
    }
    default:
      if (leftLinear && rightGround) return isMonadic(rules) ? 0 : 1;
      return 2;
  }
}

}  // namespace tarn::util
