#include "FormulaCompiler/CriticalPairs.hpp"

#include <algorithm>
#include <utility>

#include <boost/container_hash/hash.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

namespace tarn::formula {

namespace {

using namespace pair_detail;
using FT = Formula::Tag;
using RT = RR2_rel::Tag;

// ---------------------------------------------------------------- recognition

// One leg of a path of steps: single or many steps of a union of systems,
// forwards or backwards.
struct Leg {
  bool many = false;
  bool inverse = false;
  std::vector<Int> systems;
};

Leg inverted(Leg l) {
  l.inverse = !l.inverse;
  return l;
}

std::vector<Leg> inverted(const std::vector<Leg>& path) {
  std::vector<Leg> out;
  out.reserve(path.size());
  for (auto it = path.rbegin(); it != path.rend(); ++it) out.push_back(inverted(*it));
  return out;
}

// The leg of a step relation over ts, all of one direction.
bool leg(bool many, const std::vector<Trs>& ts, Leg& out) {
  if (ts.empty()) return false;
  out.many = many;
  out.inverse = ts.front().isBwd();
  out.systems.clear();
  for (const Trs& t : ts) {
    if (t.isBwd() != out.inverse) return false;
    out.systems.push_back(t.index);
  }
  std::sort(out.systems.begin(), out.systems.end());
  out.systems.erase(std::unique(out.systems.begin(), out.systems.end()), out.systems.end());
  return true;
}

// r as a composition of step legs, appended to path; false when it is none.
bool legs(const RR2_rel& r, std::vector<Leg>& path) {
  switch (r.tag()) {
    case RT::R2Step:
    case RT::R2StepsEq: {
      Leg l;
      if (!leg(r.tag() == RT::R2StepsEq, r.trs(), l)) return false;
      path.push_back(std::move(l));
      return true;
    }
    case RT::R2Join: {
      // x ->* z *<- y.
      Leg l;
      if (!leg(true, r.trs(), l)) return false;
      path.push_back(l);
      path.push_back(inverted(std::move(l)));
      return true;
    }
    case RT::R2Comp: return legs(r.r(), path) && legs(r.q(), path);
    case RT::R2Inv: {
      std::vector<Leg> inner;
      if (!legs(r.r(), inner)) return false;
      for (Leg& l : inverted(inner)) path.push_back(std::move(l));
      return true;
    }
    default: return false;
  }
}

// x <-Y . ->X y against x ->*X . *<-Y y.
std::optional<PeakPart> peakOf(const std::vector<Leg>& p, const std::vector<Leg>& q) {
  if (p.size() != 2 || q.size() != 2) return std::nullopt;
  if (!p[0].inverse || p[1].inverse) return std::nullopt;
  const std::vector<Int>& y = p[0].systems;
  const std::vector<Int>& x = p[1].systems;
  if (!q[0].many || q[0].inverse || q[0].systems != x) return std::nullopt;
  if (!q[1].many || !q[1].inverse || q[1].systems != y) return std::nullopt;
  PeakPart out;
  out.local = !p[0].many && !p[1].many;
  out.left = y;
  out.right = x;
  return out;
}

std::optional<PeakPart> recognised(const ClosedPart& part) {
  if (part.kind != ClosedPart::Kind::Differs) return std::nullopt;
  const Formula& b = part.body;
  const Formula& o = part.other;
  if (b.tag() != FT::FRR2 || o.tag() != FT::FRR2 || b.x() == b.y()) return std::nullopt;
  std::vector<Leg> p, q;
  if (!legs(b.r(), p) || !legs(o.r(), q)) return std::nullopt;
  // Both atoms read from b's first variable to its second.
  if (o.x() == b.y() && o.y() == b.x())
    q = inverted(q);
  else if (o.x() != b.x() || o.y() != b.y())
    return std::nullopt;
  if (auto found = peakOf(p, q)) return found;
  return peakOf(inverted(p), inverted(q));
}

// ---------------------------------------------------------------- terms

Code arityOf(Code c, const std::vector<Code>& arities) { return c < 0 ? 0 : arities[static_cast<std::size_t>(c)]; }

// The end of the subterm of t at i.
std::size_t skip(const FlatTerm& t, std::size_t i, const std::vector<Code>& arities) {
  for (std::int64_t need = 1; need > 0; ++i) need += arityOf(t[i], arities) - 1;
  return i;
}

// The end of t's subterm at i when it is an instance of the linear pattern
// l, else 0.
std::size_t matchAt(const FlatTerm& l, const FlatTerm& t, std::size_t i, const std::vector<Code>& arities) {
  for (const Code c : l) {
    if (c == kVar) {
      i = skip(t, i, arities);
    } else {
      if (t[i] != c) return 0;
      ++i;
    }
  }
  return i;
}

// Whether the subterm of a at i and the term b, both linear with variables
// apart, unify: they agree wherever both have a symbol.
bool unify(const FlatTerm& a, std::size_t i, const FlatTerm& b, const std::vector<Code>& arities) {
  std::size_t j = 0;
  for (std::int64_t need = 1; need > 0; --need) {
    if (a[i] == kVar) {
      ++i;
      j = skip(b, j, arities);
    } else if (b[j] == kVar) {
      ++j;
      i = skip(a, i, arities);
    } else {
      if (a[i] != b[j]) return false;
      need += arityOf(a[i], arities);
      ++i;
      ++j;
    }
  }
  return true;
}

// The rules of a union of systems, by the root symbols of their left sides.
class RuleSet {
 public:
  explicit RuleSet(std::size_t symbols) : byRoot_(symbols) {}
  void add(const FlatRule& r) {
    byRoot_[static_cast<std::size_t>(r.lhs.front())].push_back(all_.size());
    all_.push_back(&r);
  }
  const std::vector<const FlatRule*>& all() const { return all_; }
  // The positions in all() of the rules with c at the root; c is a symbol,
  // or the fresh constant, which no left side has.
  const std::vector<std::size_t>& rooted(Code c) const {
    static const std::vector<std::size_t> none;
    return c < 0 ? none : byRoot_[static_cast<std::size_t>(c)];
  }

