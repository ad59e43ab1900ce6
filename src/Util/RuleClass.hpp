// The class of rules that the decision decides exactly: linear (no variable
// twice in one side), variable-separated (no variable on both sides), every
// symbol declared and used with its declared number of arguments. The
// problem-file check and the library's decision both refuse a rule outside
// it, with the same reasons:
//
//   termText(t), ruleText(r)     flat text, as in f(x,g(y)) -> y
//   ruleClassViolation(r, arity) why rule r falls outside, empty when inside
//   ...Reason(...)               the reasons one at a time, for checks that
//                                walk rules of their own representation
//   kMaxArity, arityAboveMaximum the largest arity a signature may give
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <boost/container/small_vector.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include "Util/Term.hpp"

namespace tarn::util {

std::string termText(const STerm& t);
std::string ruleText(const SRule& r);

// "is not linear: variable x occurs twice in its left-hand side" (or right-hand).
std::string repeatedVariableReason(std::string_view variable, bool leftSide);
// "is not variable-separated: variable x occurs on both sides".
std::string sharedVariableReason(std::string_view variable);
// "uses symbol f, which its system's signature does not declare".
std::string undeclaredSymbolReason(std::string_view symbol);
// "uses symbol f with 2 arguments, but its system's signature declares arity 1".
std::string arityReason(std::string_view symbol, std::size_t used, std::size_t declared);

// The largest arity that problem files, the signature options and the
// decision's signatures may give a symbol: every entry is built with an
// argument list, and a huge one would exhaust memory.
inline constexpr std::int64_t kMaxArity = 65535;
// "arity 65536 of symbol f exceeds the supported maximum of 65535".
std::string arityAboveMaximum(std::string_view symbol, std::int64_t arity);

namespace rule_class_detail {

// The variables of a side in pre-order, every occurrence.
using Names = boost::container::small_vector<const std::string*, 8>;

inline void appendVariables(const STerm& t, Names& out) {
  visitPreOrder(t, [&](const STerm& u) {
    if (u.isVar()) out.push_back(&u.var());
    return true;
  });
}

// The first variable that occurs a second time, null when none does.
const std::string* firstRepeated(const Names& vars);
// The first of xs that is also among ys, null when none is.
const std::string* firstShared(const Names& xs, const Names& ys);

}  // namespace rule_class_detail

// The first reason, if any, why r falls outside the class, in this order: a
// variable twice in the left side, twice in the right side, on both sides;
// then the symbols in pre-order, left side first, each declared with its
// number of arguments. arity(f) gives f's declared arity, or nullopt when f
// is not declared.
template <class ArityOf>
std::string ruleClassViolation(const SRule& r, const ArityOf& arity) {
  using namespace rule_class_detail;
  Names left, right;
  appendVariables(r.lhs, left);
  appendVariables(r.rhs, right);
  if (const std::string* v = firstRepeated(left)) return repeatedVariableReason(*v, true);
  if (const std::string* v = firstRepeated(right)) return repeatedVariableReason(*v, false);
  if (const std::string* v = firstShared(left, right)) return sharedVariableReason(*v);
  std::string why;
  const auto symbols = [&](const STerm& u) {
    if (u.isVar()) return true;
    const std::optional<std::size_t> declared = arity(u.symbol());
    if (!declared)
      why = undeclaredSymbolReason(u.symbol());
    else if (*declared != u.args().size())
      why = arityReason(u.symbol(), u.args().size(), *declared);
    return why.empty();
  };
  if (visitPreOrder(r.lhs, symbols)) visitPreOrder(r.rhs, symbols);
  return why;
}

}  // namespace tarn::util
