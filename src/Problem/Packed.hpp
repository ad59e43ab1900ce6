// Rewrite systems held compactly, as problem files bring them in: a large
// file holds millions of term nodes, which as util::STerm take 64 bytes each.
//
// A PackedSystem keeps every name once and every distinct head once (a
// variable, or a symbol with its number of arguments); a term node is the
// 4-byte code of its head. The nodes of all rules form one sequence: rule by
// rule, the left-hand side and then the right-hand side, each in pre-order,
// so that the arities of the heads give every term its shape. The sequence
// is held in blocks and never moved as it grows.
//
//   PackedSystem::Builder   names interned in the order they are first given,
//                           heads likewise; nodes appended in pre-order
//   packRules / unpackRules the conversion from and to util::SRule, exact
//   PackedProblem           a problem file's record with its rules packed
//   distinctSymbols ...     the name lists of Parse.hpp, read off the nodes
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "Problem/Type.hpp"
#include "Util/Signature.hpp"
#include "Util/Term.hpp"

namespace tarn::problem {

class PackedSystem {
 public:
  struct Head {
    std::uint32_t name = 0;   // index into names()
    std::uint32_t arity = 0;  // 0 for a variable
    bool isVar = false;
  };
  class Builder;

  // Number of rules.
  std::size_t size() const { return bounds_.size() / 2; }
  bool empty() const { return bounds_.empty(); }
  std::size_t nodeCount() const { return codes_.size(); }

  // The nodes of rule r: its left-hand side [lhsBegin, rhsBegin), its
  // right-hand side [rhsBegin, ruleEnd).
  std::size_t lhsBegin(std::size_t r) const { return bounds_[2 * r]; }
  std::size_t rhsBegin(std::size_t r) const { return bounds_[2 * r + 1]; }
  std::size_t ruleEnd(std::size_t r) const { return 2 * r + 2 < bounds_.size() ? bounds_[2 * r + 2] : codes_.size(); }

  std::uint32_t code(std::size_t node) const { return codes_[node]; }
  const Head& head(std::size_t node) const { return heads_[codes_[node]]; }
  const std::vector<Head>& heads() const { return heads_; }
  const std::vector<std::string>& names() const { return names_; }
  const std::string& name(std::uint32_t n) const { return names_[n]; }

 private:
  std::vector<std::string> names_;
  std::vector<Head> heads_;
  std::deque<std::uint32_t> codes_;
  std::vector<std::size_t> bounds_;  // per rule: where its left and its right side begin
};

class PackedSystem::Builder {
 public:
  // The index of name n, a new one when n is new.
  std::uint32_t name(std::string_view n);
  // The next node of the current term, in pre-order.
  void node(std::uint32_t name, std::uint32_t arity, bool isVar) {
    out_.codes_.push_back(headCode(name, arity, isVar));
  }
  // A symbol whose arguments follow before its number is known: open()
  // appends its node, close() gives it its head once they are read.
  std::size_t open() {
    out_.codes_.push_back(0);
    return out_.codes_.size() - 1;
  }
  void close(std::size_t node, std::uint32_t name, std::uint32_t arity) {
    out_.codes_[node] = headCode(name, arity, false);
  }
  std::size_t nodeCount() const { return out_.codes_.size(); }
  // A rule whose sides begin at the nodes lhs and rhs; the rule ends where
  // the next one begins, the last one at the end of the nodes.
  void addRule(std::size_t lhs, std::size_t rhs) {
    out_.bounds_.push_back(lhs);
    out_.bounds_.push_back(rhs);
  }
  PackedSystem finish() &&;

 private:
  std::uint32_t headCode(std::uint32_t name, std::uint32_t arity, bool isVar);

  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const;
  };
  struct NameEq {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
  };
  PackedSystem out_;
  boost::unordered_flat_map<std::string, std::uint32_t, NameHash, NameEq> names_;
  boost::unordered_flat_map<std::uint64_t, std::uint32_t> heads_;
};

PackedSystem packRules(const std::vector<util::SRule>& rules);
std::vector<util::SRule> unpackRules(const PackedSystem& s);
// The term whose root is node begin.
util::STerm unpackTerm(const PackedSystem& s, std::size_t begin);

// Flat text of the term on the nodes [begin, end) and of rule r, as
// termText and ruleText (Check.hpp) write them.
std::string packedTermText(const PackedSystem& s, std::size_t begin, std::size_t end);
std::string packedRuleText(const PackedSystem& s, std::size_t r);

// Distinct function symbols, variables and (symbol, arity) entries of the
// rules in the order of their first occurrences, rule by rule, left side
// first, terms in pre-order: distinctRuleSymbols, distinctRuleVariables and
// distinctRuleSignature of Parse.hpp.
std::vector<std::string> distinctSymbols(const PackedSystem& s);
std::vector<std::string> distinctVariables(const PackedSystem& s);
util::SortedSignature<std::string, std::string> distinctSignature(const PackedSystem& s);

// A problem file's record (Type.hpp) with its rules packed.
struct PackedProblem {
  std::vector<std::string> sorts;
  std::vector<std::string> symbols;
  std::vector<std::string> variables;
  util::SortedSignature<std::string, std::string> signature;
  PackedSystem rules;
};

PackedProblem pack(SProblem p);
SProblem unpack(const PackedProblem& p);
std::vector<PackedProblem> pack(std::vector<SProblem> ps);
std::vector<SProblem> unpack(const std::vector<PackedProblem>& ps);

}  // namespace tarn::problem
