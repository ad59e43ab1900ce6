/*
 * Checks the monad that carries a step counter, memo caches and a proof log, then the caches' keys
 * and the order of product states. A computation is first built as a value and has no effect until
 * run: `runM` hands back its result with its log, while `run` takes the state and log from the
 * caller and updates them in place. Tests that must look at the state afterwards therefore use
 * `run`. The cache tests need no monad and work on a `Data` value directly.
 */
#include "FormulaCompiler/Data.hpp"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tarn::formula {
namespace {

using Sig = Signature<std::string, std::string>;
using D = Data<std::string, std::string>;
using Rel = Relation<std::string, std::string>;
using MS = std::string;

template <class A>
using Mx = M<MS, MS, A>;

// Builds a new value at each call, so a lookup can only succeed by comparing contents.
Sig sigAB() { return {{"a", {}, "0"}, {"b", {}, "0"}}; }

// Steps differ only in their number, which is enough for a log comparison to reveal a wrong order,
// a loss or a repeat.
ProofStep stepOf(Int k) { return ProofStep{k, IAnd({}), FTrue(), {}}; }

// The arity serves as a label: it tells which of two inserted relations a lookup returned.
RelationPtr<std::string, std::string> relWithArity(Int n) {
  auto r = std::make_shared<Rel>();
  r->arity = n;
  return r;
}

TEST(DataTest, EmptyDataHasNothing) {
  D d = emptyData<MS, MS>();
  EXPECT_TRUE(d.gttCache.empty());
  EXPECT_TRUE(d.rr1Cache.empty());
  EXPECT_TRUE(d.rr2Cache.empty());
  EXPECT_TRUE(d.formulaCache.empty());
  EXPECT_EQ(d.nextStep, 0);
}

TEST(DataTest, RunMOfPureHasEmptyLog) {
  auto [x, log] = runM(pure<MS, MS>(7));
  EXPECT_EQ(x, 7);
  EXPECT_TRUE(log.empty());
}

TEST(DataTest, FreshStepCountsUp) {
  // The second `freshStep` runs inside the continuation, so it sees the counter already raised by
  // the first: 0, then 1, leaving 2.
  auto m = bind(freshStep<MS, MS>(), [](Int a) {
    return fmap([a](Int b) { return std::vector<Int>{a, b}; }, freshStep<MS, MS>());
  });
  D d;
  Log w;
  EXPECT_EQ(m.run(Env{}, d, w), (std::vector<Int>{0, 1}));
  EXPECT_EQ(d.nextStep, 2);
  EXPECT_TRUE(w.empty());
}

TEST(DataTest, SequencingKeepsLogOrder) {
  auto first = then(logStep<MS, MS>(stepOf(0)), logStep<MS, MS>(stepOf(1)));
  auto both = then(first, logStep<MS, MS>(stepOf(2)));
  auto [u, log] = runM(both);
  (void)u;
  EXPECT_EQ(log, (Log{stepOf(0), stepOf(1), stepOf(2)}));
}

TEST(DataTest, ListenAndPass) {
  // Run twice below; each `runM` begins with an empty log, so step 1 from the first run is absent
  // from `log2`.
  auto inner = then(logStep<MS, MS>(stepOf(3)), pure<MS, MS>(5));
  // `listen` pairs the value with the inner log alone, {3}, yet those steps still reach the outer
  // log, giving {1, 3}.
  auto heard = then(logStep<MS, MS>(stepOf(1)), listen(inner));
  auto [p, log] = runM(heard);
  EXPECT_EQ(p.first, 5);
  EXPECT_EQ(p.second, (Log{stepOf(3)}));
  EXPECT_EQ(log, (Log{stepOf(1), stepOf(3)}));

  // `pass` expects a value paired with a function on the log, and applies that function to what
  // the computation wrote: {3} becomes {3, 9}.
  auto dropping = fmap(
      [](int a) {
        return std::pair<int, std::function<Log(Log)>>(a, [](Log w) {
          w.push_back(stepOf(9));
          return w;
        });
      },
      inner);
  auto [q, log2] = runM(pass(dropping));
  EXPECT_EQ(q, 5);
  EXPECT_EQ(log2, (Log{stepOf(3), stepOf(9)}));
}

TEST(DataTest, StateGetPutTellWriter) {
  auto m =
      then(put<MS, MS>([] {
             D d;
             d.nextStep = 40;
             return d;
           }()),
           then(tell<MS, MS>(Log{stepOf(1)}), then(writer<MS, MS>(0, Log{stepOf(2)}), state<MS, MS>([](const D& d) {
                                                     // The function returns the result and the successor
                                                     // state separately: the old counter 40 is the
                                                     // answer, and 42 is stored.
                                                     D e = d;
                                                     e.nextStep += 2;
                                                     return std::pair<Int, D>(d.nextStep, std::move(e));
                                                   }))));
  D d;
  Log w;
  EXPECT_EQ(m.run(Env{}, d, w), 40);
  EXPECT_EQ(d.nextStep, 42);
  EXPECT_EQ(w, (Log{stepOf(1), stepOf(2)}));
  EXPECT_EQ(fmap([](const D& s) { return s.nextStep; }, get<MS, MS>()).run(Env{}, d, w), 42);
  // `replace` discards the result but keeps the effect, so the counter still moves from 42 to 43.
  auto named = replace<MS, MS>(std::string("x"), freshStep<MS, MS>());
  EXPECT_EQ(named.run(Env{}, d, w), "x");
  EXPECT_EQ(d.nextStep, 43);
  auto add = pure<MS, MS>(std::function<Int(Int)>([](Int x) { return x + 1; }));
  // `freshStep` yields 43 here, and the lifted function adds one.
  EXPECT_EQ(ap(add, freshStep<MS, MS>()).run(Env{}, d, w), 44);
}

// Keys: the same expression under signatures that differ anywhere are two
// entries; under equal signatures (built separately) one.
TEST(DataTest, MemoKeysSeparateSignatures) {
  struct Case {
    Sig other;
    bool same;
  };
  // The cases vary a symbol's name, its argument list, its last field, and the number of symbols;
  // the final one shows that a repeated symbol also makes a different key.
  const std::vector<Case> cases = {
      {{{"a", {}, "0"}, {"b", {}, "0"}}, true},
      {{{"a", {}, "0"}, {"c", {}, "0"}}, false},
      {{{"a", {}, "0"}, {"b", {"0"}, "0"}}, false},
      {{{"a", {}, "0"}, {"b", {}, "1"}}, false},
      {{{"a", {}, "0"}}, false},
      {{{"a", {}, "0"}, {"b", {}, "0"}, {"b", {}, "0"}}, false},
  };
  for (const auto& c : cases) {
    D d;
    const Sig base = sigAB();
    d.rr2Cache.insert(base, R2Step({Fwd(0)}), relWithArity(2));
    // Under an equal signature this overwrites the first entry, leaving one with arity 3;
    // otherwise both stay and the base still finds 2.
    d.rr2Cache.insert(c.other, R2Step({Fwd(0)}), relWithArity(3));
    EXPECT_EQ(d.rr2Cache.size(), c.same ? 1u : 2u);
    ASSERT_NE(d.rr2Cache.find(base, R2Step({Fwd(0)})), nullptr);
    EXPECT_EQ((*d.rr2Cache.find(base, R2Step({Fwd(0)})))->arity, c.same ? 3 : 2);
    // The signature matches but the expression does not, so the lookup must miss.
    EXPECT_EQ(d.rr2Cache.find(SigKey<MS, MS>(base), R2Step({Fwd(1)})), nullptr);
  }
}

TEST(DataTest, MemoHitHandsOutStoredValue) {
  D d;
  const Sig s = sigAB();
  auto r = relWithArity(1);
  d.rr1Cache.insert(s, R1NF({Bwd(2)}), r);
  const SigKey<MS, MS> key(s);
  ASSERT_TRUE(d.rr1Cache.contains(key, R1NF({Bwd(2)})));
  // Comparing addresses shows that the cache shares the stored relation rather than copying it.
  EXPECT_EQ(d.rr1Cache.find(key, R1NF({Bwd(2)}))->get(), r.get());
  EXPECT_FALSE(d.rr1Cache.contains(key, R1NF({Fwd(2)})));
  EXPECT_FALSE(d.rr2Cache.contains(key, R2Eq()));
}

// The states of the intersection with a lifted relation, in their natural
// order: first component, then second; absent before present; flag states
// before inner states, flags by their three Booleans (false first).
TEST(DataTest, ProductLiftedStatesOrder) {
  using TP = TermPairState;
  using LP = LiftedPairState;
  auto fl = [](bool a, bool b, bool c) { return LP::flags(rrn::ContextFlags{a, b, c}); };
  auto in = [](std::optional<StateId> x, std::optional<StateId> y) { return LP::inner(TP{x, y}); };
  // Ascending.
  const std::vector<ProductLiftedState> xs = {
      {TP{std::nullopt, 0}, fl(true, true, true)},
      {TP{0, std::nullopt}, fl(false, false, false)},
      {TP{0, 0}, fl(false, false, true)},
      {TP{0, 0}, fl(false, true, false)},
      {TP{0, 0}, fl(true, false, false)},
      {TP{0, 0}, in(std::nullopt, 5)},
      {TP{0, 0}, in(1, std::nullopt)},
      {TP{0, 0}, in(1, 2)},
      {TP{0, 0}, in(1, 10)},
      {TP{0, 2}, fl(false, false, false)},
      {TP{10, 0}, fl(false, false, false)},
  };
  // All 121 ordered pairs are compared, not just neighbours, so equal states and reversed pairs
  // must give false as well. Inner (1, 2) before (1, 10) shows that ids compare as numbers, not as
  // text.
  for (std::size_t i = 0; i < xs.size(); ++i)
    for (std::size_t j = 0; j < xs.size(); ++j) EXPECT_EQ(xs[i] < xs[j], i < j) << i << " " << j;
}

}  // namespace
}  // namespace tarn::formula
