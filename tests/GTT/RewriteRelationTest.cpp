// The closures and compositions, built the way the relation compiler builds
// the many-step, join, meet and root-closure transducers of a rule list,
// compared with rewriting the terms directly.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Fixtures.hpp"
#include "GTT/Compose.hpp"
#include "GTT/RootStep-inl.hpp"
#include "GTT/Trancl-inl.hpp"
#include "GTT/Transform-inl.hpp"

namespace tarn::gtt::test {
namespace {

using Sig = util::SortedSignature<Sym, std::string>;
using Rules = std::vector<util::SRule>;

G finish(const G& g) { return trimGTT(normalizeGTT(g)); }

struct Transducers {
  G root;       // one root step
  G steps;      // many steps (closure of the context-closed relation)
  G join;       // steps, then inverse steps
  G meet;       // inverse steps, then steps
  G rootSteps;  // one or more root steps
};

Transducers build(const Sig& sig, const Rules& rules) {
  const auto rootStep = rootStepGTT();
  Transducers t;
  t.root = finish(renumberGTT(rootStep(sig, rules)));
  t.steps = finish(tranclGTT(t.root));
  t.join = finish(renumberGTT(compGTT(t.steps, inverseGTT(t.steps))));
  t.meet = finish(renumberGTT(compGTT(inverseGTT(t.steps), t.steps)));
  t.rootSteps = finish(renumberGTT(anchoredTranclGTT(splitInterfaceStates(t.root))));
  return t;
}

// Relations on a finite set of terms, one bit row per term.
class Relation {
 public:
  explicit Relation(std::size_t n) : n_(n), words_((n + 63) / 64), bits_(n * words_, 0) {}
  bool has(std::size_t i, std::size_t j) const { return (bits_[i * words_ + j / 64] >> (j % 64)) & 1; }
  void set(std::size_t i, std::size_t j) { bits_[i * words_ + j / 64] |= std::uint64_t{1} << (j % 64); }
  void transitiveClosure() {
    for (std::size_t k = 0; k < n_; ++k)
      for (std::size_t i = 0; i < n_; ++i)
        if (has(i, k))
          for (std::size_t w = 0; w < words_; ++w) bits_[i * words_ + w] |= bits_[k * words_ + w];
  }
  void reflexive() {
    for (std::size_t i = 0; i < n_; ++i) set(i, i);
  }
  // Some u with (i, u) in this and (j, u) in other.
  bool meetsAt(std::size_t i, const Relation& other, std::size_t j) const {
    for (std::size_t w = 0; w < words_; ++w)
      if (bits_[i * words_ + w] & other.bits_[j * words_ + w]) return true;
    return false;
  }
  Relation inverse() const {
    Relation r(n_);
    for (std::size_t i = 0; i < n_; ++i)
      for (std::size_t j = 0; j < n_; ++j)
        if (has(i, j)) r.set(j, i);
    return r;
  }

 private:
  std::size_t n_, words_;
  std::vector<std::uint64_t> bits_;
};

// All ground terms over a, b, f(_), g(_, _) up to a number of nodes, in
// ascending size, with the term built from a symbol and argument indices
// looked up directly.
class Universe {
 public:
  explicit Universe(std::size_t maxSize) {
    std::vector<std::vector<std::size_t>> bySize(maxSize + 1);
    for (const char* k : {"a", "b"}) bySize[1].push_back(add(k, {}));
    for (std::size_t n = 2; n <= maxSize; ++n) {
      for (std::size_t x : bySize[n - 1]) bySize[n].push_back(add("f", {x}));
      for (std::size_t i = 1; i + 1 < n; ++i)
        for (std::size_t x : bySize[i])
          for (std::size_t y : bySize[n - 1 - i]) bySize[n].push_back(add("g", {x, y}));
    }
    for (std::size_t n = 0; n <= maxSize; ++n) upTo_.push_back(n == 0 ? 0 : upTo_[n - 1] + bySize[n].size());
  }

