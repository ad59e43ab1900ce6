/*
 * Breaks a closed formula into a table of small parts: truth values, connectives over other parts,
 * and existence questions that each keep their own formula. The work alternates between closed
 * formulas and the bodies under existential quantifiers, with a memo for each so that a repeated
 * subformula yields one part. A part is added after its operands, so operand indices are smaller
 * than its own. A second class keeps timing counters for each operand of such a table and sorts a
 * part's operands by expected cost.
 */
#include "FormulaCompiler/ClosedParts.hpp"

#include <algorithm>
#include <utility>

#include <boost/container/flat_map.hpp>
#include <boost/container/flat_set.hpp>

#include "FormulaCompiler/Passes.hpp"
#include "Util/Error.hpp"

namespace tarn::formula {

namespace {

using FT = Formula::Tag;

// The variables of vs renumbered 0, 1, ... in their order.
Formula compacted(const Formula& f, const VarSet& vs) {
  // Variables {0, 1} leave f as it is, while {2, 5} are renumbered 2 to 0 and 5 to 1. Equal shapes
  // over different variables thus become equal formulas and can meet in the memo.
  bool identity = true;
  Int i = 0;
  for (Int v : vs) identity = identity && v == i++;
  if (identity) return f;
  return renameFreeVars([&vs](Int v) { return static_cast<Int>(vs.index_of(vs.find(v))); }, f);
}

// Union-find over variables, for the groups of a conjunction.
class Groups {
 public:
  // An unknown variable is entered as its own root. Parents are smaller than their children, so
  // the walk ends.
  Int find(Int v) {
    auto it = parent_.find(v);
    if (it == parent_.end()) {
      parent_.emplace(v, v);
      return v;
    }
    while (it->second != v) {
      v = it->second;
      it = parent_.find(v);
    }
    return v;
  }
  void join(Int a, Int b) {
    a = find(a);
    b = find(b);
    // The smaller root wins, which keeps each root the least variable of its group.
    if (a != b) parent_[std::max(a, b)] = std::min(a, b);
  }

