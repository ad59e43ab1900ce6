/*
 * Converts rule systems between term trees and a flat form in which each node, in pre-order, is a
 * code into a table of distinct heads, and each head refers to a table of names. The builder
 * numbers names and heads as terms are added, and finish() hands over the result. Since a head
 * carries its arity, unpacking and printing recover the nesting by counting arguments on a stack
 * of their own. The name lists and the derived signature come from one pass over the node codes.
 */
#include "Problem/Packed.hpp"

#include <functional>
#include <limits>
#include <new>
#include <utility>

namespace tarn::problem {

using util::SRule;
using util::STerm;

// ------------------------------------------------------------ building

std::size_t PackedSystem::Builder::NameHash::operator()(std::string_view s) const {
  return std::hash<std::string_view>{}(s);
}

std::uint32_t PackedSystem::Builder::name(std::string_view n) {
  if (auto it = names_.find(n); it != names_.end()) return it->second;
  // Codes are 32 bits; a text with more distinct names than that could not
  // be held anyway.
  if (out_.names_.size() >= std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  const auto code = static_cast<std::uint32_t>(out_.names_.size());
  out_.names_.emplace_back(n);
  names_.emplace(std::string(n), code);
  return code;
}

// One head per distinct name, arity and kind: f with one argument and f with two get separate
// codes, so SystemCheck can judge each head once. The name fills the key's upper 32 bits; name 3
// with arity 2 gives 3 * 2^32 + 2.
std::uint32_t PackedSystem::Builder::headCode(std::uint32_t name, std::uint32_t arity, bool isVar) {
  // A variable's key takes the one arity no argument list reaches.
  const std::uint64_t key = std::uint64_t{name} << 32 | (isVar ? std::numeric_limits<std::uint32_t>::max() : arity);
  // The size is taken before the push below, so the stored code is the index the new head will
  // get.
  auto [it, fresh] = heads_.try_emplace(key, static_cast<std::uint32_t>(out_.heads_.size()));
  if (fresh) {
    if (out_.heads_.size() >= std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
    out_.heads_.push_back(Head{name, arity, isVar});
  }
  return it->second;
}

PackedSystem PackedSystem::Builder::finish() && {
  out_.names_.shrink_to_fit();
  out_.heads_.shrink_to_fit();
  out_.bounds_.shrink_to_fit();
  // Both maps hold indices into the tables that leave with out_, so they are emptied along with
  // it.
  names_.clear();
  heads_.clear();
  return std::move(out_);
}

namespace {

// Appends the nodes of t in pre-order.
void packTerm(PackedSystem::Builder& b, const STerm& t) {
  util::visitPreOrder(t, [&](const STerm& u) {
    if (u.isVar())
      b.node(b.name(u.var()), 0, true);
    else
      b.node(b.name(u.symbol()), static_cast<std::uint32_t>(u.args().size()), false);
    return true;
  });
}

}  // namespace

PackedSystem packRules(const std::vector<SRule>& rules) {
  PackedSystem::Builder b;
  for (const auto& r : rules) {
    const std::size_t lhs = b.nodeCount();
    packTerm(b, r.lhs);
    // The right side starts where the left one ends: a first rule f(x) -> a gives lhs 0 and rhs 2.
    const std::size_t rhs = b.nodeCount();
    packTerm(b, r.rhs);
    b.addRule(lhs, rhs);
  }
  return std::move(b).finish();
}

// ------------------------------------------------------------ unpacking

STerm unpackTerm(const PackedSystem& s, std::size_t begin) {
  // The symbols whose arguments are being read, innermost last; a term is
  // built when its last argument is, so deep terms take no call stack.
  struct Open {
    std::uint32_t name;
    std::uint32_t arity;
    std::vector<STerm> args;
  };
  std::vector<Open> open;
  // No end is passed: the arities tell when the term is complete, so begin must be the first node
  // of a term.
  for (std::size_t i = begin;; ++i) {
    const PackedSystem::Head& h = s.head(i);
    if (h.arity > 0) {
      open.push_back(Open{h.name, h.arity, {}});
      open.back().args.reserve(h.arity);
      continue;
    }
    STerm done = h.isVar ? STerm::Var(s.name(h.name)) : STerm::Fun(s.name(h.name));
    // One leaf may complete several terms: in f(x,g(y)), y completes g(y), which in turn completes
    // f.
    for (;;) {
      if (open.empty()) return done;
      Open& o = open.back();
      o.args.push_back(std::move(done));
      if (o.args.size() < o.arity) break;
      done = STerm::Fun(s.name(o.name), std::move(o.args));
      // Popped only after the term is built, because o refers to this entry.
      open.pop_back();
    }
  }
}

std::vector<SRule> unpackRules(const PackedSystem& s) {
  std::vector<SRule> out;
  out.reserve(s.size());
  for (std::size_t r = 0; r < s.size(); ++r)
    out.push_back(SRule{unpackTerm(s, s.lhsBegin(r)), unpackTerm(s, s.rhsBegin(r))});
  return out;
}

// --------------------------------------------------------------- texts

std::string packedTermText(const PackedSystem& s, std::size_t begin, std::size_t end) {
  std::string out;
  std::vector<std::uint32_t> left;  // per open argument list, the arguments still to come
  // For f(x,g(y)), x lowers f's count from 2 to 1 and a comma follows; y brings g's count and then
  // f's to 0, which writes "))" and no comma. The range must hold a single term, as nothing would
  // separate two.
  for (std::size_t i = begin; i < end; ++i) {
    const PackedSystem::Head& h = s.head(i);
    out += s.name(h.name);
    if (h.arity > 0) {
      out += '(';
      left.push_back(h.arity);
      continue;
    }
    // A leaf completes the lists whose last argument it ends.
    while (!left.empty() && --left.back() == 0) {
      out += ')';
      left.pop_back();
    }
    if (!left.empty()) out += ',';
  }
  return out;
}

std::string packedRuleText(const PackedSystem& s, std::size_t r) {
  return packedTermText(s, s.lhsBegin(r), s.rhsBegin(r)) + " -> " + packedTermText(s, s.rhsBegin(r), s.ruleEnd(r));
}

// ---------------------------------------------------------- name lists

namespace {

// The names of the heads that pass keep, at their first occurrences.
template <class Keep>
std::vector<std::string> firstNames(const PackedSystem& s, Keep&& keep) {
  // Two marks: headDone skips repeated nodes, while seen merges heads that share a name but differ
  // in arity.
  std::vector<bool> seen(s.names().size());
  std::vector<bool> headDone(s.heads().size());
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.nodeCount(); ++i) {
    const std::uint32_t c = s.code(i);
    if (headDone[c]) continue;
    headDone[c] = true;
    const PackedSystem::Head& h = s.heads()[c];
    // A head that keep refuses leaves its name unmarked, so a later head of the same name can
    // still be listed.
    if (!keep(h) || seen[h.name]) continue;
    seen[h.name] = true;
    out.push_back(s.name(h.name));
  }
  return out;
}

}  // namespace

std::vector<std::string> distinctSymbols(const PackedSystem& s) {
  return firstNames(s, [](const PackedSystem::Head& h) { return !h.isVar; });
}

std::vector<std::string> distinctVariables(const PackedSystem& s) {
  return firstNames(s, [](const PackedSystem::Head& h) { return h.isVar; });
}

// Told apart by head, not by name: a symbol used with two arities yields two entries, which
// problemClassViolation then reports. A binary f gets argument sorts "0", "0" and result sort "0".
util::SortedSignature<std::string, std::string> distinctSignature(const PackedSystem& s) {
  std::vector<bool> seen(s.heads().size());
  util::SortedSignature<std::string, std::string> out;
  for (std::size_t i = 0; i < s.nodeCount(); ++i) {
    const std::uint32_t c = s.code(i);
    if (seen[c]) continue;
    seen[c] = true;
    const PackedSystem::Head& h = s.heads()[c];
    if (!h.isVar) out.push_back({s.name(h.name), std::vector<std::string>(h.arity, "0"), "0"});
  }
  return out;
}

// ------------------------------------------------------------- records

PackedProblem pack(SProblem p) {
  // The rules are not moved here; the next line still reads them from p.
  PackedProblem out{std::move(p.sorts), std::move(p.symbols), std::move(p.variables), std::move(p.signature), {}};
  out.rules = packRules(p.rules);
  return out;
}

SProblem unpack(const PackedProblem& p) {
  return SProblem{p.sorts, p.symbols, p.variables, p.signature, unpackRules(p.rules)};
}

std::vector<PackedProblem> pack(std::vector<SProblem> ps) {
  std::vector<PackedProblem> out;
  out.reserve(ps.size());
  for (auto& p : ps) out.push_back(pack(std::move(p)));
  return out;
}

std::vector<SProblem> unpack(const std::vector<PackedProblem>& ps) {
  std::vector<SProblem> out;
  out.reserve(ps.size());
  for (const auto& p : ps) out.push_back(unpack(p));
  return out;
}

}  // namespace tarn::problem