  std::size_t size() const { return terms_.size(); }
  std::size_t countUpTo(std::size_t nodes) const { return upTo_[nodes]; }
  const Term& term(std::size_t i) const { return terms_[i]; }

  bool matches(const Term& pattern, std::size_t i) const {
    if (pattern.isVar()) return true;
    if (pattern.symbol() != terms_[i].symbol() || pattern.args().size() != kids_[i].size()) return false;
    for (std::size_t k = 0; k < kids_[i].size(); ++k)
      if (!matches(pattern.args()[k], kids_[i][k])) return false;
    return true;
  }

  // The one-step relation: at one position an instance of a rule's lhs
  // replaced by an instance of its rhs (variables stand for any term each).
  Relation steps(const Rules& rules) const {
    Relation r(size());
    std::vector<std::vector<std::size_t>> rhsInstances;
    for (const auto& rule : rules) {
      rhsInstances.emplace_back();
      for (std::size_t w = 0; w < size(); ++w)
        if (matches(rule.rhs, w)) rhsInstances.back().push_back(w);
    }
    for (std::size_t s = 0; s < size(); ++s) {
      std::vector<std::pair<std::vector<std::size_t>, std::size_t>> positions;
      collectPositions(s, {}, positions);
      for (const auto& [path, sub] : positions)
        for (std::size_t k = 0; k < rules.size(); ++k) {
          if (!matches(rules[k].lhs, sub)) continue;
          for (std::size_t w : rhsInstances[k])
            if (const long t = replace(s, path, 0, w); t >= 0) r.set(s, static_cast<std::size_t>(t));
        }
    }
    return r;
  }

  Relation rootSteps(const Rules& rules) const {
    Relation r(size());
    for (const auto& rule : rules)
      for (std::size_t s = 0; s < size(); ++s)
        if (matches(rule.lhs, s))
          for (std::size_t t = 0; t < size(); ++t)
            if (matches(rule.rhs, t)) r.set(s, t);
    return r;
  }

 private:
  std::size_t add(const Sym& f, std::vector<std::size_t> kids) {
    std::vector<Term> args;
    for (std::size_t k : kids) args.push_back(terms_[k]);
    terms_.push_back(Term::Fun(f, std::move(args)));
    syms_.push_back(f);
    built_[{f, kids}] = terms_.size() - 1;
    kids_.push_back(std::move(kids));
    return terms_.size() - 1;
  }

  void collectPositions(std::size_t i, std::vector<std::size_t> path,
                        std::vector<std::pair<std::vector<std::size_t>, std::size_t>>& out) const {
    out.emplace_back(path, i);
    for (std::size_t k = 0; k < kids_[i].size(); ++k) {
      path.push_back(k);
      collectPositions(kids_[i][k], path, out);
      path.pop_back();
    }
  }

  // i with the subterm at path[from..] replaced by w; -1 when too large.
  long replace(std::size_t i, const std::vector<std::size_t>& path, std::size_t from, std::size_t w) const {
    if (from == path.size()) return static_cast<long>(w);
    const long kid = replace(kids_[i][path[from]], path, from + 1, w);
    if (kid < 0) return -1;
    auto kids = kids_[i];
    kids[path[from]] = static_cast<std::size_t>(kid);
    const auto it = built_.find({syms_[i], kids});
    return it == built_.end() ? -1 : static_cast<long>(it->second);
  }

