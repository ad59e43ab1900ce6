// The bodies of FormulaCompiler/ClosedPartsWalk.hpp.
#pragma once

#include "FormulaCompiler/ClosedPartsWalk.hpp"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "FormulaCompiler/Passes.hpp"
#include "TA/Reachability.hpp"
#include "Util/Error.hpp"

namespace tarn::formula {

// Decides a closed formula in one of two ways: by stripping its leading operators and testing one
// compiled relation for emptiness, or by walking its parts with an explicit stack. In the walk,
// entering the top frame either sets `done_` or pushes an operand's frame. A value in `done_` is
// recorded under the part and signature, its frame is popped, and the frame below either takes a
// value itself or pushes its next operand. Frames name signatures by index into `sigs_`, and one
// `data_` serves every compilation of the walk.
template <class F, class S, class V>
bool decideNormalForm(const FormulaCompiler<F, S, V>& compiler, const ConstantSupply<F, S>& supply, Formula f) {
  if (!isClosed(f)) util::fatal("decision: the formula is not closed");
  if (compiler.sharedRelations()) {
    f = canonicalRelations(f);
    if (compiler.joinsAsTransducers()) f = joinsAsTransducers(f);
  }
  if (compiler.closedParts()) return decideClosedParts(compiler, supply, ClosedParts(f), nullptr);
  bool negated = false;
  std::vector<Int> counts;
  while (true) {
    // Negation commutes with a signature extension, so the parity and the counts can be gathered
    // separately: FNot, an extension by 2, then FNot leaves `negated` false and `counts` holding
    // 2.
    if (f.tag() == Formula::Tag::FNot) {
      negated = !negated;
    } else if (f.tag() == Formula::Tag::FExtendSig) {
      counts.push_back(f.count());
    } else {
      break;
    }
    f = f.body();
  }
  while (f.tag() == Formula::Tag::FExists) f = f.body();
  auto data = emptyData<F, S>();
  Log log;
  const Signature<F, S> sig = addFreshConstantsChain(compiler.signature(), counts, supply);
  const SigKey<F, S> key(sig);
  if (f.tag() == Formula::Tag::FAnd) {
    // This shortcut needs exactly two operands with the negated one second; a conjunction of
    // another shape is compiled whole below.
    const auto fs = f.list();
    if (fs.size() == 2 && fs[1].tag() == Formula::Tag::FNot)
      return compiler.differenceIsEmpty(data, log, key, fs[0], fs[1].body()) == negated;
  }
  const auto compiled = compiler.compileFormula(data, log, key, f);
  // Empty means the stripped formula is false, so comparing with `negated` gives the answer: a
  // nonempty relation under no negation is false == false, hence true.
  return ta::isEmptyTA(compiled.relation->ta) == negated;
}

template <class F, class S, class V>
bool decideClosedParts(const FormulaCompiler<F, S, V>& compiler, const ConstantSupply<F, S>& supply,
                       const ClosedParts& parts, OperandOrder* order, const PartShortcuts* shortcuts) {
  ClosedPartsWalk<F, S, V> walk(compiler, supply, parts, order, shortcuts);
  return walk.run();
}

template <class F, class S, class V>
ClosedPartsWalk<F, S, V>::ClosedPartsWalk(const FormulaCompiler<F, S, V>& compiler, const ConstantSupply<F, S>& supply,
                                          const ClosedParts& parts, OperandOrder* order, const PartShortcuts* shortcuts)
    : compiler_(compiler),
      supply_(supply),
      parts_(parts),
      order_(order),
      shortcuts_(shortcuts),
      data_(emptyData<F, S>()) {
  // Index 0 must be the compiler's own signature: the root frame starts there and `freshConstants`
  // subtracts its size. Appending to a deque leaves references to its elements valid, so keys that
  // point into `sigs_` survive later extensions.
  sigs_.push_back(compiler_.signature());
  keys_.emplace_back(sigs_.back());
}

template <class F, class S, class V>
bool ClosedPartsWalk<F, S, V>::run() {
  stack_.push_back({parts_.root(), 0, 0});
  while (true) {
    if (!done_) {
      enter();
      continue;
    }
    const bool v = *done_;
    // Cleared before `finish`, because resuming the frame below may set it again for that part.
    done_.reset();
    if (finish(v)) return v;
  }
}

template <class F, class S, class V>
std::size_t ClosedPartsWalk<F, S, V>::extended(std::size_t sig, const std::vector<Int>& counts) {
  Signature<F, S> s = addFreshConstantsChain(sigs_[sig], counts, supply_);
  // Equal signatures must share one index, since settled values are looked up by index; a
  // duplicate entry would make a recurring part be decided again.
  for (std::size_t k = 0; k < sigs_.size(); ++k)
    if (sigs_[k] == s) return k;
  sigs_.push_back(std::move(s));
  keys_.emplace_back(sigs_.back());
  return sigs_.size() - 1;
}

// Every extension adds fresh constants only, in front of the signature it
// extends.
template <class F, class S, class V>
std::size_t ClosedPartsWalk<F, S, V>::freshConstants(std::size_t sig) const {
  return keys_[sig].sig->size() - sigs_.front().size();
}

template <class F, class S, class V>
void ClosedPartsWalk<F, S, V>::enter() {
  using K = ClosedPart::Kind;
  const Frame& fr = stack_.back();
  // The signature belongs to the key because added constants can change a value: an Inhabited part
  // may be false at index 0 and true under an extension.
  if (auto it = settled_.find(std::pair(fr.part, fr.sig)); it != settled_.end()) {
    done_ = it->second;
    return;
  }
  const ClosedPart& p = parts_.part(fr.part);
  switch (p.kind) {
    case K::Truth: done_ = p.value; break;
    case K::Inhabited: {
      const Signature<F, S>& sig = *keys_[fr.sig].sig;
      // A finite ground term has a constant at some leaf, and a constant is itself a ground term,
      // so looking for one entry without arguments is enough.
      done_ = std::any_of(sig.begin(), sig.end(), [](const auto& d) { return d.argSorts.empty(); });
      break;
    }
    case K::Holds: done_ = compileHolds(p, fr.sig); break;
    case K::Differs: done_ = compileDiffers(fr.part, p, fr.sig); break;
    case K::Not:
    case K::And:
    case K::Or: enterConnective(); break;
    case K::Extend: {
      const Frame body{p.operands[0], extended(fr.sig, p.counts), 0};
      stack_.push_back(body);  // invalidates fr
      break;
    }
  }
}

template <class F, class S, class V>
bool ClosedPartsWalk<F, S, V>::compileHolds(const ClosedPart& p, std::size_t sig) {
  ++compiled_;
  return !ta::isEmptyTA(compiler_.compileFormula(data_, log_, keys_[sig], p.body).relation->ta);
}

template <class F, class S, class V>
bool ClosedPartsWalk<F, S, V>::compileDiffers(std::size_t part, const ClosedPart& p, std::size_t sig) {
  // Asked here too, since the earlier round is skipped without an order or with a single operand,
  // and leaves out operands whose known value could not settle the connective.
  const std::optional<bool> value = shortcuts_ ? shortcuts_->value(part, freshConstants(sig)) : std::nullopt;
  if (value) return *value;
  ++compiled_;
  return !compiler_.differenceIsEmpty(data_, log_, keys_[sig], p.body, p.other);
}

template <class F, class S, class V>
void ClosedPartsWalk<F, S, V>::enterConnective() {
  using K = ClosedPart::Kind;
  Frame& fr = stack_.back();
  const ClosedPart& p = parts_.part(fr.part);
  if (p.operands.empty()) {
    // The empty conjunction is true and the empty disjunction false.
    done_ = p.kind == K::And;
    return;
  }
  const bool ordered = order_ && p.kind != K::Not && p.operands.size() > 1;
  if (ordered) {
    order_->order(fr.part, fr.order);
    if (shortcuts_ && askShortcuts(fr, p)) return;
  }
  pushNext(fr, p, ordered);
}

// The operands that the shortcuts may settle cost no automaton where they do:
// they are asked first, one that settles the part settles it, and those known
// otherwise are left out.
template <class F, class S, class V>
bool ClosedPartsWalk<F, S, V>::askShortcuts(Frame& fr, const ClosedPart& p) {
  const bool settling = p.kind == ClosedPart::Kind::Or;
  std::size_t kept = 0;
  // Compacts in place: `kept` does not pass the read position, so no unread entry is overwritten.
  // For an And tried as 2, 0, 1 with operand 2 known true and the others unknown, 0 and 1 remain.
  for (const std::size_t position : fr.order) {
    const std::optional<bool> v = shortcutValue(p.operands[position], fr.sig, settling);
    if (!v) {
      fr.order[kept++] = position;
    } else if (*v == settling) {
      done_ = settling;
      return true;
    }
  }
  // Each operand was known and none settled the part, so it has the opposite value: true for And,
  // false for Or.
  if (kept == 0) {
    done_ = !settling;
    return true;
  }
  fr.order.resize(kept);
  return false;
}

template <class F, class S, class V>
std::optional<bool> ClosedPartsWalk<F, S, V>::shortcutValue(std::size_t operand, std::size_t sig, bool settling) {
  using K = ClosedPart::Kind;
  bool negated = false;
  std::size_t part = operand;
  for (; parts_.part(part).kind != K::Differs; part = parts_.part(part).operands[0]) {
    if (parts_.part(part).kind == K::Not)
      negated = !negated;
    else if (parts_.part(part).kind != K::Extend)
      return std::nullopt;
  }
  // The value wanted from the Differs part is the settling one seen through the negations. Below
  // an And, one negation turns the wanted false into true.
  if (!shortcuts_->mayGive(part, settling != negated)) return std::nullopt;
  // The chain is walked again from the outside in, so that extensions apply in nesting order;
  // waiting until `mayGive` agrees avoids adding signatures for nothing.
  for (std::size_t q = operand; q != part; q = parts_.part(q).operands[0])
    if (parts_.part(q).kind == K::Extend) sig = extended(sig, parts_.part(q).counts);
  const std::optional<bool> v = shortcuts_->value(part, freshConstants(sig));
  if (!v) return std::nullopt;
  return *v != negated;
}

template <class F, class S, class V>
bool ClosedPartsWalk<F, S, V>::finish(bool v) {
  const Frame& top = stack_.back();
  // Recorded before the pop, which ends the life of the frame `top` refers to.
  settled_.emplace(std::pair(top.part, top.sig), v);
  stack_.pop_back();
  if (stack_.empty()) return true;
  resume(v);
  return false;
}

template <class F, class S, class V>
void ClosedPartsWalk<F, S, V>::resume(bool v) {
  using K = ClosedPart::Kind;
  Frame& fr = stack_.back();
  const ClosedPart& p = parts_.part(fr.part);
  switch (p.kind) {
    case K::Not: done_ = !v; return;
    case K::And:
    case K::Or: {
      const bool settles = v == (p.kind == K::Or);
      // Must precede the increment of `next`, which still names the operand just tried.
      measure(fr, settles);
      // The order may be shorter than the operand list, as operands known to the shortcuts were
      // removed from it.
      const std::size_t count = fr.order.empty() ? p.operands.size() : fr.order.size();
      if (settles || ++fr.next == count) {
        // Right in both cases: a settling value is the part's value, and so is a last operand that
        // does not settle, such as true at the end of an And.
        done_ = v;
        return;
      }
      pushNext(fr, p, !fr.order.empty());
      return;
    }
    default: done_ = v; return;  // Extend
  }
}

// An operand that compiled nothing (the shortcuts knew it, or it was settled
// before) is not measured: a shortcut's time and settles taken for an
// automaton's would put an operand that is costly to compile in front
// wherever the shortcut does not know it.
template <class F, class S, class V>
void ClosedPartsWalk<F, S, V>::measure(const Frame& fr, bool settles) {
  if (fr.order.empty() || compiled_ == fr.compiledBefore) return;
  // The time spans everything done below the operand, nested parts included.
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - fr.started);
  order_->record(fr.part, fr.order[fr.next], static_cast<std::uint64_t>(nanos.count()), settles);
}

template <class F, class S, class V>
void ClosedPartsWalk<F, S, V>::pushNext(Frame& fr, const ClosedPart& p, bool timed) {
  if (timed) {
    fr.started = Clock::now();
    fr.compiledBefore = compiled_;
  }
  // Built as a separate object because the push may reallocate the stack that `fr` lives in.
  const Frame operand{p.operands[fr.order.empty() ? fr.next : fr.order[fr.next]], fr.sig, 0};
  stack_.push_back(operand);  // invalidates fr
}

}  // namespace tarn::formula