 private:
  std::vector<const FlatRule*> all_;
  std::vector<std::vector<std::size_t>> byRoot_;
};

// The most symbols of a term that a join search keeps: terms may grow at
// every step, and with this bound a pair's sets stay within a few MiB.
constexpr std::size_t kMaxTerm = 4096;

// The reducts of one side of a pair, breadth first; each new one takes one
// term of the budget. The terms lie one after the other in one list, and the
// set of those met holds their places in it, so that a reduct costs no
// allocation of its own.
class Reducts {
 public:
  Reducts() : seen_(0, Hash{this}, Equal{this}) {}
  Reducts(const Reducts&) = delete;
  Reducts& operator=(const Reducts&) = delete;

  // The search from start alone, in the storage of the searches before.
  void reset(const RuleSet& rules, const std::vector<Code>& arities, const FlatTerm& start) {
    rules_ = &rules;
    arities_ = &arities;
    // The first chunk is kept for the next search; larger ones go.
    if (chunks_.size() > 1) chunks_.resize(1);
    if (!chunks_.empty()) chunks_.front().clear();
    terms_.clear();
    hashes_.clear();
    seen_.clear();
    next_ = 0;
    push(start);
  }

  bool contains(const Code* t, std::size_t n) const { return seen_.contains(View{t, n}); }
  bool done() const { return next_ == queued(); }
  std::size_t size() const { return queued(); }
  // Steps the next term of the queue; the new reducts are those past the
  // returned position of the queue. False when the budget ran out or a
  // reduct is too large to keep.
  bool expand(std::size_t& from, std::size_t& budget) {
    from = queued();
    // A copy: the list may move as reducts are added.
    const std::size_t k0 = next_++;
    t_.assign(at(k0), at(k0) + length(k0));
    const FlatTerm& t = t_;
    for (std::size_t i = 0; i < t.size(); ++i) {
      for (const std::size_t k : rules_->rooted(t[i])) {
        const FlatRule* r = rules_->all()[k];
        const std::size_t end = matchAt(r->lhs, t, i, *arities_);
        if (end == 0) continue;
        if (t.size() - (end - i) + r->rhs.size() > kMaxTerm) return false;
        u_.clear();
        u_.insert(u_.end(), t.begin(), t.begin() + static_cast<std::ptrdiff_t>(i));
        u_.insert(u_.end(), r->rhs.begin(), r->rhs.end());
        u_.insert(u_.end(), t.begin() + static_cast<std::ptrdiff_t>(end), t.end());
        if (seen_.contains(View{u_.data(), u_.size()})) continue;
        if (budget == 0) return false;
        --budget;
        push(u_);
      }
    }
    return true;
  }
  const Code* at(std::size_t i) const { return terms_[i].data; }
  std::size_t length(std::size_t i) const { return terms_[i].size; }
  std::size_t queued() const { return terms_.size(); }

