/*
 * Builds the hash-consed expression nodes behind the four handle types. A constructor function
 * passes its tag and fields through a per-kind helper to `make`, which hashes them and looks in
 * one shard of a global table, returning the live node with those contents or adding a new one.
 * When the last handle to a node goes, `release` unlinks it from its shard and frees it, along
 * with children nobody else holds. Children must therefore exist before their parent, and a node's
 * contents must not change once it is in the table. `compare` relies on this uniqueness to skip
 * equal subtrees by pointer.
 */
#include "FormulaLanguage/Type.hpp"

#include <array>
#include <mutex>

#include <boost/unordered/unordered_flat_set.hpp>

namespace tarn::formula {
namespace detail {
namespace {

// ---------------------------------------------------------------- hashing

inline std::size_t mix(std::size_t h, std::size_t v) {
  // 64-bit finaliser-style combine; deterministic across runs.
  std::uint64_t x =
      static_cast<std::uint64_t>(h) ^ (static_cast<std::uint64_t>(v) + 0x9e3779b97f4a7c15ULL +
                                       (static_cast<std::uint64_t>(h) << 6) + (static_cast<std::uint64_t>(h) >> 2));
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  return static_cast<std::size_t>(x);
}

// Reads the cached hash of each child, so the cost depends on the node's own fields and not on the
// depth below it. Each list's length is mixed in before its elements, which marks where one list
// ends and the next begins.
std::size_t structuralHash(const Node& n) {
  // The factor 64 keeps the kinds apart as long as tags stay below 64. The largest tag now is
  // R2Join, 25; R2Eq, for example, gives 2 * 64 + 8 = 136.
  std::size_t h = mix(static_cast<std::size_t>(n.kind) * 64 + n.tag, n.kids.size());
  for (const auto& k : n.kids) h = mix(h, k->hash);
  h = mix(h, n.trs.size());
  for (const auto& t : n.trs) h = mix(h, hash_value(t));
  h = mix(h, n.ints.size());
  for (Int i : n.ints) h = mix(h, static_cast<std::size_t>(i));
  return h;
}

// Same contents, children by identity (they are interned already).
bool sameContents(const Node& a, const Node& b) {
  // The kind has to be compared because all kinds share one table: `ARoot({})` and `R1Terms()`
  // both have tag 0 and no fields, and differ in nothing else. intsFirst follows from kind and
  // tag, so it needs no test.
  if (a.hash != b.hash || a.kind != b.kind || a.tag != b.tag) return false;
  if (a.kids.size() != b.kids.size()) return false;
  for (std::size_t i = 0; i < a.kids.size(); ++i)
    if (a.kids[i] != b.kids[i]) return false;
  return a.trs == b.trs && a.ints == b.ints;
}

// ---------------------------------------------------------------- interning table

// The table holds raw pointers only; a node leaves it when its last handle
// goes. Sharded by hash so that threads building formulas rarely meet.
struct NodeHash {
  std::size_t operator()(const Node* n) const { return n->hash; }
};
// Lookups dereference the stored pointers, so an entry must be erased before its node is deleted;
// `destroy` does this under the shard lock.
struct NodeEq {
  bool operator()(const Node* a, const Node* b) const { return sameContents(*a, *b); }
};
// Entries are mutable only to reach weak_from_this() as weak_ptr<Node>:
// converting a weak_ptr<Node> to weak_ptr<const Node> locks it, and dropping
// that temporary under the shard lock could free a node and deadlock.

constexpr std::size_t kShards = 64;

struct Shard {
  std::mutex mutex;
  boost::unordered_flat_set<Node*, NodeHash, NodeEq> nodes;
};

struct Table {
  std::array<Shard, kShards> shards;
  // Picks the shard from bits 7 to 12 of the hash, e.g. hash 1000 gives 1000 >> 7 = 7. `make` and
  // `destroy` reach the same shard because both use the node's stored hash.
  Shard& shardOf(std::size_t hash) { return shards[(hash >> 7) % kShards]; }
};

// Never destroyed: handles with static storage may be released at exit.
Table& table() {
  static Table* t = new Table;
  return *t;
}

// ---------------------------------------------------------------- release

// Freeing a node releases its children, which may free them in turn; to keep
// long chains from recursing, nested releases are queued on a per-thread list
// and the outermost release drains it. The list lives in the nodes, so the
// thread-local state is trivially destructible.
thread_local bool draining = false;
thread_local const Node* pendingHead = nullptr;

// Called only from `release` with `draining` set, so the child handles dropped by the delete are
// queued and not freed recursively. A node that lost the lookup in `make` was never interned and
// skips the table.
void destroy(const Node* n) {
  if (n->interned) {
    Shard& s = table().shardOf(n->hash);
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.nodes.find(const_cast<Node*>(n));
    // A node that died while another thread rebuilt its contents has already
    // been replaced; then the entry is not ours.
    if (it != s.nodes.end() && *it == n) s.nodes.erase(it);
  }
  delete n;
}

// For a chain A -> B -> C with no other handles, destroying A queues B, the loop pops B,
// destroying it queues C, and so on, so stack depth stays constant. A queued node is still in the
// table until its turn; `make` can meet it there but can no longer get a handle to it.
void release(const Node* n) {
  if (draining) {
    n->nextPending = pendingHead;
    pendingHead = n;
    return;
  }
  draining = true;
  destroy(n);
  while (pendingHead != nullptr) {
    const Node* m = pendingHead;
    // The head must move on before `destroy`, which frees m and may push m's children onto the
    // list.
    pendingHead = m->nextPending;
    destroy(m);
  }
  draining = false;
}

struct Releaser {
  void operator()(const Node* n) const { release(n); }
};

}  // namespace

Ref make(Kind kind, std::uint8_t tag, std::vector<Ref> kids, std::vector<Trs> trs, std::vector<Int> ints) {
  auto* raw = new Node(kind, tag);
  raw->intsFirst = kind == Kind::RR1 && tag == static_cast<std::uint8_t>(RR1_rel::Tag::R1Proj);
  raw->kids = std::move(kids);
  raw->trs = std::move(trs);
  raw->ints = std::move(ints);
  // Must follow the moves above, since it reads the stored fields.
  raw->hash = structuralHash(*raw);
  // Creating the shared_ptr is what sets up weak_from_this(), so it has to happen before other
  // threads can find raw in the table.
  std::shared_ptr<Node> fresh(raw, Releaser{});

  Shard& s = table().shardOf(raw->hash);
  Ref found;
  {
    // Held from lookup to insertion, so two threads building the same contents cannot both add a
    // node. It also keeps the found entry from being deleted while it is examined.
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.nodes.find(raw);
    if (it != s.nodes.end()) {
      // Fails when the last handle is already gone but `destroy` has not yet unlinked the node.
      std::shared_ptr<Node> alive = (*it)->weak_from_this().lock();
      found = std::move(alive);
      // Without this erase the insert below would do nothing, because the set already holds an
      // equal entry, and the new node would stay out of the table.
      if (!found) s.nodes.erase(it);  // dying; its release will find us instead
    }
    if (!found) {
      raw->interned = true;
      s.nodes.insert(raw);
      return fresh;
    }
  }
  return found;  // `fresh` is freed here, outside the lock
}

// Both nodes must be of the same kind. The loop keeps this true: once tags match, children at the
// same position have the same kind too.
std::strong_ordering compare(const Node* a, const Node* b) {
  // Equal subtrees are one node, so at every level the first field pair that
  // is not identical decides; the walk follows a single path downwards.
  auto lexInts = [](const std::vector<Int>& x, const std::vector<Int>& y) {
    return std::lexicographical_compare_three_way(x.begin(), x.end(), y.begin(), y.end());
  };
  for (;;) {
    if (a == b) return std::strong_ordering::equal;
    if (a->tag != b->tag) return a->tag <=> b->tag;
    // For R1Proj the index decides before the relation, so `R1Proj(0, r)` precedes `R1Proj(1, q)`
    // whatever r and q are.
    if (a->intsFirst) {
      if (auto c = lexInts(a->ints, b->ints); c != 0) return c;
    }
    const std::size_t n = std::min(a->kids.size(), b->kids.size());
    std::size_t i = 0;
    while (i < n && a->kids[i] == b->kids[i]) ++i;
    // Two distinct children can never compare equal, so this pair settles the result and later
    // siblings and fields need no look.
    if (i < n) {
      a = a->kids[i].get();
      b = b->kids[i].get();
      continue;
    }
    // Reached when one child list is a prefix of the other; the shorter comes first, so
    // `FAnd({f})` precedes `FAnd({f, g})`.
    if (a->kids.size() != b->kids.size()) return a->kids.size() <=> b->kids.size();
    if (auto c = std::lexicographical_compare_three_way(a->trs.begin(), a->trs.end(), b->trs.begin(), b->trs.end());
        c != 0)
      return c;
    if (!a->intsFirst) {
      if (auto c = lexInts(a->ints, b->ints); c != 0) return c;
    }
    // Same contents but distinct nodes cannot happen with interning.
    return std::strong_ordering::equal;
  }
}

// Locks one shard at a time, so the total is not a snapshot while other threads build or free
// nodes. Nodes held by the static nullary values are counted as well.
std::size_t liveNodeCount() {
  std::size_t total = 0;
  for (auto& s : table().shards) {
    std::lock_guard<std::mutex> lock(s.mutex);
    total += s.nodes.size();
  }
  return total;
}

}  // namespace detail

using detail::Kind;
using detail::make;
using detail::Ref;
using detail::refs;

namespace {

template <class E>
constexpr std::uint8_t t8(E e) {
  return static_cast<std::uint8_t>(e);
}

// This helper and the three below tie each tag enum to its Kind. `make` sees only numbers, so a
// wrong pairing here would go unnoticed by the compiler.
GTT_rel gtt(GTT_rel::Tag t, std::vector<Ref> kids, std::vector<Trs> ts = {}) {
  return GTT_rel(make(Kind::GTT, t8(t), std::move(kids), std::move(ts)));
}
RR1_rel rr1(RR1_rel::Tag t, std::vector<Ref> kids, std::vector<Trs> ts = {}, std::vector<Int> ints = {}) {
  return RR1_rel(make(Kind::RR1, t8(t), std::move(kids), std::move(ts), std::move(ints)));
}
RR2_rel rr2(RR2_rel::Tag t, std::vector<Ref> kids, std::vector<Trs> ts = {}, std::vector<Int> ints = {}) {
  return RR2_rel(make(Kind::RR2, t8(t), std::move(kids), std::move(ts), std::move(ints)));
}
Formula fml(Formula::Tag t, std::vector<Ref> kids, std::vector<Int> ints = {}) {
  return Formula(make(Kind::Formula, t8(t), std::move(kids), {}, std::move(ints)));
}

}  // namespace

// ---------------------------------------------------------------- GTT_rel

using GT = GTT_rel::Tag;
// Goes through the table on each call, unlike the other three default constructors, which copy a
// handle kept in a static.
GTT_rel::GTT_rel() : Handle(ARoot({}).ref()) {}
// The list is stored as given: order and duplicates count, so `ARoot({Fwd(0), Bwd(0)})` and
// `ARoot({Bwd(0), Fwd(0)})` are different nodes.
GTT_rel ARoot(std::vector<Trs> ts) { return gtt(GT::ARoot, {}, std::move(ts)); }
GTT_rel GInv(GTT_rel g) { return gtt(GT::GInv, {g.ref()}); }
// Operands are neither sorted nor simplified, here or in the other binary constructors; swapping g
// and h gives another node, and == means same syntax, not same meaning.
GTT_rel AUnion(GTT_rel g, GTT_rel h) { return gtt(GT::AUnion, {g.ref(), h.ref()}); }
GTT_rel ATrancl(GTT_rel g) { return gtt(GT::ATrancl, {g.ref()}); }
GTT_rel GTrancl(GTT_rel g) { return gtt(GT::GTrancl, {g.ref()}); }
GTT_rel AComp(GTT_rel g, GTT_rel h) { return gtt(GT::AComp, {g.ref(), h.ref()}); }
GTT_rel GComp(GTT_rel g, GTT_rel h) { return gtt(GT::GComp, {g.ref(), h.ref()}); }
GTT_rel GSteps(std::vector<Trs> ts) { return gtt(GT::GSteps, {}, std::move(ts)); }

// ---------------------------------------------------------------- RR1_rel

using T1 = RR1_rel::Tag;
RR1_rel::RR1_rel() : Handle(R1Terms().ref()) {}
RR1_rel R1Terms() {
  // The static handle keeps the node alive for good, so later calls copy it without locking a
  // shard.
  static const RR1_rel v = rr1(T1::R1Terms, {});
  return v;
}
RR1_rel R1NF(std::vector<Trs> ts) { return rr1(T1::R1NF, {}, std::move(ts)); }
RR1_rel R1Inf(RR2_rel r) { return rr1(T1::R1Inf, {r.ref()}); }
RR1_rel R1Proj(Int i, RR2_rel r) { return rr1(T1::R1Proj, {r.ref()}, {}, {i}); }
RR1_rel R1Union(RR1_rel a, RR1_rel b) { return rr1(T1::R1Union, {a.ref(), b.ref()}); }
RR1_rel R1Inter(RR1_rel a, RR1_rel b) { return rr1(T1::R1Inter, {a.ref(), b.ref()}); }
RR1_rel R1Diff(RR1_rel a, RR1_rel b) { return rr1(T1::R1Diff, {a.ref(), b.ref()}); }
RR1_rel R1Fin(RR2_rel r) { return rr1(T1::R1Fin, {r.ref()}); }

// ---------------------------------------------------------------- RR2_rel

using T2 = RR2_rel::Tag;
RR2_rel::RR2_rel() : Handle(R2Eq().ref()) {}
RR2_rel R2GTT(GTT_rel g, Pos_step p, Ext_step e) {
  // The order matters: `pos()` reads ints[0] and `ext()` reads ints[1].
  return rr2(T2::R2GTT, {g.ref()}, {}, {static_cast<Int>(p), static_cast<Int>(e)});
}
RR2_rel R2Diag(RR1_rel a) { return rr2(T2::R2Diag, {a.ref()}); }
RR2_rel R2Prod(RR1_rel a, RR1_rel b) { return rr2(T2::R2Prod, {a.ref(), b.ref()}); }
RR2_rel R2Inv(RR2_rel r) { return rr2(T2::R2Inv, {r.ref()}); }
RR2_rel R2Union(RR2_rel r, RR2_rel q) { return rr2(T2::R2Union, {r.ref(), q.ref()}); }
RR2_rel R2Inter(RR2_rel r, RR2_rel q) { return rr2(T2::R2Inter, {r.ref(), q.ref()}); }
RR2_rel R2Diff(RR2_rel r, RR2_rel q) { return rr2(T2::R2Diff, {r.ref(), q.ref()}); }
RR2_rel R2Comp(RR2_rel r, RR2_rel q) { return rr2(T2::R2Comp, {r.ref(), q.ref()}); }
RR2_rel R2Eq() {
  static const RR2_rel v = rr2(T2::R2Eq, {});
  return v;
}
RR2_rel R2Reflc(RR2_rel r) { return rr2(T2::R2Reflc, {r.ref()}); }
RR2_rel R2WithTrs(RR2_rel::Tag tag, std::vector<Trs> ts) {
  // Depends on the enum order: tags from R2Step on take only a Trs list, those before it do not. A
  // new tag with other fields must be declared before R2Step.
  TARN_CHECK(tag >= T2::R2Step);
  return rr2(tag, {}, std::move(ts));
}
RR2_rel R2Step(std::vector<Trs> ts) { return rr2(T2::R2Step, {}, std::move(ts)); }
RR2_rel R2StepEq(std::vector<Trs> ts) { return rr2(T2::R2StepEq, {}, std::move(ts)); }
RR2_rel R2Steps(std::vector<Trs> ts) { return rr2(T2::R2Steps, {}, std::move(ts)); }
RR2_rel R2StepsEq(std::vector<Trs> ts) { return rr2(T2::R2StepsEq, {}, std::move(ts)); }
RR2_rel R2StepsNF(std::vector<Trs> ts) { return rr2(T2::R2StepsNF, {}, std::move(ts)); }
RR2_rel R2ParStep(std::vector<Trs> ts) { return rr2(T2::R2ParStep, {}, std::move(ts)); }
RR2_rel R2RootStep(std::vector<Trs> ts) { return rr2(T2::R2RootStep, {}, std::move(ts)); }
RR2_rel R2RootStepEq(std::vector<Trs> ts) { return rr2(T2::R2RootStepEq, {}, std::move(ts)); }
RR2_rel R2RootSteps(std::vector<Trs> ts) { return rr2(T2::R2RootSteps, {}, std::move(ts)); }
RR2_rel R2RootStepsEq(std::vector<Trs> ts) { return rr2(T2::R2RootStepsEq, {}, std::move(ts)); }
RR2_rel R2NonRootStep(std::vector<Trs> ts) { return rr2(T2::R2NonRootStep, {}, std::move(ts)); }
RR2_rel R2NonRootStepEq(std::vector<Trs> ts) { return rr2(T2::R2NonRootStepEq, {}, std::move(ts)); }
RR2_rel R2NonRootSteps(std::vector<Trs> ts) { return rr2(T2::R2NonRootSteps, {}, std::move(ts)); }
RR2_rel R2NonRootStepsEq(std::vector<Trs> ts) { return rr2(T2::R2NonRootStepsEq, {}, std::move(ts)); }
RR2_rel R2Meet(std::vector<Trs> ts) { return rr2(T2::R2Meet, {}, std::move(ts)); }
RR2_rel R2Join(std::vector<Trs> ts) { return rr2(T2::R2Join, {}, std::move(ts)); }

// ---------------------------------------------------------------- Formula

using TF = Formula::Tag;
Formula::Formula() : Handle(FTrue().ref()) {}
Formula FRR1(RR1_rel a, Int x) { return fml(TF::FRR1, {a.ref()}, {x}); }
Formula FRR2(RR2_rel r, Int x, Int y) { return fml(TF::FRR2, {r.ref()}, {x, y}); }
// An empty list is accepted and gives a node of its own, not the one of `FTrue()`.
Formula FAnd(std::vector<Formula> fs) { return fml(TF::FAnd, refs(fs)); }
Formula FOr(std::vector<Formula> fs) { return fml(TF::FOr, refs(fs)); }
Formula FNot(Formula f) { return fml(TF::FNot, {f.ref()}); }
Formula FExists(Formula f) { return fml(TF::FExists, {f.ref()}); }
Formula FForall(Formula f) { return fml(TF::FForall, {f.ref()}); }
Formula FTrue() {
  static const Formula v = fml(TF::FTrue, {});
  return v;
}
Formula FFalse() {
  static const Formula v = fml(TF::FFalse, {});
  return v;
}
Formula FExtendSig(Formula f, Int n) { return fml(TF::FExtendSig, {f.ref()}, {n}); }
Formula FRestrict(Formula f, std::vector<Int> ns) { return fml(TF::FRestrict, {f.ref()}, std::move(ns)); }

// ---------------------------------------------------------------- derived connectives

RR2_rel r2Universal() {
  static const RR2_rel u = R2Prod(R1Terms(), R1Terms());
  return u;
}
RR2_rel r2Compl(RR2_rel r) { return R2Diff(r2Universal(), std::move(r)); }
RR2_rel r2Implies(RR2_rel a, RR2_rel b) { return R2Union(r2Compl(std::move(a)), std::move(b)); }
// a and b are copied because both calls need them and argument evaluation order is unspecified;
// moving either could leave the other call an empty handle.
RR2_rel r2Iff(RR2_rel a, RR2_rel b) { return R2Inter(r2Implies(a, b), r2Implies(b, a)); }
Formula fImplies(Formula a, Formula b) { return FOr({FNot(std::move(a)), std::move(b)}); }
// Each operand appears twice but is shared as one node. Nesting this ten deep in one operand adds
// at most 50 nodes, five per level, though the written-out formula would hold 1024 copies of the
// innermost operand.
Formula fIff(Formula a, Formula b) { return FAnd({fImplies(a, b), fImplies(b, a)}); }

}  // namespace tarn::formula
