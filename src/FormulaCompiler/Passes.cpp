/*
 * Rewrites formulas and reads facts off them: removes restrictions, pushes negations to the atoms,
 * renames and bounds free variables, gathers system references and gives relations one spelling.
 * Most walks hand foldNodes a function listing a node's operands with an integer context and
 * another building the result from theirs; reindexNode runs its own stack because its context is a
 * whole index list. Nodes are shared and not changed in place, so a pass returns old nodes or
 * makes new ones. Variables count outwards from the innermost quantifier, which is why the context
 * is often the binder depth.
 */
#include "FormulaCompiler/Passes.hpp"

#include <algorithm>
#include <deque>
#include <limits>
#include <string>

#include <boost/unordered/unordered_flat_map.hpp>

#include "FormulaCompiler/NodeFold.hpp"
#include "Util/Error.hpp"
#include "Util/Set.hpp"

namespace tarn::formula {

using detail::Kind;
using detail::Node;
using detail::Ref;
using fold_detail::allKids;
using fold_detail::foldNodes;

namespace {

using FT = Formula::Tag;

// The tag byte is numbered per kind, so it says nothing until the kind has been compared too.
bool isTag(const Node* n, Kind k, FT t) { return n->kind == k && n->tag == static_cast<std::uint8_t>(t); }

}  // namespace

// ---------------------------------------------------------------- re-indexing lists

ReindexList::ReindexList(std::vector<Int> entries)
    : finite_(std::make_shared<const std::vector<Int>>(std::move(entries))) {}

// Frees the chain of frames in a loop, since letting each frame destroy its outer one would
// recurse once per nested restriction. The loop stops at the first frame that another list still
// holds; the rest of the chain lives on with that list.
ReindexList::~ReindexList() {
  std::shared_ptr<const Frame> p = std::move(top_);
  while (p && p.use_count() == 1) {
    std::shared_ptr<const Frame> next = std::move(p->outer);
    p = std::move(next);
  }
}

// Positions pass through the restrictions from the inside out. With an inner list {2, 0} and an
// outer list {5, 3, 1}, position 0 becomes 2 and then 1; position 4 is beyond both and stays 4.
Int ReindexList::at(Int j) const {
  auto negative = [](Int p) { util::fatal("restriction elimination: negative system position " + std::to_string(p)); };
  // Innermost restriction first; a position beyond a restriction's list
  // falls through to the enclosing numbering unchanged.
  for (const Frame* f = top_.get(); f != nullptr; f = f->outer.get()) {
    // Checked in each round, because an entry read from a restriction's list may itself be
    // negative and the cast below would turn it into a huge index.
    if (j < 0) negative(j);
    if (static_cast<std::uint64_t>(j) < f->qs.size()) j = f->qs[static_cast<std::size_t>(j)];
  }
  if (j < 0) negative(j);
  // Without a finite base list the outermost numbering has no end, and the position stands as it
  // is.
  if (!finite_) return j;
  if (static_cast<std::uint64_t>(j) >= finite_->size())
    util::fatal("restriction elimination: system position " + std::to_string(j) + " beyond a list of " +
                std::to_string(finite_->size()) + " systems");
  return (*finite_)[static_cast<std::size_t>(j)];
}

// A default list has neither frames nor a base list, so at returns each non-negative position
// unchanged.
const ReindexList& identityIndices() {
  static const ReindexList identity;
  return identity;
}

// The outer list is not changed: the new frame points at its frames and shares them, so nesting
// costs one frame per restriction and not a copy of the lists around it.
ReindexList restrictIndices(const ReindexList& outer, std::vector<Int> qs) {
  ReindexList r = outer;
  r.top_ = std::make_shared<const ReindexList::Frame>(ReindexList::Frame{std::move(qs), outer.top_});
  return r;
}

// The direction of the reference stays; its index alone is looked up.
Trs reindexTrs(const ReindexList& l, Trs t) { return Trs{t.tag, l.at(t.index)}; }

// ---------------------------------------------------------------- restriction elimination

namespace {

// Rewrites any expression node under a re-indexing list; a restriction's
// body is rewritten under the restricted list, in a context of its own (each
// context memoises its nodes). The walk keeps its pending nodes on a heap
// stack, so deep formulas cost no call stack.
Ref reindexNode(const ReindexList& list, const Node* root) {
  // The memo belongs to a list, because one shared node can stand below several restrictions and
  // come out with different indices under each. A single memo by node would return the result of
  // the wrong list.
  struct Context {
    ReindexList list;
    boost::unordered_flat_map<const Node*, Ref> memo;
  };
  struct Frame {
    const Node* node;
    Context* ctx;
    std::size_t next = 0;   // children handed out so far
    std::vector<Ref> kids;  // rewritten children
  };
  std::deque<Context> contexts;  // stable addresses
  contexts.push_back({list, {}});
  std::vector<Frame> stack;
  stack.push_back({root, &contexts.front(), 0, {}});
  Ref result;
  while (!stack.empty()) {
    Frame& fr = stack.back();
    const Node* n = fr.node;
    // True on the first visit, before a child has been delivered. A leaf that misses the memo
    // falls through and is built at once.
    if (fr.next == 0 && fr.kids.empty()) {
      if (auto it = fr.ctx->memo.find(n); it != fr.ctx->memo.end()) {
        result = it->second;
        stack.pop_back();
        if (!stack.empty()) {
          stack.back().kids.push_back(result);
          // next moves on when the child's result arrives, not when the child is pushed, so it
          // equals the number of results in kids.
          ++stack.back().next;
        }
        continue;
      }
    }
    const bool restrict = isTag(n, Kind::Formula, FT::FRestrict);
    if (fr.next < n->kids.size()) {
      Context* ctx = fr.ctx;
      if (restrict) {
        // The restricted list is built on top of the current one, so nested restrictions compose.
        // A restriction met again under the same context is answered from the memo and opens no
        // second context.
        contexts.push_back({restrictIndices(ctx->list, n->ints), {}});
        ctx = &contexts.back();
      }
      const Node* child = n->kids[fr.next].get();
      // The push may move the frames and leave fr dangling, so ctx and child were taken out first
      // and the loop starts over.
      stack.push_back({child, ctx, 0, {}});
      continue;
    }
    Ref out;
    if (restrict) {
      // The restriction disappears here: its list has already been applied to the references
      // below, and the rewritten body takes its place.
      out = fr.kids[0];
    } else {
      // An unchanged node is returned itself, so untouched parts of the formula stay shared and
      // cost no new nodes.
      bool same = true;
      for (std::size_t i = 0; i < n->kids.size(); ++i) same = same && fr.kids[i] == n->kids[i];
      std::vector<Trs> ts;
      ts.reserve(n->trs.size());
      for (const Trs& t : n->trs) {
        ts.push_back(reindexTrs(fr.ctx->list, t));
        same = same && ts.back() == t;
      }
      out = same ? n->shared_from_this() : detail::make(n->kind, n->tag, std::move(fr.kids), std::move(ts), n->ints);
    }
    fr.ctx->memo.emplace(n, out);
    stack.pop_back();
    if (!stack.empty()) {
      stack.back().kids.push_back(out);
      ++stack.back().next;
    }
    result = std::move(out);
  }
  return result;
}

}  // namespace

GTT_rel reindexGTT(const ReindexList& l, const GTT_rel& g) { return GTT_rel(reindexNode(l, g.node())); }
RR1_rel reindexRR1(const ReindexList& l, const RR1_rel& a) { return RR1_rel(reindexNode(l, a.node())); }
RR2_rel reindexRR2(const ReindexList& l, const RR2_rel& r) { return RR2_rel(reindexNode(l, r.node())); }
Formula reindexFormula(const ReindexList& l, const Formula& f) { return Formula(reindexNode(l, f.node())); }
// Starting from the identity, references outside restrictions keep their index. Under a
// restriction to systems {3, 1}, a reference to 0 becomes one to 3.
Formula elimRestrict(const Formula& f) { return reindexFormula(identityIndices(), f); }

// ---------------------------------------------------------------- negation normal form

std::vector<Formula> flattenAnd(const std::vector<Formula>& xs) {
  // Opens one level of nesting. That is enough for operands built bottom-up by nnfAnd without
  // keepLists, whose own lists hold no FAnd.
  std::vector<Formula> out;
  out.reserve(xs.size());
  for (const auto& x : xs) {
    if (x.tag() == FT::FAnd) {
      for (Formula y : x.list()) out.push_back(y);
    } else if (x.tag() != FT::FTrue) {
      out.push_back(x);
    }
  }
  return out;
}

// The dual of flattenAnd: nested FOr lists are opened by one level and FFalse is dropped.
std::vector<Formula> flattenOr(const std::vector<Formula>& xs) {
  std::vector<Formula> out;
  out.reserve(xs.size());
  for (const auto& x : xs) {
    if (x.tag() == FT::FOr) {
      for (Formula y : x.list()) out.push_back(y);
    } else if (x.tag() != FT::FFalse) {
      out.push_back(x);
    }
  }
  return out;
}

// Sorting and removing repeats make the result independent of operand order: FTrue, p and FAnd of
// q and p give FAnd over p and q in sorted order. An empty list is FTrue, a single operand stands
// for itself, and one FFalse makes the whole FFalse. With keepLists the list is kept as given,
// even when empty.
Formula nnfAnd(bool keepLists, const std::vector<Formula>& xs) {
  if (keepLists) return FAnd(xs);
  auto ys = util::nubSorted(flattenAnd(xs));
  if (ys.empty()) return FTrue();
  if (ys.size() == 1) return ys[0];
  for (const auto& y : ys)
    if (y.tag() == FT::FFalse) return FFalse();
  return FAnd(std::move(ys));
}

// As nnfAnd with the constants exchanged: an empty list is FFalse and one FTrue decides the
// result.
Formula nnfOr(bool keepLists, const std::vector<Formula>& xs) {
  if (keepLists) return FOr(xs);
  auto ys = util::nubSorted(flattenOr(xs));
  if (ys.empty()) return FFalse();
  if (ys.size() == 1) return ys[0];
  for (const auto& y : ys)
    if (y.tag() == FT::FTrue) return FTrue();
  return FOr(std::move(ys));
}

namespace {

Formula asFormula(const Node* n) { return Formula(n->shared_from_this()); }

FT tagOf(const Node* n) { return static_cast<FT>(n->tag); }

bool isAtom(FT t) { return t == FT::FRR1 || t == FT::FRR2; }

}  // namespace

// The context carries the pending negation down, so a shared node is rewritten at most twice, once
// for each polarity.
Formula toNNF(bool keepLists, const Formula& f) {
  // Context: 1 below an odd number of negations. Atoms are leaves: the walk
  // never enters relation expressions.
  auto children = [](const Node* n, Int neg) -> std::vector<std::pair<const Node*, Int>> {
    const FT t = tagOf(n);
    if (isAtom(t)) return {};
    if (t == FT::FNot) return {{n->kids[0].get(), 1 - neg}};
    return allKids(n, neg);
  };
  auto combine = [keepLists](const Node* n, Int neg, std::vector<Formula> rs) -> Formula {
    const Formula f = asFormula(n);
    switch (f.tag()) {
      case FT::FRR1:
      case FT::FRR2: return neg ? FNot(f) : f;
      // The operands already carry the negation, so exchanging the connective completes De
      // Morgan's law: the negation of p and q becomes FNot(p) or FNot(q).
      case FT::FAnd: return neg ? nnfOr(keepLists, rs) : nnfAnd(keepLists, rs);
      case FT::FOr: return neg ? nnfAnd(keepLists, rs) : nnfOr(keepLists, rs);
      // The child was folded with the opposite polarity, which already accounts for this negation.
      case FT::FNot: return rs[0];
      case FT::FExists: return neg ? FForall(rs[0]) : FExists(rs[0]);
      case FT::FForall: return neg ? FExists(rs[0]) : FForall(rs[0]);
      case FT::FTrue: return neg ? FFalse() : f;
      case FT::FFalse: return neg ? FTrue() : f;
      // A negation passes through an extension or a restriction to the body, so the wrapper is the
      // same in both polarities.
      case FT::FExtendSig: return FExtendSig(rs[0], f.count());
      case FT::FRestrict: return FRestrict(rs[0], f.systems());
    }
    return f;
  };
  return foldNodes<Formula>(f.node(), 0, children, combine);
}

// ---------------------------------------------------------------- free variables

namespace {

// Context of the formula walks below: the binder depth.
std::vector<std::pair<const Node*, Int>> formulaKidsAtDepth(const Node* n, Int depth) {
  const FT t = tagOf(n);
  if (isAtom(t)) return {};
  // A quantifier binds index 0 of its body and shifts the outer variables up by one, so at depth d
  // an index below d is bound and v stands for the free variable v - d.
  return allKids(n, t == FT::FExists || t == FT::FForall ? depth + 1 : depth);
}

}  // namespace

// Atoms report their variables in the numbering of the root, so the sets above them can be joined
// without shifting. Below one quantifier, indices 0 and 3 give the set {2}, since 0 is bound.
VarSet freeVars(const Formula& f) {
  auto combine = [](const Node* n, Int depth, std::vector<VarSet> rs) -> VarSet {
    VarSet out;
    const FT t = tagOf(n);
    if (isAtom(t)) {
      // FRR1 holds its variable, FRR2 its two, in the integer fields.
      for (Int v : n->ints)
        if (v >= depth) out.insert(v - depth);
      return out;
    }
    for (const auto& r : rs) out.insert(r.begin(), r.end());
    return out;
  };
  return foldNodes<VarSet>(f.node(), 0, formulaKidsAtDepth, combine);
}

// Looks at atoms as written, whether or not a quantifier encloses them; a formula without atoms
// has none.
bool hasNegativeVar(const Formula& f) {
  // The depth plays no part.
  auto children = [](const Node* n, Int) { return formulaKidsAtDepth(n, 0); };
  auto combine = [](const Node* n, Int, std::vector<bool> rs) {
    if (isAtom(tagOf(n))) return std::any_of(n->ints.begin(), n->ints.end(), [](Int v) { return v < 0; });
    return std::find(rs.begin(), rs.end(), true) != rs.end();
  };
  return foldNodes<bool>(f.node(), 0, children, combine);
}

// freeVars skips a negative index, since it is below the depth, so an empty set alone would not
// rule one out.
bool isClosed(const Formula& f) { return !hasNegativeVar(f) && freeVars(f).empty(); }

// fn sees a free variable as numbered at the root, and its answer is shifted back by the depth. If
// fn adds 2, then at depth 1 index 3 becomes 1 + fn(2) = 5, while the bound index 0 stays.
Formula renameFreeVars(const std::function<Int(Int)>& fn, const Formula& f) {
  auto var = [&fn](Int v, Int depth) { return v < depth ? v : depth + fn(v - depth); };
  auto combine = [&var](const Node* n, Int depth, std::vector<Formula> rs) -> Formula {
    const Formula g = asFormula(n);
    switch (g.tag()) {
      case FT::FRR1: return FRR1(g.a(), var(g.x(), depth));
      case FT::FRR2: {
        // x is renamed in a statement of its own because the order in which arguments are
        // evaluated is unspecified; fn is thus called for x before y.
        const Int x = var(g.x(), depth);
        return FRR2(g.r(), x, var(g.y(), depth));
      }
      // The lists are rebuilt as they stand, without sorting or merging, so renaming changes
      // nothing but variables.
      case FT::FAnd: return FAnd(std::move(rs));
      case FT::FOr: return FOr(std::move(rs));
      case FT::FNot: return FNot(rs[0]);
      case FT::FExists: return FExists(rs[0]);
      case FT::FForall: return FForall(rs[0]);
      case FT::FTrue:
      case FT::FFalse: return g;
      case FT::FExtendSig: return FExtendSig(rs[0], g.count());
      case FT::FRestrict: return FRestrict(rs[0], g.systems());
    }
    return g;
  };
  return foldNodes<Formula>(f.node(), 0, formulaKidsAtDepth, combine);
}

Int freeVarBound(const Formula& f) {
  // Bottom-up on plain integers; the depth plays no part.
  auto children = [](const Node* n, Int) { return formulaKidsAtDepth(n, 0); };
  auto combine = [](const Node* n, Int, std::vector<Int> rs) -> Int {
    switch (tagOf(n)) {
      case FT::FRR1: return n->ints[0] + 1;
      case FT::FRR2: return std::max(n->ints[0], n->ints[1]) + 1;
      case FT::FExists:
      // The quantifier takes up index 0 and lowers the others by one. An atom over 0 and 2 has
      // bound 3, and FExists over it has 2; the bound stops at 0.
      case FT::FForall: return std::max<Int>(rs[0] - 1, 0);
      case FT::FNot:
      case FT::FExtendSig:
      case FT::FRestrict: return rs[0];
      default: {
        Int b = 0;
        for (Int r : rs) b = std::max(b, r);
        return b;
      }
    }
  };
  return foldNodes<Int>(f.node(), 0, children, combine);
}

// ---------------------------------------------------------------- system references

namespace {

// References of any expression node as written, in field order; below a
// restriction they are read through that restriction's own list. Only R1Proj
// has an integer before its child, and integers hold no references, so
// children then the list of references is field order for every node.
std::vector<Trs> refsOf(const Node* root) {
  auto combine = [](const Node* n, Int, std::vector<std::vector<Trs>> rs) -> std::vector<Trs> {
    std::vector<Trs> out;
    if (isTag(n, Kind::Formula, FT::FRestrict)) {
      // The body's references have already been read through the restrictions inside it, so
      // applying this list last composes them from the inside out. With the list {4, 7}, a
      // reference to 1 becomes one to 7.
      const ReindexList own(n->ints);
      for (const Trs& t : rs[0]) out.push_back(reindexTrs(own, t));
      return out;
    }
    // Repeats are kept: a shared subterm adds its references once for each place where it occurs.
    for (auto& r : rs) out.insert(out.end(), r.begin(), r.end());
    out.insert(out.end(), n->trs.begin(), n->trs.end());
    return out;
  };
  return foldNodes<std::vector<Trs>>(root, 0, allKids, combine);
}

}  // namespace

std::vector<Trs> trsRefsGTT(const GTT_rel& g) { return refsOf(g.node()); }
std::vector<Trs> trsRefsRR1(const RR1_rel& a) { return refsOf(a.node()); }
std::vector<Trs> trsRefsRR2(const RR2_rel& r) { return refsOf(r.node()); }
std::vector<Trs> trsRefs(const Formula& f) { return refsOf(f.node()); }

// Extensions add up along a path, while operands side by side share, so the largest demand among
// them counts. An extension by 2 over a conjunction of extensions by 1 and by 3 needs 5.
Int freshConstantDemand(const Formula& f) {
  // Relation expressions hold no extension.
  const auto children = [](const Node* n, Int ctx) {
    std::vector<std::pair<const Node*, Int>> out;
    for (const auto& k : n->kids)
      if (k->kind == Kind::Formula) out.emplace_back(k.get(), ctx);
    return out;
  };
  const auto combine = [](const Node* n, Int, std::vector<Int> kids) {
    Int most = 0;
    for (Int k : kids) most = std::max(most, k);
    if (tagOf(n) == FT::FExtendSig) {
      const Int count = n->ints[0];
      // The sum stops at the largest Int; the comparison is made before adding, as signed overflow
      // is undefined. A count of zero or less adds nothing.
      if (count > 0)
        most = most > std::numeric_limits<Int>::max() - count ? std::numeric_limits<Int>::max() : most + count;
    }
    return most;
  };
  return foldNodes<Int>(f.node(), 0, children, combine);
}

// Counts the formula as a tree, so a shared node counts at each occurrence although the fold
// builds its size once. A result of limit + 1 means more than limit; a negative limit gives 0.
Int writtenSize(const Formula& f, Int limit) {
  const Int cap = limit < 0 ? 0 : limit + 1;
  const auto combine = [cap](const Node*, Int, std::vector<Int> kids) {
    Int n = 1;
    // Comparing with the room left avoids an overflowing sum. With limit 10 the cap is 11:
    // operands of 6 and 7 nodes bring n to 7, and 7 is then no less than 11 - 7, so the result is
    // 11.
    for (Int k : kids) n = k >= cap - n ? cap : n + k;
    return n < cap ? n : cap;
  };
  return foldNodes<Int>(f.node(), 0, allKids, combine);
}

// ---------------------------------------------------------------- one spelling per relation

namespace {

using T2 = RR2_rel::Tag;
using T1 = RR1_rel::Tag;

// Step families whose relation over the reversed rules is their inverse.
bool invertsWithRules(T2 t) {
  // canonicalNamed relies on this list to replace an inverse by reversed references, so a tag
  // belongs here when that holds for mixed lists of references too.
  switch (t) {
    case T2::R2Step:
    case T2::R2StepEq:
    case T2::R2Steps:
    case T2::R2StepsEq:
    case T2::R2ParStep:
    case T2::R2RootStep:
    case T2::R2RootStepEq:
    case T2::R2RootSteps:
    case T2::R2RootStepsEq:
    case T2::R2NonRootStep:
    case T2::R2NonRootStepEq:
    case T2::R2NonRootSteps:
    case T2::R2NonRootStepsEq: return true;
    default: return false;
  }
}

// Reversing the directions can upset a sorted order, so a caller that needs sorted references
// sorts afterwards.
std::vector<Trs> flipped(const std::vector<Trs>& ts) {
  std::vector<Trs> out;
  out.reserve(ts.size());
  for (const Trs& t : ts) out.push_back(t.isFwd() ? Bwd(t.index) : Fwd(t.index));
  return out;
}

// The test for an empty list is needed because all_of answers true there, and an empty list would
// then be spelled as an inverse.
bool allBackward(const std::vector<Trs>& ts) {
  return !ts.empty() && std::all_of(ts.begin(), ts.end(), [](const Trs& t) { return t.isBwd(); });
}

// A relation named by a reference list, inverted when inv.
RR2_rel canonicalNamed(T2 tag, std::vector<Trs> ts, bool inv) {
  if (invertsWithRules(tag)) {
    // The inverse is first pushed into the references, then a list of backward ones is turned
    // round again. The inverse of a step over Fwd(0) and the plain step over Bwd(0) both end as
    // R2Inv of the step over Fwd(0).
    if (inv) ts = flipped(ts);
    util::sortUnique(ts);
    if (allBackward(ts)) return R2Inv(R2WithTrs(tag, flipped(ts)));
    return R2WithTrs(tag, std::move(ts));
  }
  util::sortUnique(ts);
  // inv can be ignored here because the relation is its own inverse. R2Join over Bwd(2) becomes
  // R2Meet over Fwd(2).
  if (tag == T2::R2Join || tag == T2::R2Meet) {
    // Symmetric; over reversed rules the one is the other.
    if (allBackward(ts)) return R2WithTrs(tag == T2::R2Join ? T2::R2Meet : T2::R2Join, flipped(ts));
    return R2WithTrs(tag, std::move(ts));
  }
  // Reduction to normal form: over backward references only it reads as the
  // inverse over the forward ones.
  if (allBackward(ts)) {
    const RR2_rel fwd = R2WithTrs(tag, flipped(ts));
    return inv ? fwd : R2Inv(fwd);
  }
  const RR2_rel r = R2WithTrs(tag, std::move(ts));
  return inv ? R2Inv(r) : r;
}

// The node n with the kids rs: n itself when they are its own.
Ref withKids(const Node* n, std::vector<Ref> rs) {
  bool same = true;
  for (std::size_t i = 0; i < rs.size(); ++i) same = same && rs[i] == n->kids[i];
  if (same) return n->shared_from_this();
  return detail::make(n->kind, n->tag, std::move(rs), n->trs, n->ints);
}

// x when it is no greater than y, else the inverse of y: of two spellings of
// one relation and its inverse, the smaller one is built.
RR2_rel smallerOrInverse(const RR2_rel& x, const RR2_rel& y) { return x <= y ? x : R2Inv(y); }

// Builds the spelling of n, or of its inverse when inv is 1. rs follows the order in which
// canonicalKids lists the operands, so the two functions have to change together.
Ref canonicalNode(const Node* n, Int inv, std::vector<Ref> rs) {
  switch (n->kind) {
    case Kind::GTT: return n->shared_from_this();
    case Kind::RR1: {
      const RR1_rel a(n->shared_from_this());
      switch (a.tag()) {
        case T1::R1Terms: return a.ref();
        case T1::R1NF: {
          std::vector<Trs> ts = a.trs();
          // The references act as a set, so their order and repeats must not make two spellings.
          util::sortUnique(ts);
          return R1NF(std::move(ts)).ref();
        }
        case T1::R1Inf: return R1Inf(RR2_rel(rs[0])).ref();
        case T1::R1Fin: return R1Fin(RR2_rel(rs[0])).ref();
        case T1::R1Proj: {
          const RR2_rel r(rs[0]);
          // Inverting a relation exchanges its components, so projecting the inverse to one side
          // is projecting the relation itself to the other.
          if (r.tag() == T2::R2Inv && (a.index() == 0 || a.index() == 1)) return R1Proj(1 - a.index(), r.r()).ref();
          return R1Proj(a.index(), r).ref();
        }
        case T1::R1Union: return R1Union(RR1_rel(rs[0]), RR1_rel(rs[1])).ref();
        case T1::R1Inter: return R1Inter(RR1_rel(rs[0]), RR1_rel(rs[1])).ref();
        case T1::R1Diff: return R1Diff(RR1_rel(rs[0]), RR1_rel(rs[1])).ref();
      }
      return a.ref();
    }
    case Kind::RR2: {
      const RR2_rel r(n->shared_from_this());
      // These relations have their references on the node and no operands in rs, so they are
      // settled before the cases that read rs.
      if (r.hasTrs()) return canonicalNamed(r.tag(), r.trs(), inv != 0).ref();
      const auto rel = [&](std::size_t i) { return RR2_rel(rs[i]); };
      const auto set = [&](std::size_t i) { return RR1_rel(rs[i]); };
      switch (r.tag()) {
        // No operand carries the inversion for a transducer relation, so R2Inv is wrapped round
        // it.
        case T2::R2GTT: return (inv ? R2Inv(r) : r).ref();
        // Equality and the diagonal of a set are symmetric, so inv makes no difference to them.
        case T2::R2Eq: return r.ref();
        case T2::R2Diag: return R2Diag(set(0)).ref();
        // The inverse of a product is the product with its sides exchanged; the sets themselves
        // stay as they are.
        case T2::R2Prod: return (inv ? R2Prod(set(1), set(0)) : R2Prod(set(0), set(1))).ref();
        // The operand was folded with inv turned over, so rs[0] is already the wanted relation and
        // a double inverse cancels out.
        case T2::R2Inv: return rs[0];
        case T2::R2Reflc: return R2Reflc(rel(0)).ref();
        case T2::R2Union:
        case T2::R2Inter:
        case T2::R2Diff: {
          // rs: the operands, then their inverses.
          const auto op = [&](const RR2_rel& x, const RR2_rel& y) {
            return r.tag() == T2::R2Union ? R2Union(x, y) : r.tag() == T2::R2Inter ? R2Inter(x, y) : R2Diff(x, y);
          };
          // Both directions are spelled and the smaller becomes the base. If plain is smaller, inv
          // = 0 gives plain and inv = 1 gives R2Inv(plain), so a relation and its inverse rest on
          // the same spelling.
          const RR2_rel plain = op(rel(0), rel(1)), inverse = op(rel(2), rel(3));
          return (inv ? smallerOrInverse(inverse, plain) : smallerOrInverse(plain, inverse)).ref();
        }
        case T2::R2Comp: {
          // Inverting a composition reverses its order: the inverse of the second operand, rel(3),
          // comes before that of the first, rel(2).
          const RR2_rel plain = R2Comp(rel(0), rel(1)), inverse = R2Comp(rel(3), rel(2));
          return (inv ? smallerOrInverse(inverse, plain) : smallerOrInverse(plain, inverse)).ref();
        }
        default: break;
      }
      return r.ref();
    }
    case Kind::Formula: {
      const Formula f(n->shared_from_this());
      switch (f.tag()) {
        case FT::FRR1: return FRR1(RR1_rel(rs[0]), f.x()).ref();
        case FT::FRR2: {
          const RR2_rel r(rs[0]);
          // For x > y canonicalKids asked for the inverse, so exchanging the variables keeps the
          // meaning: R over 3 and 1 becomes the inverse of R over 1 and 3.
          return (f.x() > f.y() ? FRR2(r, f.y(), f.x()) : FRR2(r, f.x(), f.y())).ref();
        }
        default: return withKids(n, std::move(rs));
      }
    }
  }
  return n->shared_from_this();
}

// The operands of n to settle first, each with whether its inverse is wanted.
std::vector<std::pair<const Node*, Int>> canonicalKids(const Node* n, Int inv) {
  std::vector<std::pair<const Node*, Int>> out;
  switch (n->kind) {
    case Kind::GTT: return out;
    case Kind::RR1:
      for (const auto& k : n->kids) out.emplace_back(k.get(), 0);
      return out;
    case Kind::RR2: {
      const T2 t = static_cast<T2>(n->tag);
      switch (t) {
        case T2::R2GTT: return out;
        case T2::R2Diag:
        case T2::R2Prod: return allKids(n, 0);
        // Sets have no inverse, so their context is 0 whatever inv is.
        case T2::R2Inv: return {{n->kids[0].get(), 1 - inv}};
        case T2::R2Reflc: return {{n->kids[0].get(), inv}};
        case T2::R2Union:
        case T2::R2Inter:
        case T2::R2Diff:
        case T2::R2Comp:
          // Both directions of both operands are needed for the comparison in canonicalNode. The
          // memo by node and context keeps this to two results per node; without it the work would
          // multiply with each level of nesting.
          return {{n->kids[0].get(), 0}, {n->kids[1].get(), 0}, {n->kids[0].get(), 1}, {n->kids[1].get(), 1}};
        default: return out;
      }
    }
    case Kind::Formula: {
      const FT t = tagOf(n);
      // This test has to agree with the one in canonicalNode that exchanges the variables. Equal
      // variables count as in order.
      if (t == FT::FRR2) return {{n->kids[0].get(), n->ints[0] > n->ints[1] ? 1 : 0}};
      return allKids(n, 0);
    }
  }
  return out;
}

}  // namespace

Formula canonicalRelations(const Formula& f) {
  return Formula(foldNodes<Ref>(f.node(), 0, canonicalKids, canonicalNode));
}

Formula joinsAsTransducers(const Formula& f) {
  const auto combine = [](const Node* n, Int, std::vector<Ref> rs) -> Ref {
    if (n->kind == Kind::RR2 && static_cast<T2>(n->tag) == T2::R2Comp) {
      const RR2_rel x(rs[0]), y(rs[1]);
      // Matches reachability composed with its own inverse, which is joinability. The comparison
      // with x requires both sides to have the same references, so R2StepsEq over Fwd(0) followed
      // by its inverse becomes R2Join over Fwd(0), and other compositions stay.
      if (x.tag() == T2::R2StepsEq && y.tag() == T2::R2Inv && y.r() == x) return R2Join(x.trs()).ref();
    }
    return withKids(n, std::move(rs));
  };
  return Formula(foldNodes<Ref>(f.node(), 0, allKids, combine));
}

}  // namespace tarn::formula