 private:
  struct View {
    const Code* data;
    std::size_t size;
  };
  // Both read a queued term through its place, and a term being looked up
  // through its view.
  struct Hash {
    using is_transparent = void;
    const Reducts* r;
    std::size_t operator()(View v) const { return boost::hash_range(v.data, v.data + v.size); }
    std::size_t operator()(std::size_t i) const { return r->hashes_[i]; }
  };
  struct Equal {
    using is_transparent = void;
    const Reducts* r;
    static bool same(View x, View y) { return x.size == y.size && std::equal(x.data, x.data + x.size, y.data); }
    bool operator()(std::size_t i, std::size_t j) const { return i == j || same(r->view(i), r->view(j)); }
    bool operator()(View x, std::size_t j) const { return same(x, r->view(j)); }
    bool operator()(std::size_t i, View y) const { return same(r->view(i), y); }
  };

  View view(std::size_t i) const { return View{at(i), length(i)}; }
  void push(const FlatTerm& u) {
    hashes_.push_back(Hash{this}(View{u.data(), u.size()}));
    // Chunks are filled up to the capacity they were made with and never
    // moved, so that a term's place stays put; each new one is twice the
    // last, up to a bound that keeps the space left unused small.
    if (chunks_.empty() || chunks_.back().capacity() - chunks_.back().size() < u.size()) {
      const std::size_t last = chunks_.empty() ? kFirstChunk / 2 : chunks_.back().capacity();
      chunks_.emplace_back();
      chunks_.back().reserve(std::max(std::min(2 * last, kMaxChunk), u.size()));
    }
    std::vector<Code>& c = chunks_.back();
    const std::size_t from = c.size();
    c.insert(c.end(), u.begin(), u.end());
    terms_.push_back(View{c.data() + from, u.size()});
    seen_.insert(queued() - 1);
  }

