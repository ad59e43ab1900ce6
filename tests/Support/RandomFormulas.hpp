// Random closed formulas of the formula language as text, for tests that
// decide one meaning in several ways: every connective, blocks of quantifiers
// over several variables (often in groups that share none, or binding a
// variable that the body does not use), relation atoms, term predicates,
// relation expressions, property keywords, restrictions and extensions.
//
//   RandomFormulas gen(seed, systems);     system numbers 0 .. systems - 1
//   const FormulaTree f = gen.formula(3);  at most three levels of operators
//   written(f), written(miniscoped(f))
//
// miniscoped(f) moves every quantifier block as far in as it goes (one block
// per group of conjuncts that share a bound variable, one per disjunct, and
// the dual for universal blocks, variables that the body does not use
// dropped): the same meaning whenever every signature in force has a ground
// term. Bound names are unique in a formula, so no move captures a name.
#pragma once

#include <algorithm>
#include <cstddef>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tarn::support {

struct FormulaTree {
  enum class Kind { Atom, Not, And, Or, Implies, Iff, Exists, Forall, Restrict, Extend };
  Kind kind = Kind::Atom;
  std::string text;               // Atom: the atom; Restrict: "[0,1]"; Extend: "{+1}"
  std::vector<std::string> vars;  // Atom: the names it uses; Exists, Forall: the names bound
  std::vector<FormulaTree> kids;
};

inline std::set<std::string> freeNames(const FormulaTree& f) {
  using K = FormulaTree::Kind;
  std::set<std::string> out;
  if (f.kind == K::Atom) return {f.vars.begin(), f.vars.end()};
  for (const auto& k : f.kids) {
    const auto ks = freeNames(k);
    out.insert(ks.begin(), ks.end());
  }
  if (f.kind == K::Exists || f.kind == K::Forall)
    for (const auto& v : f.vars) out.erase(v);
  return out;
}

inline std::string written(const FormulaTree& f) {
  using K = FormulaTree::Kind;
  const auto joined = [&](const char* op) {
    std::string out = "(";
    for (std::size_t i = 0; i < f.kids.size(); ++i) out += (i ? std::string(" ") + op + " " : "") + written(f.kids[i]);
    return out + ")";
  };
  switch (f.kind) {
    case K::Atom: return f.text;
    case K::Not: return "~ " + written(f.kids[0]);
    case K::And: return joined("&");
    case K::Or: return joined("|");
    case K::Implies: return joined("=>");
    case K::Iff: return joined("<=>");
    case K::Exists:
    case K::Forall: {
      std::string out = f.kind == K::Exists ? "exists " : "forall ";
      for (std::size_t i = 0; i < f.vars.size(); ++i) out += (i ? ", " : "") + f.vars[i];
      return out + " (" + written(f.kids[0]) + ")";
    }
    case K::Restrict:
    case K::Extend: return f.text + " (" + written(f.kids[0]) + ")";
  }
  return {};
}

