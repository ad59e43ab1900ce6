/*
 * Turns terms and rules into flat text, words the reasons for refusing a rule, and finds the
 * repeated or shared variable that two of those reasons name. Rule text is the term text of both
 * sides, each written by a walk that keeps its own stack. The variable searches work on pointers
 * to names and return one of them, so the terms owning the names must outlive the result.
 */
#include "Util/RuleClass.hpp"

#include <string_view>

namespace tarn::util {

namespace {

void appendTermText(const STerm& t, std::string& out) {
  // Explicit stack: the text of a term is written without recursion.
  struct Frame {
    const STerm* term;
    // Index of the argument to write next; 0 also means that the symbol is still unwritten.
    std::size_t next;
  };
  std::vector<Frame> stack{{&t, 0}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    const STerm& u = *f.term;
    if (u.isVar()) {
      out += u.var();
      stack.pop_back();
      continue;
    }
    // For f(x,y), next = 0 writes "f(", 1 writes "," and 2 writes ")". A constant leaves at 0,
    // before any parenthesis or argument access.
    if (f.next == 0) {
      out += u.symbol();
      if (u.args().empty()) {
        stack.pop_back();
        continue;
      }
      out += '(';
    } else if (f.next == u.args().size()) {
      out += ')';
      stack.pop_back();
      continue;
    } else {
      out += ',';
    }
    // Advance before pushing: the push may reallocate the stack and invalidate f, while arg points
    // into the term and stays valid.
    const STerm* arg = &u.args()[f.next++];
    stack.push_back({arg, 0});
  }
}

std::string arguments(std::size_t n) { return std::to_string(n) + (n == 1 ? " argument" : " arguments"); }

// Past this many names a set finds repeats; below, a scan is quicker.
constexpr std::size_t kScanned = 16;

}  // namespace

std::string arityAboveMaximum(std::string_view symbol, std::int64_t arity) {
  return "arity " + std::to_string(arity) + " of symbol " + std::string(symbol) + " exceeds the supported maximum of " +
         std::to_string(kMaxArity);
}

std::string termText(const STerm& t) {
  std::string out;
  appendTermText(t, out);
  return out;
}

std::string ruleText(const SRule& r) { return termText(r.lhs) + " -> " + termText(r.rhs); }

std::string repeatedVariableReason(std::string_view variable, bool leftSide) {
  return "is not linear: variable " + std::string(variable) + " occurs twice in its " +
         (leftSide ? "left-hand side" : "right-hand side");
}

std::string sharedVariableReason(std::string_view variable) {
  return "is not variable-separated: variable " + std::string(variable) + " occurs on both sides";
}

std::string undeclaredSymbolReason(std::string_view symbol) {
  return "uses symbol " + std::string(symbol) + ", which its system's signature does not declare";
}

std::string arityReason(std::string_view symbol, std::size_t used, std::size_t declared) {
  return "uses symbol " + std::string(symbol) + " with " + arguments(used) +
         ", but its system's signature declares arity " + std::to_string(declared);
}

namespace rule_class_detail {

// Both branches return the earliest second occurrence: for x, y, y, x that is the second y.
const std::string* firstRepeated(const Names& vars) {
  if (vars.size() <= kScanned) {
    for (std::size_t i = 1; i < vars.size(); ++i)
      for (std::size_t j = 0; j < i; ++j)
        if (*vars[j] == *vars[i]) return vars[i];
    return nullptr;
  }
  boost::unordered_flat_set<std::string_view> seen;
  for (const std::string* v : vars)
    if (!seen.insert(*v).second) return v;
  return nullptr;
}

const std::string* firstShared(const Names& xs, const Names& ys) {
  if (xs.empty() || ys.empty()) return nullptr;
  // The product bounds the comparisons at 256: 2 by 100 names are scanned, 20 by 20 go to the set.
  if (xs.size() * ys.size() <= kScanned * kScanned) {
    for (const std::string* x : xs)
      for (const std::string* y : ys)
        if (*x == *y) return x;
    return nullptr;
  }
  boost::unordered_flat_set<std::string_view> other;
  for (const std::string* y : ys) other.insert(*y);
  // Walking xs in order gives the same answer as the scan.
  for (const std::string* x : xs)
    if (other.contains(*x)) return x;
  return nullptr;
}

}  // namespace rule_class_detail

}  // namespace tarn::util