  const RuleSet* rules_ = nullptr;
  const std::vector<Code>* arities_ = nullptr;
  static constexpr std::size_t kFirstChunk = 256, kMaxChunk = 4 * kMaxTerm;
  std::vector<std::vector<Code>> chunks_;  // the queued terms' codes
  std::vector<View> terms_;                // per queued term, its codes in a chunk
  std::vector<std::size_t> hashes_;        // per queued term, kept for the set's growth
  boost::unordered_flat_set<std::size_t, Hash, Equal> seen_;
  std::size_t next_ = 0;
  FlatTerm t_, u_;  // the term being stepped, the reduct being made
};

struct Search {
  Search(const std::vector<Code>& a, std::size_t b, std::size_t c) : arities(a), bound(b), budget(c) {}
  const std::vector<Code>& arities;
  std::size_t bound;   // terms per side of a pair, the start included
  std::size_t budget;  // pairs and new terms left for one verdict
  Reducts sides[2];    // the two sides of the pair being joined, reused pair after pair
};

// Whether a ->* v *<- b for some v, a reduced by ra and b by rb.
PeakVerdict joins(const FlatTerm& a, const RuleSet& ra, const FlatTerm& b, const RuleSet& rb, Search& search) {
  if (a == b) return PeakVerdict::Join;
  Reducts& sa = search.sides[0];
  Reducts& sb = search.sides[1];
  sa.reset(ra, search.arities, a);
  sb.reset(rb, search.arities, b);
  // One term of each side in turn; a new reduct is looked up in the other's.
  const auto step = [&](Reducts& mine, const Reducts& other) -> std::optional<PeakVerdict> {
    if (mine.done()) return std::nullopt;
    std::size_t from = 0;
    const bool whole = mine.expand(from, search.budget);
    for (std::size_t i = from; i < mine.queued(); ++i)
      if (other.contains(mine.at(i), mine.length(i))) return PeakVerdict::Join;
    if (!whole || mine.size() > search.bound) return PeakVerdict::Open;
    return std::nullopt;
  };
  while (!sa.done() || !sb.done()) {
    if (auto v = step(sa, sb)) return *v;
    if (auto v = step(sb, sa)) return *v;
  }
  return PeakVerdict::Apart;
}

// The pairs of outer rules (their right sides reduced by the inner rules,
// the other sides by the outer ones) with inner rules overlapping at a
// function position of the outer left side; at the root too when root is
// set. With one set for both, a root overlap is one pair for both orders of
// its rules. Apart at the first pair that is; otherwise Open when some is.
PeakVerdict overlaps(const RuleSet& outer, const RuleSet& inner, bool root, Search& search) {
  PeakVerdict out = PeakVerdict::Join;
  const bool symmetric = &outer == &inner;
  for (std::size_t i = 0; i < outer.all().size(); ++i)
    for (std::size_t q = root ? 0 : 1; q < outer.all()[i]->lhs.size(); ++q)
      for (const std::size_t j : inner.rooted(outer.all()[i]->lhs[q])) {
        if (q == 0 && symmetric && j < i) continue;
        const FlatRule* o = outer.all()[i];
        const FlatRule* n = inner.all()[j];
        if (!unify(o->lhs, q, n->lhs, search.arities)) continue;
        if (q == 0 && o->rhs == n->rhs) continue;  // the pair (r, r)
        if (search.budget == 0) return PeakVerdict::Open;
        --search.budget;
        // o's left side with n's right side at q, the variables fresh.
        FlatTerm t;
        const std::size_t end = skip(o->lhs, q, search.arities);
        t.reserve(o->lhs.size() - (end - q) + n->rhs.size());
        for (std::size_t k = 0; k < q; ++k) t.push_back(o->lhs[k] == kVar ? kFresh : o->lhs[k]);
        t.insert(t.end(), n->rhs.begin(), n->rhs.end());
        for (std::size_t k = end; k < o->lhs.size(); ++k) t.push_back(o->lhs[k] == kVar ? kFresh : o->lhs[k]);
        const PeakVerdict v = joins(o->rhs, inner, t, outer, search);
        if (v == PeakVerdict::Apart) return v;
        if (v == PeakVerdict::Open) out = v;
      }
  return out;
}

// The verdict on the peaks t <-left s ->right u. Its pairs and the terms
// they reach together number at most kBudget for each term that one side of
// one pair may reach, so that many rules cost no more than a few pairs
// searched to their bound.
constexpr std::size_t kBudget = 32;

PeakVerdict localPeaks(const std::vector<const FlatSystem*>& left, const std::vector<const FlatSystem*>& right,
                       const std::vector<Code>& arities, std::size_t bound) {
  for (const auto* list : {&left, &right})
    for (const FlatSystem* s : *list)
      if (!s->fits) return PeakVerdict::Open;
  const bool one = left == right;
  RuleSet y(arities.size()), x(arities.size());
  for (const FlatSystem* s : left)
    for (const FlatRule& r : s->rules) y.add(r);
  if (!one)
    for (const FlatSystem* s : right)
      for (const FlatRule& r : s->rules) x.add(r);
  Search search{arities, bound, bound * kBudget};
  // A left step at the root of the overlap: (r1, l1θ[r2]), r1 reduced by
  // right, the other side by left. A right step at the root, the left one
  // strictly below: (l2θ[r1], r2), the other way round; with one list these
  // are among the first.
  if (one) return overlaps(y, y, true, search);
  const PeakVerdict first = overlaps(y, x, true, search);
  if (first == PeakVerdict::Apart) return first;
  const PeakVerdict second = overlaps(x, y, false, search);
  return second == PeakVerdict::Join ? first : second;
}

// ---------------------------------------------------------------- rules

// t in pre-order, symbols by code; false when a variable is met where none
// may be, or a symbol has no code.
template <class F, class V, class CodeOf>
bool flatten(const util::Term<F, V>& t, bool variables, const CodeOf& codeOf, FlatTerm& out) {
  return util::visitPreOrder(t, [&](const util::Term<F, V>& u) {
    if (u.isVar()) {
      if (!variables) return false;
      out.push_back(kVar);
      return true;
    }
    const Code c = codeOf(u.symbol());
    out.push_back(c);
    return c >= 0;  // a rank beyond the codes
  });
}

// Left sides no variable, right sides ground. The rules are in the class that
// a decision decides (PairRules), which is not checked again here.
template <class F, class V, class CodeOf>
FlatSystem flatSystem(const std::vector<util::Rule<F, V>>& rules, const CodeOf& codeOf) {
  FlatSystem out;
  out.rules.reserve(rules.size());
  for (const auto& r : rules) {
    FlatRule f;
    if (r.lhs.isVar() || !flatten(r.lhs, true, codeOf, f.lhs) || !flatten(r.rhs, false, codeOf, f.rhs)) {
      out.fits = false;
      return out;
    }
    out.rules.push_back(std::move(f));
  }
  return out;
}

// The arity of each code of sig's entries, by code; code(d) gives d's code
// and arity.
template <class Sig, class CodeOfEntry>
std::vector<Code> aritiesOf(const Sig& sig, const CodeOfEntry& code) {
  std::vector<Code> arities;
  for (const auto& d : sig) {
    const auto [c, arity] = code(d);
    if (c < 0) continue;
    const auto at = static_cast<std::size_t>(c);
    if (at >= arities.size()) arities.resize(at + 1, 0);
    arities[at] = static_cast<Code>(arity);
  }
  return arities;
}

Code decisionCode(const DecisionSymbol& f) {
  const std::int64_t rank = f.code - DecisionSymbol::kProgram;
  return rank < 0 || rank > std::int64_t{INT32_MAX} ? -1 : static_cast<Code>(rank);
}

}  // namespace

// ---------------------------------------------------------------- PeakParts

PeakParts::PeakParts(const ClosedParts& parts) : at_(parts.size(), 0) {
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (auto p = recognised(parts.part(i))) {
      p->part = i;
      peaks_.push_back(std::move(*p));
      at_[i] = static_cast<std::uint32_t>(peaks_.size());
    }
  }
}

