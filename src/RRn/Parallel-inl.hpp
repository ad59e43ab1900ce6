// The bodies of RRn/Parallel.hpp.
#pragma once

#include "RRn/Parallel.hpp"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <variant>
#include <vector>

#include <boost/container/flat_map.hpp>
#include <boost/container_hash/hash.hpp>

#include "Util/AddressSpace.hpp"
#include "Util/Set.hpp"
#include "Util/Signature.hpp"

namespace tarn::rrn {

namespace parallel_detail {

// The context transitions depend on a symbol's number of arguments only:
// built once per arity and shared by every symbol of that arity. A row is a
// tuple of flag states in lexicographic order of their list positions, last
// one fastest, with its target; Code is how a row writes a flag state.
template <class Code>
class ContextRows {
 public:
  struct Row {
    std::vector<Code> args;
    Code target;
  };
  // rowStateBytes: the size of a row's state in the tables the address space
  // must hold.
  ContextRows(Ext_step e, const std::vector<ContextFlags>& ctx, std::size_t rowStateBytes)
      : e_(e), ctx_(ctx), rowStateBytes_(rowStateBytes) {}

  template <class ToCode>
  const std::vector<Row>& of(std::int64_t n, const ToCode& code) {
    auto it = byArity_.find(n);
    if (it != byArity_.end()) return it->second;
    // Every tuple of flag states is a row, and the result copies it: at
    // least 2 n states for each of the ctx.size()^n rows. A large arity
    // cannot fit, and would take all memory before that shows.
    util::requireAddressSpace(contextRowBytes(ctx_.size(), static_cast<std::size_t>(n), rowStateBytes_));
    std::vector<Row> rows;
    std::vector<std::size_t> pos(static_cast<std::size_t>(n), 0);
    std::vector<ContextFlags> xs(static_cast<std::size_t>(n));
    while (true) {
      Row row;
      row.args.reserve(pos.size());
      for (std::size_t i = 0; i < pos.size(); ++i) {
        xs[i] = ctx_[pos[i]];
        row.args.push_back(code(xs[i]));
      }
      row.target = code(contextTarget(e_, xs));
      rows.push_back(std::move(row));
      std::size_t i = pos.size();
      while (i > 0 && ++pos[i - 1] == ctx_.size()) pos[--i] = 0;
      if (i == 0) break;
    }
    return byArity_.emplace(n, std::move(rows)).first->second;
  }