namespace detail {

inline FormulaTree node(FormulaTree::Kind k, std::vector<FormulaTree> kids, std::vector<std::string> vars = {}) {
  FormulaTree f;
  f.kind = k;
  f.kids = std::move(kids);
  f.vars = std::move(vars);
  return f;
}

// One block binding vars (those that body uses) over body, whose quantifier
// blocks are already as far in as they go.
inline FormulaTree block(FormulaTree::Kind q, std::vector<std::string> vars, FormulaTree body) {
  using K = FormulaTree::Kind;
  const auto own = freeNames(body);
  std::erase_if(vars, [&](const std::string& v) { return !own.contains(v); });
  if (vars.empty()) return body;
  // Over a disjunction (a conjunction for a universal block): one block per operand.
  const K spread = q == K::Exists ? K::Or : K::And;
  if (body.kind == spread) {
    std::vector<FormulaTree> ops;
    for (auto& k : body.kids) ops.push_back(block(q, vars, std::move(k)));
    return node(spread, std::move(ops));
  }
  // Over a conjunction (a disjunction): one block per group of operands that
  // share bound variables; operands that use none stand outside.
  const K split = q == K::Exists ? K::And : K::Or;
  if (body.kind == split) {
    // Operand indices per group, and the bound names of each group.
    std::vector<std::set<std::string>> groups;
    std::vector<std::vector<std::size_t>> members;
    std::vector<std::size_t> outside;
    for (std::size_t i = 0; i < body.kids.size(); ++i) {
      std::set<std::string> mine;
      for (const auto& v : freeNames(body.kids[i]))
        if (std::find(vars.begin(), vars.end(), v) != vars.end()) mine.insert(v);
      if (mine.empty()) {
        outside.push_back(i);
        continue;
      }
      std::vector<std::size_t> merged = {i};
      for (std::size_t g = groups.size(); g-- > 0;) {
        if (std::none_of(mine.begin(), mine.end(), [&](const std::string& v) { return groups[g].contains(v); }))
          continue;
        mine.insert(groups[g].begin(), groups[g].end());
        merged.insert(merged.end(), members[g].begin(), members[g].end());
        groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(g));
        members.erase(members.begin() + static_cast<std::ptrdiff_t>(g));
      }
      std::sort(merged.begin(), merged.end());
      groups.push_back(std::move(mine));
      members.push_back(std::move(merged));
    }
    if (groups.size() + outside.size() > 1) {
      std::vector<FormulaTree> ops;
      for (std::size_t i : outside) ops.push_back(body.kids[i]);
      for (std::size_t g = 0; g < groups.size(); ++g) {
        std::vector<FormulaTree> ms;
        for (std::size_t i : members[g]) ms.push_back(body.kids[i]);
        FormulaTree inner = ms.size() == 1 ? std::move(ms[0]) : node(split, std::move(ms));
        ops.push_back(block(q, std::vector<std::string>(groups[g].begin(), groups[g].end()), std::move(inner)));
      }
      return node(split, std::move(ops));
    }
  }
  return node(q, {std::move(body)}, std::move(vars));
}

}  // namespace detail

inline FormulaTree miniscoped(const FormulaTree& f) {
  using K = FormulaTree::Kind;
  if (f.kind == K::Atom) return f;
  FormulaTree out = f;
  for (auto& k : out.kids) k = miniscoped(k);
  if (f.kind == K::Exists || f.kind == K::Forall) return detail::block(f.kind, f.vars, std::move(out.kids[0]));
  return out;
}

class RandomFormulas {
 public:
  RandomFormulas(unsigned seed, int systems) : rng_(seed), systems_(systems) {}

  FormulaTree formula(int depth) { return formulaOver(depth, {}); }
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

 private:
  template <class T>
  const T& oneOf(const std::vector<T>& xs) {
    return xs[static_cast<std::size_t>(pick(static_cast<int>(xs.size())))];
  }

  std::string systemList() {
    std::string out = "[";
    for (int i = 1 + pick(2); i > 0; --i) out += std::to_string(pick(systems_)) + (i > 1 ? "," : "");
    return out + "]";
  }

  std::string relationExpression(int depth) {
    static const std::vector<std::string> plain = {"->", "->+", "->*", "<-", "->e", "->be*", "->!", "join", "="};
    if (depth <= 0 || pick(3) == 0) return oneOf(plain);
    switch (pick(3)) {
      case 0: return "~ " + relationExpression(depth - 1);
      case 1: return "(" + relationExpression(depth - 1) + " & " + relationExpression(depth - 1) + ")";
      default: return "(" + relationExpression(depth - 1) + " | " + relationExpression(depth - 1) + ")";
    }
  }

