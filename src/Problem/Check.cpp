#include "Problem/Check.hpp"

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include "Util/Error.hpp"

namespace tarn::problem {

using util::SRule;
using util::STerm;

namespace {

void appendTermText(const STerm& t, std::string& out) {
  // Explicit stack: the text of a term is written without recursion.
  struct Frame {
    const STerm* term;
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
    const STerm* arg = &u.args()[f.next++];
    stack.push_back({arg, 0});
  }
}

std::string arguments(std::size_t n) { return std::to_string(n) + (n == 1 ? " argument" : " arguments"); }

// The first variable that occurs twice in t, if any.
const std::string* repeatedVariable(const STerm& t, std::vector<std::string>& vars) {
  vars.clear();
  util::appendVars(t, vars);
  boost::unordered_flat_set<std::string_view> seen;
  for (const auto& v : vars)
    if (!seen.insert(v).second) return &v;
  return nullptr;
}

std::string ruleViolation(const SRule& r, const boost::unordered_flat_map<std::string, std::size_t>& declared) {
  std::vector<std::string> vars;
  if (const std::string* v = repeatedVariable(r.lhs, vars))
    return "is not linear: variable " + *v + " occurs twice in its left-hand side";
  if (const std::string* v = repeatedVariable(r.rhs, vars))
    return "is not linear: variable " + *v + " occurs twice in its right-hand side";
  // vars now holds the right-hand side's variables.
  const std::vector<std::string> lhsVars = util::termVars(r.lhs);
  const boost::unordered_flat_set<std::string_view> rhsVars(vars.begin(), vars.end());
  for (const auto& v : lhsVars)
    if (rhsVars.contains(v)) return "is not variable-separated: variable " + v + " occurs on both sides";
  // The symbol occurrences in pre-order, left side first, without a list of them.
  std::string why;
  for (const STerm* side : {&r.lhs, &r.rhs}) {
    util::visitPreOrder(*side, [&](const STerm& u) {
      if (u.isVar()) return true;
      const std::string& f = u.symbol();
      const std::size_t n = u.args().size();
      auto it = declared.find(f);
      if (it == declared.end())
        why = "uses symbol " + f + ", which its system's signature does not declare";
      else if (it->second != n)
        why = "uses symbol " + f + " with " + arguments(n) + ", but its system's signature declares arity " +
              std::to_string(it->second);
      return why.empty();
    });
    if (!why.empty()) return why;
  }
  return {};
}

}  // namespace

std::string termText(const STerm& t) {
  std::string out;
  appendTermText(t, out);
  return out;
}

std::string ruleText(const SRule& r) { return termText(r.lhs) + " -> " + termText(r.rhs); }

std::string problemClassViolation(const std::string& path, const std::vector<SProblem>& problems) {
  // One arity per symbol over all systems of the file: they join one
  // working signature.
  boost::unordered_flat_map<std::string, std::size_t> fileArities;
  for (const auto& p : problems) {
    for (const auto& d : p.signature) {
      auto [it, fresh] = fileArities.try_emplace(d.symbol, d.argSorts.size());
      if (!fresh && it->second != d.argSorts.size())
        return path + ": symbol " + d.symbol + " has two arities, " + std::to_string(it->second) + " and " +
               std::to_string(d.argSorts.size());
    }
  }
  for (const auto& p : problems) {
    boost::unordered_flat_map<std::string, std::size_t> declared;
    for (const auto& d : p.signature) declared.try_emplace(d.symbol, d.argSorts.size());
    for (const auto& r : p.rules) {
      std::string why = ruleViolation(r, declared);
      if (!why.empty()) return path + ": rule " + ruleText(r) + " " + why;
    }
  }
  return {};
}

bool hasOpenRules(const std::vector<SProblem>& problems) {
  for (const auto& p : problems)
    for (const auto& r : p.rules)
      if (r.lhs.isVar() || !util::isGround(r.rhs)) return true;
  return false;
}

void checkProblemClass(const std::string& path, const std::vector<SProblem>& problems) {
  std::string why = problemClassViolation(path, problems);
  if (!why.empty()) util::fatal(why);
}

void checkWorkingSignature(const util::RankedSignature& optionSignature,
                           const std::vector<std::pair<std::string, std::vector<SProblem>>>& files) {
  struct Seen {
    std::int64_t arity;
    const std::string* file;  // null for the signature option
  };
  boost::unordered_flat_map<std::string, Seen> seen;
  for (const auto& [f, n] : optionSignature) {
    auto [it, fresh] = seen.try_emplace(f, Seen{n, nullptr});
    if (!fresh && it->second.arity != n)
      util::fatal("the signature option gives symbol " + f + " two arities, " + std::to_string(it->second.arity) +
                  " and " + std::to_string(n));
  }
  for (const auto& [path, problems] : files) {
    for (const auto& p : problems) {
      for (const auto& d : p.signature) {
        const auto n = static_cast<std::int64_t>(d.argSorts.size());
        auto [it, fresh] = seen.try_emplace(d.symbol, Seen{n, &path});
        if (fresh || it->second.arity == n) continue;
        const std::string had = std::to_string(it->second.arity);
        if (it->second.file == nullptr)
          util::fatal(path + ": symbol " + d.symbol + " has arity " + std::to_string(n) +
                      ", but the signature option gives it arity " + had);
        if (*it->second.file == path)
          util::fatal(path + ": symbol " + d.symbol + " has two arities, " + had + " and " + std::to_string(n));
        util::fatal(path + ": symbol " + d.symbol + " has arity " + std::to_string(n) + ", but " +
                    *it->second.file + " gives it arity " + had);
      }
    }
  }
}

}  // namespace tarn::problem