 private:
  boost::container::flat_map<Int, Int> parent_;
};

}  // namespace

ClosedParts::ClosedParts(const Formula& closed) {
  if (!isClosed(closed)) util::fatal("decision: the formula is not closed");
  root_ = this->closed(closed, 0);
}

std::size_t ClosedParts::add(ClosedPart p) {
  parts_.push_back(std::move(p));
  return parts_.size() - 1;
}

std::size_t ClosedParts::closed(const Formula& f, int depth) {
  // The memo ignores depth: a formula first met beyond the limit stays one whole part wherever it
  // recurs.
  if (auto it = closedMemo_.find(f); it != closedMemo_.end()) return it->second;
  const std::size_t i = closedPart(f, depth);
  // Stored only after the recursion, which itself adds entries and could invalidate an iterator
  // held across it.
  closedMemo_.emplace(f, i);
  return i;
}

std::size_t ClosedParts::closedPart(const Formula& f, int depth) {
  using K = ClosedPart::Kind;
  // Beyond the limit the formula is kept whole, which bounds the recursion.
  if (depth > kMaxDepth) return add({K::Holds, false, {}, {}, f, {}});
  switch (f.tag()) {
    case FT::FTrue: return add({K::Truth, true, {}, {}, {}, {}});
    case FT::FFalse: return add({K::Truth, false, {}, {}, {}, {}});
    case FT::FNot: {
      const std::size_t i = closed(f.body(), depth + 1);
      return add({K::Not, false, {i}, {}, {}, {}});
    }
    case FT::FAnd:
    case FT::FOr: {
      const bool isAnd = f.tag() == FT::FAnd;
      const auto fs = f.list();
      // An empty conjunction is true and an empty disjunction false, which is the value of isAnd.
      if (fs.empty()) return add({K::Truth, isAnd, {}, {}, {}, {}});
      if (fs.size() == 1) return closed(fs[0], depth + 1);
      std::vector<std::size_t> ops;
      ops.reserve(fs.size());
      for (const Formula& g : fs) ops.push_back(closed(g, depth + 1));
      return add({isAnd ? K::And : K::Or, false, std::move(ops), {}, {}, {}});
    }
    case FT::FExtendSig: {
      // A chain of extensions is one extension by all of their constants.
      Formula g = f;
      // Outermost count first: an extension by 2 around one by 3 gives {2, 3}.
      std::vector<Int> counts;
      while (g.tag() == FT::FExtendSig) {
        counts.push_back(g.count());
        g = g.body();
      }
      const std::size_t i = closed(g, depth + 1);
      return add({K::Extend, false, {i}, std::move(counts), {}, {}});
    }
    case FT::FExists: {
      Formula g = f;
      while (g.tag() == FT::FExists) g = g.body();
      return existential(g, depth + 1);
    }
    default: return add({K::Holds, false, {}, {}, f, {}});
  }
}

// Some tuple of body's free variables satisfies it.
std::size_t ClosedParts::existential(const Formula& body, int depth) {
  if (auto it = bodyMemo_.find(body); it != bodyMemo_.end()) return it->second;
  const std::size_t i = existentialPart(body, depth);
  bodyMemo_.emplace(body, i);
  return i;
}

std::size_t ClosedParts::existentialPart(const Formula& body, int depth) {
  using K = ClosedPart::Kind;
  const VarSet vars = freeVars(body);
  // No variable is left to choose, so the body is a closed question again.
  if (vars.empty()) return closed(body, depth);
  if (depth > kMaxDepth) return add({K::Holds, false, {}, {}, body, {}});
  switch (body.tag()) {
    case FT::FOr: {
      const auto fs = body.list();
      std::vector<std::size_t> ops;
      ops.reserve(fs.size());
      for (const Formula& g : fs) {
        const VarSet own = freeVars(g);
        if (own.empty()) {
          // The compiler pairs a closed disjunct with every tuple of the
          // others' variables: it holds only where a ground term exists.
          const std::size_t inhabited = add({K::Inhabited, false, {}, {}, {}, {}});
          const std::size_t value = closed(g, depth + 1);
          ops.push_back(add({K::And, false, {inhabited, value}, {}, {}, {}}));
        } else {
          // The quantifier distributes over the disjunction, so each disjunct is asked about its
          // own variables only. No check for a ground term is needed here, since a satisfying
          // tuple already supplies one.
          ops.push_back(existential(compacted(g, own), depth + 1));
        }
      }
      if (ops.size() == 1) return ops[0];
      return add({K::Or, false, std::move(ops), {}, {}, {}});
    }
    case FT::FAnd: return conjunctionBody(body, depth);
    // Some tuple must lie outside the negated formula, posed as true against that formula.
    case FT::FNot: return add({K::Differs, false, {}, {}, FTrue(), body.body()});
    default: return add({K::Holds, false, {}, {}, body, {}});
  }
}

std::size_t ClosedParts::conjunctionBody(const Formula& body, int depth) {
  using K = ClosedPart::Kind;
  const std::vector<Formula> fs = body.list().toVector();
  std::vector<VarSet> own;
  own.reserve(fs.size());
  Groups groups;
  for (const Formula& g : fs) {
    own.push_back(freeVars(g));
    // Linking each variable to the operand's least one puts them all in one group. Operands over
    // {0, 1}, {1, 2} and {3} give the groups 0 and 3.
    for (Int v : own.back()) groups.join(v, *own.back().begin());
  }
  // Operand i's group (its least variable's root), or -1 when it is closed.
  std::vector<Int> groupOf(fs.size(), -1);
  boost::container::flat_set<Int> distinct;
  std::size_t closedOps = 0;
  for (std::size_t i = 0; i < fs.size(); ++i) {
    if (own[i].empty()) {
      ++closedOps;
      continue;
    }
    groupOf[i] = groups.find(*own[i].begin());
    distinct.insert(groupOf[i]);
  }
  // Pieces without common variables can be satisfied independently, so the quantifier splits over
  // them. With a single piece, splitting would rebuild the same conjunction and recurse on it.
  if (distinct.size() + closedOps > 1) {
    // One part per group, at the place of its first operand.
    std::vector<std::size_t> ops;
    for (std::size_t i = 0; i < fs.size(); ++i) {
      if (groupOf[i] < 0) {
        ops.push_back(closed(fs[i], depth + 1));
        continue;
      }
      // An earlier operand of this group has already gathered all its members.
      if (std::find(groupOf.begin(), groupOf.begin() + static_cast<std::ptrdiff_t>(i), groupOf[i]) !=
          groupOf.begin() + static_cast<std::ptrdiff_t>(i))
        continue;
      std::vector<Formula> members;
      VarSet vars;
      for (std::size_t j = i; j < fs.size(); ++j)
        if (groupOf[j] == groupOf[i]) {
          members.push_back(fs[j]);
          vars.insert(own[j].begin(), own[j].end());
        }
      const Formula part = members.size() == 1 ? members[0] : FAnd(std::move(members));
      ops.push_back(existential(compacted(part, vars), depth + 1));
    }
    return add({K::And, false, std::move(ops), {}, {}, {}});
  }
  // One group: an inclusion when some operand is negated.
  std::vector<Formula> positive, negated;
  for (const Formula& g : fs) {
    if (g.tag() == FT::FNot)
      negated.push_back(g.body());
    else
      positive.push_back(g);
  }
  if (negated.empty()) {
    // Unwrapping the lone operand lets a disjunction inside it still be split.
    if (fs.size() == 1) return existential(fs[0], depth + 1);
    return add({K::Holds, false, {}, {}, body, {}});
  }
  // By De Morgan, A and not B and not C holds for some tuple exactly when A has a tuple outside B
  // or C; here p is A and n is the disjunction of B and C.
  const Formula p = positive.empty() ? FTrue() : positive.size() == 1 ? positive[0] : FAnd(std::move(positive));
  const Formula n = negated.size() == 1 ? negated[0] : FOr(std::move(negated));
  return add({K::Differs, false, {}, {}, p, n});
}

// Running sums place all counters in one array: parts with 2, 0 and 3 operands give first_ = 0, 2,
// 2, 5, so part 2 owns slots 2 to 4.
OperandOrder::OperandOrder(const ClosedParts& parts) : first_(parts.size() + 1, 0) {
  for (std::size_t i = 0; i < parts.size(); ++i) first_[i + 1] = first_[i] + parts.part(i).operands.size();
  counts_ = std::make_unique<Counts[]>(first_.back());
}

void OperandOrder::order(std::size_t part, std::vector<std::size_t>& positions) const {
  const std::size_t n = first_[part + 1] - first_[part];
  positions.resize(n);
  for (std::size_t j = 0; j < n; ++j) positions[j] = j;
  // Each operand's expected time to settle the part; an operand not yet
  // tried enough comes first.
  std::vector<double> expected(n, 0);
  for (std::size_t j = 0; j < n; ++j) {
    const Counts& c = counts_[first_[part] + j];
    // The counters are read separately and may be slightly out of step with a concurrent record.
    // That only shifts an estimate; the result is still a permutation of all positions.
    const std::uint64_t tries = c.tries.load(std::memory_order_relaxed);
    if (tries < kTrials) {
      expected[j] = -1;
      continue;
    }
    const double mean = static_cast<double>(c.nanos.load(std::memory_order_relaxed)) / static_cast<double>(tries);
    // Adding 1 and 2 keeps the rate above zero when nothing has settled yet. With 10 tries, 2
    // settles and 4000 ns, the mean is 400, the rate 3/12 and the expected time 1600.
    const double rate =
        (static_cast<double>(c.settles.load(std::memory_order_relaxed)) + 1) / (static_cast<double>(tries) + 2);
    expected[j] = mean / rate;
  }
  // Estimates are fixed before sorting, so counter updates cannot upset the comparison. Ties,
  // including operands still on trial, keep formula order.
  std::stable_sort(positions.begin(), positions.end(),
                   [&](std::size_t a, std::size_t b) { return expected[a] < expected[b]; });
}

// The position is the operand's index within the part, not its rank in the sorted order.
void OperandOrder::record(std::size_t part, std::size_t position, std::uint64_t nanos, bool settled) {
  Counts& c = counts_[first_[part] + position];
  c.nanos.fetch_add(nanos, std::memory_order_relaxed);
  c.tries.fetch_add(1, std::memory_order_relaxed);
  if (settled) c.settles.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace tarn::formula