const PeakPart* PeakParts::find(std::size_t part) const {
  if (part >= at_.size() || at_[part] == 0) return nullptr;
  return &peaks_[at_[part] - 1];
}

// ---------------------------------------------------------------- PairRules

PairRules::PairRules(const util::SortedSignature<DecisionSymbol, UnitSort>& sig, const std::vector<RankedSystem>& fixed)
    : arities_(aritiesOf(sig, [](const auto& d) {
        return std::pair{decisionCode(d.symbol), d.argSorts.size()};
      })) {
  fixed_.reserve(fixed.size());
  for (const auto& s : fixed) fixed_.push_back(flat(s));
}

FlatSystem PairRules::flat(const RankedSystem& s) const { return flatSystem(s, decisionCode); }

// ---------------------------------------------------------------- PeakJoins

PeakJoins::PeakJoins(const PeakParts& peaks, const PairRules& rules, const std::vector<RankedSystem>& candidates,
                     std::size_t bound)
    : peaks_(peaks), rules_(rules), candidates_(candidates), bound_(bound), flat_(candidates.size()) {}

const FlatSystem& PeakJoins::system(Int i) const {
  const auto k = static_cast<std::size_t>(i);
  if (k >= candidates_.size()) return rules_.fixed()[k - candidates_.size()];
  if (!flat_[k]) flat_[k] = rules_.flat(candidates_[k]);
  return *flat_[k];
}

PeakVerdict PeakJoins::verdict(const std::vector<Int>& left, const std::vector<Int>& right) const {
  for (const auto& [l, r, v] : verdicts_)
    if (l == left && r == right) return v;
  // The system numbers were checked against the systems of the call.
  std::vector<const FlatSystem*> y, x;
  for (Int i : left) y.push_back(&system(i));
  for (Int i : right) x.push_back(&system(i));
  const PeakVerdict v = localPeaks(y, x, rules_.arities(), bound_);
  verdicts_.emplace_back(left, right, v);
  return v;
}

std::optional<bool> PeakJoins::value(std::size_t part, std::size_t freshConstants) const {
  const PeakPart* p = peaks_.find(part);
  if (!p) return std::nullopt;
  const PeakVerdict v = verdict(p->left, p->right);
  if (v == PeakVerdict::Join && p->local) return false;
  if (v == PeakVerdict::Apart && freshConstants > 0) return true;
  return std::nullopt;
}

bool PeakJoins::mayGive(std::size_t part, bool v) const {
  const PeakPart* p = peaks_.find(part);
  return p != nullptr && (v || p->local);
}

}  // namespace tarn::formula