 private:
  Ext_step e_;
  const std::vector<ContextFlags>& ctx_;
  std::size_t rowStateBytes_;
  boost::container::flat_map<std::int64_t, std::vector<Row>> byArity_;
};

// parallel, with root (where given) read as the hole: its transitions and the
// epsilon transitions into it go into the hole's flag state.
template <class F, class S, class Q>
RRn<F, S, LiftedState<Q>> lift(Pos_step p, Ext_step e, std::int64_t arity, const util::SortedSignature<F, S>& signature,
                               const ::tarn::ta::TA<TupleSymbol<F>, Q>& input, const Q* root) {
  if (arity != 2) util::fatal("RRn.parallel: expect binary relation");
  using L = LiftedState<Q>;
  using Sym = TupleSymbol<F>;

  const std::vector<ContextFlags> ctx = contextStates(p, e);
  const ContextFlags hole = holeState(p, e);

  RRn<F, S, L> out;
  out.arity = 2;
  out.signature = signature;
  auto& a = out.ta;

  for (const auto& c : ctx)
    if (isFinalContextState(p, e, c)) a.finals.push_back(L::flags(c));

  ContextRows<L> table(e, ctx, sizeof(L));
  const auto rowsFor = [&](std::int64_t n) -> const auto& {
    return table.of(n, [](const ContextFlags& c) { return L::flags(c); });
  };

  std::size_t nTrans = input.trans.size();
  for (const auto& d : signature) nTrans += rowsFor(static_cast<std::int64_t>(d.argSorts.size())).size();
  a.trans.reserve(nTrans);
  const auto lifted = [&](const Q& q) { return root != nullptr && q == *root ? L::flags(hole) : L::inner(q); };
  for (const auto& t : input.trans) {
    std::vector<L> args;
    args.reserve(t.args.size());
    for (const auto& q : t.args) args.push_back(L::inner(q));
    a.trans.push_back({t.symbol, std::move(args), lifted(t.target)});
  }
  for (const auto& [f, n] : util::arities(signature)) {
    const Sym sym{f, f};
    for (const auto& row : rowsFor(static_cast<std::int64_t>(n))) a.trans.push_back({sym, row.args, row.target});
  }

  a.eps.reserve(input.eps.size() + input.finals.size());
  for (const auto& x : input.eps) a.eps.push_back({L::inner(x.source), lifted(x.target)});
  if (root == nullptr)
    for (const auto& q : input.finals) a.eps.push_back({L::inner(q), L::flags(hole)});
  return out;
}

// lift over an automaton whose states are StateIds, its states numbered as
// it builds them: the automaton of renumberStates(lift(...)), list for list,
// without making a lifted state. The flag states come first, ascending, then
// the inner states, ascending. rowStateBytes is the size of a lifted state of
// the construction that this one stands for, whose tables the address space
// must hold (the stop where it does not is the same).
template <class F, class S>
::tarn::ta::TA<TupleSymbol<F>, ::tarn::ta::StateId> liftNumbered(
    Pos_step p, Ext_step e, const util::SortedSignature<F, S>& signature,
    const ::tarn::ta::TA<TupleSymbol<F>, ::tarn::ta::StateId>& input, const ::tarn::ta::StateId* root,
    std::size_t rowStateBytes) {
  using ::tarn::ta::StateId;
  using Sym = TupleSymbol<F>;
  const std::vector<ContextFlags> ctx = contextStates(p, e);
  const ContextFlags hole = holeState(p, e);
  // A flag state as its code, in the order of flag states.
  const auto code = [](const ContextFlags& c) -> std::uint8_t {
    return static_cast<std::uint8_t>((c.stepHere ? 4 : 0) | (c.unchanged ? 2 : 0) | (c.oneStep ? 1 : 0));
  };

  ContextRows<std::uint8_t> table(e, ctx, rowStateBytes);
  const auto rowsFor = [&](std::int64_t n) -> const auto& { return table.of(n, code); };
  std::size_t nTrans = input.trans.size();
  for (const auto& d : signature) nTrans += rowsFor(static_cast<std::int64_t>(d.argSorts.size())).size();
  const auto symbolArities = util::arities(signature);

  // The flag states that occur, and the inner states.
  bool flagUsed[8] = {};
  std::vector<std::uint8_t> finalFlags;
  for (const auto& c : ctx)
    if (isFinalContextState(p, e, c)) finalFlags.push_back(code(c));
  for (std::uint8_t c : finalFlags) flagUsed[c] = true;
  for (const auto& [f, n] : symbolArities)
    for (const auto& row : rowsFor(static_cast<std::int64_t>(n))) {
      for (std::uint8_t c : row.args) flagUsed[c] = true;
      flagUsed[row.target] = true;
    }
  const auto isRoot = [&](StateId q) { return root != nullptr && q == *root; };
  std::vector<StateId> inner;
  inner.reserve(input.trans.size() * 2 + 2 * input.eps.size() + input.finals.size());
  for (const auto& t : input.trans) {
    inner.insert(inner.end(), t.args.begin(), t.args.end());
    if (isRoot(t.target))
      flagUsed[code(hole)] = true;
    else
      inner.push_back(t.target);
  }
  for (const auto& x : input.eps) {
    inner.push_back(x.source);
    if (isRoot(x.target))
      flagUsed[code(hole)] = true;
    else
      inner.push_back(x.target);
  }
  if (root == nullptr && !input.finals.empty()) {
    flagUsed[code(hole)] = true;
    inner.insert(inner.end(), input.finals.begin(), input.finals.end());
  }
  util::sortUnique(inner);
  StateId flagNumber[8] = {};
  StateId flags = 0;
  for (int c = 0; c < 8; ++c)
    if (flagUsed[c]) flagNumber[c] = flags++;
  const auto innerNumber = [&](StateId q) {
    return flags + (std::lower_bound(inner.begin(), inner.end(), q) - inner.begin());
  };
  const auto target = [&](StateId q) { return isRoot(q) ? flagNumber[code(hole)] : innerNumber(q); };

  ::tarn::ta::TA<Sym, StateId> a;
  for (std::uint8_t c : finalFlags) a.finals.push_back(flagNumber[c]);
  a.trans.reserve(nTrans);
  for (const auto& t : input.trans) {
    ::tarn::ta::StateList<StateId> args;
    args.reserve(t.args.size());
    for (StateId q : t.args) args.push_back(innerNumber(q));
    a.trans.push_back({t.symbol, std::move(args), target(t.target)});
  }
  for (const auto& [f, n] : symbolArities) {
    const Sym sym{f, f};
    for (const auto& row : rowsFor(static_cast<std::int64_t>(n))) {
      ::tarn::ta::StateList<StateId> args;
      args.reserve(row.args.size());
      for (std::uint8_t c : row.args) args.push_back(flagNumber[c]);
      a.trans.push_back({sym, std::move(args), flagNumber[row.target]});
    }
  }
  a.eps.reserve(input.eps.size() + input.finals.size());
  for (const auto& x : input.eps) a.eps.push_back({innerNumber(x.source), target(x.target)});
  if (root == nullptr)
    for (StateId q : input.finals) a.eps.push_back({innerNumber(q), flagNumber[code(hole)]});
  return a;
}

}  // namespace parallel_detail

template <class F, class S, class Q>
RRn<F, S, LiftedState<Q>> parallel(Pos_step p, Ext_step e, std::int64_t arity,
                                   const util::SortedSignature<F, S>& signature,
                                   const ::tarn::ta::TA<TupleSymbol<F>, Q>& input) {
  return parallel_detail::lift<F, S, Q>(p, e, arity, signature, input, nullptr);
}

template <class F, class S, class Q>
RRn<F, S, LiftedState<Q>> parallelOfRoot(Pos_step p, Ext_step e, const RRn<F, S, Q>& r) {
  // The root must be the one final, read by no transition, left by no
  // epsilon transition; otherwise the hole is entered as always.
  bool root = r.ta.finals.size() == 1;
  for (const auto& t : r.ta.trans)
    for (const auto& q : t.args) root = root && !(q == r.ta.finals.front());
  for (const auto& x : r.ta.eps) root = root && !(x.source == r.ta.finals.front());
  return parallel_detail::lift<F, S, Q>(p, e, r.arity, r.signature, r.ta, root ? &r.ta.finals.front() : nullptr);
}

template <class F, class S, class Q>
RRn<F, S, LiftedState<Q>> parallel(Pos_step p, Ext_step e, const RRn<F, S, Q>& r) {
  return parallel(p, e, r.arity, r.signature, r.ta);
}

}  // namespace tarn::rrn
