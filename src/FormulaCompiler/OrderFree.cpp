/*
 * Brings formulas that differ in operand order, quantifier order or relation spelling to one form,
 * and renumbers the systems a formula refers to. A request enters at form, which charges the
 * budget and looks in the memo, and goes on to formed, which has the operands formed first and
 * rebuilds the node from them. Quantifiers go to block, which tries the orders of their variables.
 * A missing operand form makes the enclosing forms missing too. The renumbering is a separate fold
 * that needs no budget.
 */
#include "FormulaCompiler/OrderFree.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "FormulaCompiler/NodeFold.hpp"
#include "FormulaCompiler/Passes.hpp"

namespace tarn::formula {

using detail::Node;
using detail::Ref;
using fold_detail::allKids;
using fold_detail::foldNodes;

namespace {

using FT = Formula::Tag;

// form recurses on the call stack, unlike foldNodes, so its depth has to be bounded.
constexpr int kOrderFreeDepth = 256;
// A longer block keeps its order: 5! = 120 orders are tried at most.
constexpr Int kPermutedBlock = 5;

class OrderFree {
 public:
  explicit OrderFree(std::int64_t& budget) : budget_(budget) {}

  // A memo hit costs one unit as well. Failures are not stored, since they depend on the depth and
  // on the budget left.
  std::optional<Formula> form(const Formula& f, int depth) {
    if (depth > kOrderFreeDepth || !spend(1)) return std::nullopt;
    if (auto it = memo_.find(f); it != memo_.end()) return it->second;
    std::optional<Formula> out = formed(f, depth);
    if (out) memo_.emplace(f, *out);
    return out;
  }

 private:
  // Once the budget is below zero it stays there, so later calls fail too. spendOn caps the size
  // just above the budget: with 10 left, a formula of 50 nodes costs 11 and leaves -1.
  bool spend(std::int64_t n) {
    budget_ -= n;
    return budget_ >= 0;
  }

  // A respelling or renaming costs the nodes of what it walks.
  bool spendOn(const Formula& f) { return spend(writtenSize(f, std::max<std::int64_t>(budget_, 0))); }

  std::optional<Formula> formed(const Formula& f, int depth) {
    switch (f.tag()) {
      case FT::FRR1:
      case FT::FRR2: {
        if (!spendOn(f)) return std::nullopt;
        const Formula g = canonicalRelations(f);
        // canonicalRelations orders two different variables, which settles the direction. With x R
        // x both directions have the same variables, so the inverse is spelled as well and the
        // smaller atom wins.
        if (g.tag() == FT::FRR1 || g.x() != g.y()) return g;
        const Formula h = canonicalRelations(FRR2(R2Inv(g.r()), g.x(), g.y()));
        return std::min(g, h);
      }
      case FT::FTrue:
      case FT::FFalse: return f;
      case FT::FNot: {
        const auto b = form(f.body(), depth + 1);
        if (!b) return std::nullopt;
        // b is already formed, so FNot over FNot(p) gives the form of p.
        return b->tag() == FT::FNot ? b->body() : FNot(*b);
      }
      case FT::FAnd:
      case FT::FOr: {
        std::vector<Formula> xs;
        xs.reserve(f.list().size());
        for (Formula g : f.list()) {
          auto x = form(g, depth + 1);
          if (!x) return std::nullopt;
          xs.push_back(std::move(*x));
        }
        // The false asks for flattened, sorted lists without repeats.
        return f.tag() == FT::FAnd ? nnfAnd(false, xs) : nnfOr(false, xs);
      }
      case FT::FExtendSig: {
        const auto b = form(f.body(), depth + 1);
        if (!b) return std::nullopt;
        return FExtendSig(*b, f.count());
      }
      case FT::FRestrict: {
        const auto b = form(f.body(), depth + 1);
        if (!b) return std::nullopt;
        return FRestrict(*b, f.systems());
      }
      case FT::FExists:
      case FT::FForall: return block(f, depth);
    }
    return std::nullopt;
  }

  // A block of k like quantifiers over body b: exchanging its variables in b
  // renames bound variables, and the least form over the orders is taken.
  std::optional<Formula> block(const Formula& f, int depth) {
    const FT q = f.tag();
    Formula b = f;
    Int k = 0;
    while (b.tag() == q) {
      b = b.body();
      ++k;
    }
    std::optional<Formula> best;
    if (k == 1 || k > kPermutedBlock) {
      best = form(b, depth + 1);
    } else {
      std::vector<Int> order(static_cast<std::size_t>(k));
      // next_permutation reaches all orders only when it starts from the ascending one.
      for (Int i = 0; i < k; ++i) order[static_cast<std::size_t>(i)] = i;
      do {
        if (!spendOn(b)) return std::nullopt;
        // In b the indices below k belong to the block and the rest point outside it. With k = 2
        // and order {1, 0}, variables 0 and 1 trade places and 2 stays.
        const Formula renamed =
            renameFreeVars([&order, k](Int v) { return v < k ? order[static_cast<std::size_t>(v)] : v; }, b);
        const auto c = form(renamed, depth + 1);
        if (!c) return std::nullopt;
        if (!best || *c < *best) best = c;
      } while (std::next_permutation(order.begin(), order.end()));
    }
    if (!best) return std::nullopt;
    Formula out = *best;
    for (Int i = 0; i < k; ++i) out = q == FT::FExists ? FExists(out) : FForall(out);
    return out;
  }

  std::int64_t& budget_;
  // The forms made so far, by formula; the map keeps its keys alive.
  boost::unordered_flat_map<Formula, Formula> memo_;
};

}  // namespace

std::optional<Formula> orderFreeForm(const Formula& f, std::int64_t& budget) { return OrderFree(budget).form(f, 0); }

Formula renumberSystems(const Formula& f, const std::vector<Int>& to) {
  // A node with the same operands and references is returned itself, which keeps shared subterms
  // shared.
  const auto combine = [&to](const Node* n, Int, std::vector<Ref> rs) -> Ref {
    bool same = true;
    for (std::size_t i = 0; i < rs.size(); ++i) same = same && rs[i] == n->kids[i];
    std::vector<Trs> ts = n->trs;
    for (Trs& t : ts)
      if (t.index >= 0 && static_cast<std::uint64_t>(t.index) < to.size() &&
          to[static_cast<std::size_t>(t.index)] != t.index) {
        // With to = {1, 0}, a reference to system 0 becomes one to 1, while one to 5 stays.
        t.index = to[static_cast<std::size_t>(t.index)];
        same = false;
      }
    if (same) return n->shared_from_this();
    return detail::make(n->kind, n->tag, std::move(rs), std::move(ts), n->ints);
  };
  return Formula(foldNodes<Ref>(f.node(), 0, allKids, combine));
}

}  // namespace tarn::formula