  FormulaTree atom(const std::vector<std::string>& names) {
    static const std::vector<std::string> relations = {
        "->",   "<-",    "<->",   "=",     "->=",  "->+",   "->*",   "=<-",   "+<-",  "*<-",  "<->*",
        "->!",  "!<-",   "<-!",   "->e",   "->e=", "->e+",  "->e*",  "e<-",   "=e<-", "+e<-", "*e<-",
        "->be", "->be=", "->be+", "->be*", "be<-", "*be<-", "-||->", "<-||-", "join", "meet"};
    static const std::vector<std::string> predicates = {"NF", "WN", "SN", "CR", "WCR", "SCR", "UNR", "UN", "NFP"};
    static const std::vector<std::string> closed = {"CR",   "WCR", "SCR",  "UNR",  "UN",      "UNC",
                                                    "NFP",  "WN",  "SN",   "GCR",  "GWCR",    "GSCR",
                                                    "GUNR", "GUN", "GUNC", "GNFP", "true-ish"};
    static const std::vector<std::string> pairs = {"COM", "LCOM", "CE",  "NE",   "GCOM", "GLCOM",
                                                   "GCE", "GNE",  "Com", "LCom", "GCom", "GLCom"};
    FormulaTree a;
    const int c = names.empty() ? 0 : pick(10);
    if (c <= 1) {
      if (pick(3) == 0) {
        a.text = oneOf(pairs) + "(" + systemList() + "," + systemList() + ")";
      } else {
        a.text = oneOf(closed);
        // A closed atom without a keyword: an identity under a fresh block.
        if (a.text == "true-ish") a.text = pick(2) ? "exists w (w = w)" : "forall w (~ w ->e w | w -> w)";
      }
      return a;
    }
    const std::string& x = oneOf(names);
    if (c <= 5) {
      const std::string& y = oneOf(names);
      a.text = x + " " + oneOf(relations) + " " + y;
      a.vars = {x, y};
    } else if (c <= 7) {
      a.text = oneOf(predicates) + "(" + x + ")";
      a.vars = {x};
    } else {
      a.text = std::string(pick(2) ? "INF" : "FIN") + "(" + (pick(4) ? relationExpression(2) + ", " : "") + x + ")";
      a.vars = {x};
    }
    std::sort(a.vars.begin(), a.vars.end());
    a.vars.erase(std::unique(a.vars.begin(), a.vars.end()), a.vars.end());
    return a;
  }

  FormulaTree formulaOver(int depth, const std::vector<std::string>& names) {
    using K = FormulaTree::Kind;
    if (depth <= 0) return atom(names);
    switch (pick(14)) {
      case 0:
      case 1: return atom(names);
      case 2:
      case 3:
      case 4: {
        static const std::vector<K> lists = {K::And, K::And, K::Or, K::Or, K::Implies, K::Iff};
        std::vector<FormulaTree> ops;
        for (int i = 2 + pick(2); i > 0; --i) ops.push_back(formulaOver(depth - 1, names));
        return detail::node(oneOf(lists), std::move(ops));
      }
      case 5: return detail::node(K::Not, {formulaOver(depth - 1, names)});
      case 6:
      case 7:
      case 8:
      case 9: {
        // A block of one to three names; its body often a conjunction or a
        // disjunction whose operands use some of them each.
        std::vector<std::string> bound = names, fresh;
        for (int i = 1 + pick(3); i > 0; --i) {
          fresh.push_back("v" + std::to_string(next_++));
          bound.push_back(fresh.back());
        }
        FormulaTree body;
        if (pick(2)) {
          std::vector<FormulaTree> ops;
          for (int i = 2 + pick(2); i > 0; --i) {
            std::vector<std::string> some = names;
            some.push_back(oneOf(fresh));
            ops.push_back(pick(3) ? formulaOver(depth - 1, some)
                                  : detail::node(K::Not, {formulaOver(depth - 1, some)}));
          }
          body = detail::node(pick(3) ? K::And : K::Or, std::move(ops));
        } else {
          body = formulaOver(depth - 1, bound);
        }
        return detail::node(pick(3) ? K::Exists : K::Forall, {std::move(body)}, std::move(fresh));
      }
      case 10:
      case 11: {
        FormulaTree r = detail::node(K::Restrict, {formulaOver(depth - 1, names)});
        r.text = systemList();
        return r;
      }
      case 12: {
        FormulaTree e = detail::node(K::Extend, {formulaOver(depth - 1, names)});
        e.text = "{+" + std::to_string(pick(2)) + "}";
        return e;
      }
      default: return atom(names);
    }
  }

  std::mt19937 rng_;
  int systems_;
  int next_ = 1;
};

}  // namespace tarn::support
