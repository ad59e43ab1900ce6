#include "FormulaCompiler/Simplify.hpp"

#include <cstdint>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "Util/Error.hpp"

namespace tarn::formula {

namespace {

using FT = Formula::Tag;

struct KeyHash {
  std::size_t operator()(const std::pair<const detail::Node*, bool>& k) const {
    return std::hash<const void*>{}(k.first) * 2 + (k.second ? 1 : 0);
  }
};

[[noreturn]] void restrictionFound() {
  util::fatal(
      "exForm: expected FRestrict-free formula\n"
      "CallStack (from HasCallStack):\n"
      "  error, called at src/Formula/Simplify:21:28 in tarnlib-1.1-inplace:Formula.Simplify");
}

// Memoised per (node, polarity): shared subformulas are transformed once.
//
// A transformed subformula is kept as its leading FNot/FExists chain plus the
// node below it, so that moving a signature extension below the chain costs
// O(1) instead of a rebuild of the whole chain (nested extensions under long
// quantifier prefixes would otherwise take quadratic time). Chains live in an
// arena and share their tails; a value is built into nodes only where it is
// used whole: as an operand of FAnd/FOr and for the result.
class ExForm {
 public:
  explicit ExForm(bool moveExtensions) : moveExtensions_(moveExtensions) {}
  Formula result(const Formula& f, bool neg) { return build(run(f, neg)); }

 private:
  struct Shaped {
    std::int32_t chain;  // arena index of the topmost chain entry, -1 none
    Formula core;        // neither FNot nor FExists at its top
  };
  struct Link {
    bool isNot;          // FNot, else FExists
    std::int32_t below;  // next entry towards the core, -1 none
  };

  std::int32_t cons(bool isNot, std::int32_t below) {
    links_.push_back({isNot, below});
    return static_cast<std::int32_t>(links_.size() - 1);
  }

  Formula build(const Shaped& s) {
    if (s.chain < 0) return s.core;
    if (auto it = built_.find(s.chain); it != built_.end() && it->second.first == s.core) return it->second.second;
    std::vector<bool> tags;
    for (std::int32_t i = s.chain; i >= 0; i = links_[static_cast<std::size_t>(i)].below)
      tags.push_back(links_[static_cast<std::size_t>(i)].isNot);
    Formula out = s.core;
    for (auto it = tags.rbegin(); it != tags.rend(); ++it) out = *it ? FNot(out) : FExists(out);
    built_.insert_or_assign(s.chain, std::make_pair(s.core, out));
    return out;
  }

  // The shaped value of a finished formula (used for atoms and lists).
  static Shaped plain(Formula f) { return Shaped{-1, std::move(f)}; }

  // Post-order walk with the pending nodes on a heap stack. A frame's
  // children are handed out one at a time; a list collects its operands'
  // built forms, a unary node reads its one child's shaped result.
  Shaped run(const Formula& root, bool rootNeg) {
    struct Frame {
      Formula f;
      bool neg;
      bool started = false;
      std::vector<Formula> items;  // FAnd/FOr: operands done so far
    };
    std::vector<Frame> stack;
    stack.push_back({root, rootNeg, false, {}});
    Shaped last = plain(root);
    while (!stack.empty()) {
      const std::size_t top = stack.size() - 1;
      const Formula f = stack[top].f;
      const bool neg = stack[top].neg;
      const std::pair<const detail::Node*, bool> key{f.node(), neg};
      if (!stack[top].started) {
        stack[top].started = true;
        if (auto it = memo_.find(key); it != memo_.end()) {
          last = it->second;
          deliver(stack, last);
          continue;
        }
        // A node with one operand hands it out now, with its polarity.
        const FT t = f.tag();
        if (t == FT::FRestrict) restrictionFound();
        if (t == FT::FNot || t == FT::FExists || t == FT::FForall || t == FT::FExtendSig) {
          const bool childNeg = t == FT::FNot ? !neg : t == FT::FExists ? false : t == FT::FForall ? true : neg;
          stack.push_back({f.body(), childNeg, false, {}});
          continue;
        }
      }
      if ((f.tag() == FT::FAnd || f.tag() == FT::FOr) && stack[top].items.size() < f.list().size()) {
        stack.push_back({f.list()[stack[top].items.size()], neg, false, {}});
        continue;
      }
      Shaped out = finish(f, neg, last, std::move(stack[top].items));
      memo_.emplace(key, out);
      last = out;
      deliver(stack, last);
    }
    return last;
  }

  // Pops the finished frame and hands its result to the frame below.
  template <class Frame>
  void deliver(std::vector<Frame>& stack, const Shaped& r) {
    stack.pop_back();
    if (stack.empty()) return;
    auto& parent = stack.back();
    if (parent.f.tag() == FT::FAnd || parent.f.tag() == FT::FOr) parent.items.push_back(build(r));
  }

  Shaped finish(const Formula& f, bool neg, const Shaped& child, std::vector<Formula> items) {
    switch (f.tag()) {
      case FT::FRR1:
      case FT::FRR2: return neg ? Shaped{cons(true, -1), f} : plain(f);
      case FT::FAnd: return plain(neg ? FOr(std::move(items)) : FAnd(std::move(items)));
      case FT::FOr: return plain(neg ? FAnd(std::move(items)) : FOr(std::move(items)));
      case FT::FNot: return child;
      case FT::FExists: {
        const std::int32_t e = cons(false, child.chain);
        return Shaped{neg ? cons(true, e) : e, child.core};
      }
      case FT::FForall: {
        const std::int32_t e = cons(false, child.chain);
        return Shaped{neg ? e : cons(true, e), child.core};
      }
      case FT::FTrue: return plain(neg ? FFalse() : f);
      case FT::FFalse: return plain(neg ? FTrue() : f);
      case FT::FExtendSig:
        if (moveExtensions_) return Shaped{child.chain, FExtendSig(child.core, f.count())};
        return plain(FExtendSig(build(child), f.count()));
      case FT::FRestrict: restrictionFound();
    }
    return plain(f);
  }

  bool moveExtensions_;
  std::vector<Link> links_;
  boost::unordered_flat_map<std::pair<const detail::Node*, bool>, Shaped, KeyHash> memo_;
  // Last build per chain, to share built prefixes between uses.
  boost::unordered_flat_map<std::int32_t, std::pair<Formula, Formula>> built_;
};

}  // namespace

Formula pushExtendSig(const Formula& f, Int n) {
  // Walk the leading FNot/FExists chain, then rebuild it above the extension.
  std::vector<FT> chain;
  Formula cur = f;
  while (cur.tag() == FT::FNot || cur.tag() == FT::FExists) {
    chain.push_back(cur.tag());
    cur = cur.body();
  }
  Formula out = FExtendSig(cur, n);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) out = *it == FT::FNot ? FNot(out) : FExists(out);
  return out;
}

Formula exFormWith(bool negated, const Formula& f) { return ExForm(true).result(f, negated); }

Formula exFormScoped(const Formula& f) { return ExForm(false).result(f, false); }

Formula exForm(const Formula& f) { return exFormWith(false, f); }

}  // namespace tarn::formula