  std::vector<Term> terms_;
  std::vector<Sym> syms_;
  std::vector<std::vector<std::size_t>> kids_;
  std::map<std::pair<Sym, std::vector<std::size_t>>, std::size_t> built_;
  std::vector<std::size_t> upTo_;
};

const Sig sig{{"a", {}, "S"}, {"b", {}, "S"}, {"f", {"S"}, "S"}, {"g", {"S", "S"}, "S"}};

std::string rulesText(const Rules& rules) {
  std::string out;
  for (const auto& r : rules) {
    if (!out.empty()) out += ", ";
    out += termText(r.lhs);
    out += " -> ";
    out += termText(r.rhs);
  }
  return out;
}

// Which relations are compared in both directions. Rewriting on bounded
// terms finds only pairs whose rewrite sequences stay within the bound, so
// a relation is compared exactly only where the rules keep the sequences
// between small terms small; elsewhere only the pairs that rewriting finds
// are required of the transducer.
struct Exact {
  bool join = true;
  bool meet = true;
};

// Compares the transducers with the rewrite relations on the terms of up to
// `checked` nodes; rewriting runs on the terms of up to `bound` nodes.
void compareWithRewriting(const Rules& rules, std::size_t checked, std::size_t bound, Exact exact = {}) {
  SCOPED_TRACE(rulesText(rules));
  const Universe u(bound);
  const Transducers t = build(sig, rules);
  Relation many = u.steps(rules);
  many.transitiveClosure();
  many.reflexive();
  const Relation back = many.inverse();
  Relation rootPlus = u.rootSteps(rules);
  const Relation root = rootPlus;
  rootPlus.transitiveClosure();
  const std::size_t n = u.countUpTo(checked);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      const Term& s = u.term(i);
      const Term& r = u.term(j);
      std::string pair = termText(s);
      pair += " , ";
      pair += termText(r);
      ASSERT_EQ(isRootPair(t.root, s, r), root.has(i, j)) << "root step " << pair;
      ASSERT_EQ(inClosedRelation(t.steps, s, r), many.has(i, j)) << "many steps " << pair;
      ASSERT_EQ(isRootPair(t.rootSteps, s, r), rootPlus.has(i, j)) << "root steps " << pair;
      const bool join = many.meetsAt(i, many, j);
      if (exact.join || join) {
        ASSERT_EQ(inClosedRelation(t.join, s, r), join) << "join " << pair;
      }
      const bool meet = back.meetsAt(i, back, j);
      if (exact.meet || meet) {
        ASSERT_EQ(inClosedRelation(t.meet, s, r), meet) << "meet " << pair;
      }
    }
}

TEST(GTTRewriteRelation, VariableLhsBeforeAStepAtTheRoot) {
  // f(b) -> f(a) -> c, and b -> a <- c, through the variable lhs of x -> a.
  const Sig abc{{"a", {}, "S"}, {"b", {}, "S"}, {"c", {}, "S"}, {"f", {"S"}, "S"}};
  const Rules rules{{v("x"), c("a")}, {fn("f", {c("a")}), c("c")}};
  const Transducers t = build(abc, rules);
  EXPECT_TRUE(isRootPair(t.steps, fn("f", {c("b")}), c("c")));
  EXPECT_TRUE(inClosedRelation(t.steps, fn("f", {fn("f", {c("b")})}), fn("f", {c("c")})));
  EXPECT_FALSE(inClosedRelation(t.steps, c("b"), c("c")));
  EXPECT_TRUE(inClosedRelation(t.join, c("b"), c("c")));
  EXPECT_TRUE(inClosedRelation(t.join, fn("f", {c("b")}), c("b")));
  EXPECT_FALSE(inClosedRelation(t.meet, c("b"), c("c")));
  EXPECT_TRUE(inClosedRelation(t.meet, c("c"), fn("f", {c("b")})));
}

TEST(GTTRewriteRelation, VariableSidesAtBothEndsOfARootChain) {
  // x -> a and a -> y: every term reaches every term in two root steps.
  const Rules rules{{v("x"), c("a")}, {c("a"), v("y")}};
  const Transducers t = build(sig, rules);
  EXPECT_TRUE(isRootPair(t.rootSteps, c("b"), fn("f", {c("b")})));
  EXPECT_TRUE(isRootPair(t.rootSteps, fn("g", {c("a"), c("b")}), c("b")));
  compareWithRewriting(rules, 4, 6);
}

TEST(GTTRewriteRelation, RootClosureRewritesAtTheRootOnly) {
  // b -> f(b) at the root, but f(b) -> f(f(b)) only below it: b never
  // reaches a by root steps, although it does by steps.
  const Rules rules{{fn("f", {fn("f", {v("x")})}), c("a")}, {v("x"), fn("f", {c("b")})}};
  const Transducers t = build(sig, rules);
  EXPECT_FALSE(isRootPair(t.rootSteps, c("b"), c("a")));
  EXPECT_TRUE(isRootPair(t.rootSteps, c("b"), fn("f", {c("b")})));
  EXPECT_TRUE(isRootPair(t.rootSteps, fn("f", {fn("f", {c("b")})}), fn("f", {c("b")})));
  EXPECT_TRUE(inClosedRelation(t.steps, c("b"), c("a")));
}

TEST(GTTRewriteRelation, FixedRuleSets) {
  const std::vector<Rules> ruleSets = {
      {{v("x"), c("a")}, {fn("f", {c("a")}), c("b")}},
      {{fn("f", {v("x")}), v("y")}},
      {{fn("g", {v("x"), c("a")}), c("b")}, {c("b"), fn("f", {c("a")})}},
      {{c("a"), fn("g", {c("b"), v("x")})}, {fn("g", {v("x"), c("b")}), fn("f", {v("y")})}},
      {{fn("f", {fn("f", {v("x")})}), c("a")}, {v("x"), fn("f", {c("b")})}},
      {{v("x"), v("y")}},
  };
  for (const auto& rules : ruleSets) compareWithRewriting(rules, 4, 6);
}

// Linear terms with a fresh variable at every variable position, so that
// rewriting with rules built from them is exactly the product of the
// instances of their sides.
Term randomTerm(std::mt19937& rng, int depth, int& fresh, bool allowVar) {
  std::uniform_int_distribution<int> pick(0, 9);
  const int k = pick(rng);
  if (allowVar && k < 3) {
    std::string name = "x";
    name += std::to_string(fresh++);
    return v(name);
  }
  if (depth == 0 || k < 6) return c(k % 2 ? "a" : "b");
  if (k < 8) return fn("f", {randomTerm(rng, depth - 1, fresh, true)});
  Term l = randomTerm(rng, depth - 1, fresh, true);
  Term r = randomTerm(rng, depth - 1, fresh, true);
  return fn("g", {l, r});
}

std::size_t nodes(const Term& t) {
  std::size_t n = 1;
  if (t.isFun())
    for (const auto& a : t.args()) n += nodes(a);
  return n;
}

// A ground term of at most `most` nodes.
Term randomGroundTerm(std::mt19937& rng, std::size_t most) {
  int none = 0;
  for (;;) {
    Term t = randomTerm(rng, 2, none, false);
    if (nodes(t) <= most) return t;
  }
}

// Shrinking rules (a ground rhs no larger than the lhs) keep every rewrite
// sequence within the size of its first term, and so do growing rules (a
// ground lhs no larger than the rhs) within the size of its last term: the
// many-step and root closures of small terms are then found in full, and so
// are the joins (shrinking) or meets (growing).
TEST(GTTRewriteRelation, RandomRuleSets) {
  std::mt19937 rng(2024);
  for (int round = 0; round < 60; ++round) {
    const bool shrinking = round % 2 == 0;
    Rules rules;
    int fresh = 0;
    for (int i = 0, count = 1 + round % 3; i < count; ++i) {
      Term open = randomTerm(rng, 2, fresh, true);
      Term ground = randomGroundTerm(rng, nodes(open));
      rules.push_back(shrinking ? util::SRule{open, ground} : util::SRule{ground, open});
    }
    compareWithRewriting(rules, 3, 6, Exact{shrinking, !shrinking});
    if (testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace tarn::gtt::test
