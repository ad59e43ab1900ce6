// Releasing documents and terms when no memory is left: the destructors take
// the nodes apart without recursion and must not throw even when no
// allocation succeeds. This test program's allocations fail on demand, per
// thread, and are counted, as are the blocks still held.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "Util/Doc.hpp"
#include "Util/Sanitizers.hpp"
#include "Util/StackThreads.hpp"
#include "Util/Term.hpp"

namespace {

thread_local bool tAllocationsFail = false;
thread_local std::size_t tAllocations = 0;
// Blocks allocated and not yet freed by this thread (a block freed by another
// thread counts there).
thread_local std::ptrdiff_t tHeld = 0;

}  // namespace

void* operator new(std::size_t n) {
  ++tAllocations;
  if (!tAllocationsFail)
    if (void* p = std::malloc(n != 0 ? n : 1)) {
      ++tHeld;
      return p;
    }
  throw std::bad_alloc();
}
namespace {

// Not inlined: g++ would take a block that it sees come from operator new and
// go to std::free, through the replacements above, for a mismatched pair.
[[gnu::noinline]] void freeBlock(void* p) noexcept {
  if (p != nullptr) --tHeld;
  std::free(p);
}

}  // namespace

void operator delete(void* p) noexcept { freeBlock(p); }
void operator delete(void* p, std::size_t) noexcept { freeBlock(p); }

namespace tarn::util {
namespace {

// The sanitizer's leak check would report what the failing release keeps.
constexpr bool kLeakChecked = kAddressSanitizer;

// A chain 20,000 deep whose nodes have three kids each, released on a small
// stack: once with memory, once with every allocation failing (the nodes
// whose kids find no room are kept, which the process can afford here).
TEST(DocRelease, DeepDocumentsAreReleasedOnASmallStackAlsoWithoutMemory) {
  for (const bool fail : {false, true}) {
    if (fail && kLeakChecked) GTEST_SKIP() << "the release without memory leaks on purpose";
    SCOPED_TRACE(fail ? "allocations fail" : "allocations succeed");
    tarn::testing::onStackOf(256 * 1024, [fail] {
      Doc d = text("x");
      for (int i = 0; i < 20000; ++i) d = cat({text("("), d, text(")")});
      tAllocationsFail = fail;
      { const Doc gone = std::move(d); }
      tAllocationsFail = false;
    });
  }
}

// A chain 300,000 deep whose every node holds one shared kid besides the
// next node: the release's own stack grows by one entry per level. It grows
// geometrically, so the release allocates a few dozen times and takes time in
// proportion to the size; growing it to the exact size at every node took
// 40 s here (an allocation and a copy of the whole stack per level).
TEST(DocRelease, ADeepDocumentIsReleasedInTimeProportionalToItsSize) {
  tarn::testing::onStackOf(256 * 1024, [] {
    constexpr int kDepth = 300000;
    const Doc open = text("(");
    Doc d = text("x");
    for (int i = 0; i < kDepth; ++i) d = open + d;
    const std::size_t before = tAllocations;
    const auto start = std::chrono::steady_clock::now();
    { const Doc gone = std::move(d); }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_LE(tAllocations - before, std::size_t{64});
    EXPECT_LT(took.count(), 10.0);
  });
}

// ------------------------------------------------------------------ terms

STerm leaf(const char* name) { return STerm::Fun(name); }
STerm node(const char* f, std::vector<STerm> args) { return STerm::Fun(f, std::move(args)); }

// Shapes that take the release's every path: a chain (a list passed on
// whole), combs whose deep argument comes last or first (a node's arguments
// waiting beside others), a complete binary tree (many wait at once), and
// random terms. The argument lists are moved in, so building stays linear.
std::vector<STerm> releaseShapes(int depth) {
  std::vector<STerm> out;
  STerm chain = STerm::Var("x");
  STerm last = STerm::Var("x");
  STerm first = STerm::Var("x");
  for (int i = 0; i < depth; ++i) {
    std::vector<STerm> one;
    one.push_back(std::move(chain));
    chain = node("f", std::move(one));
    std::vector<STerm> l;
    l.push_back(leaf("a"));
    l.push_back(std::move(last));
    last = node("g", std::move(l));
    std::vector<STerm> f;
    f.push_back(std::move(first));
    f.push_back(node("h", {leaf("b"), leaf("c")}));
    first = node("g", std::move(f));
  }
  out.push_back(std::move(chain));
  out.push_back(std::move(last));
  out.push_back(std::move(first));
  std::vector<STerm> level(1 << 16, leaf("a"));
  while (level.size() > 1) {
    std::vector<STerm> up;
    for (std::size_t i = 0; i < level.size(); i += 2) {
      std::vector<STerm> two;
      two.push_back(std::move(level[i]));
      two.push_back(std::move(level[i + 1]));
      up.push_back(node("g", std::move(two)));
    }
    level = std::move(up);
  }
  out.push_back(std::move(level[0]));
  std::mt19937 rng(11);
  const auto random = [&](const auto& self, int d) -> STerm {
    if (d == 0 || rng() % 5 == 0) return rng() % 2 ? STerm::Var("y") : leaf("a");
    std::vector<STerm> args(rng() % 4);
    for (auto& a : args) a = self(self, d - 1);
    return node("k", std::move(args));
  };
  for (int i = 0; i < 200; ++i) out.push_back(random(random, 12));
  return out;
}

// Every shape, 100,000 levels deep, is released on a small stack while every
// allocation fails, and gives back every block it held: the release needs no
// memory and drops each node once.
TEST(TermRelease, DeepTermsAreReleasedOnASmallStackWithoutAllocating) {
  tarn::testing::onStackOf(256 * 1024, [] {
    const std::ptrdiff_t before = tHeld;
    std::vector<STerm> shapes = releaseShapes(100000);
    for (STerm& t : shapes) {
      tAllocationsFail = true;
      { const STerm gone = std::move(t); }
      tAllocationsFail = false;
    }
    shapes.clear();
    shapes.shrink_to_fit();
    EXPECT_EQ(tHeld, before);
    // A deep term assigned over, by a move, and by a copy of its own subterm.
    STerm over = releaseShapes(1000)[2];
    tAllocationsFail = true;
    over = leaf("a");
    tAllocationsFail = false;
    EXPECT_EQ(over, leaf("a"));
    STerm own = releaseShapes(1000)[1];
    const STerm below = own.args()[1];
    own = own.args()[1];
    EXPECT_EQ(own, below);
  });
}

// A copy allocates once per argument list, as many times as the original
// holds lists, and a few more for its stack: no list is grown or copied twice.
TEST(TermRelease, ACopyAllocatesOncePerArgumentList) {
  const std::vector<STerm> shapes = releaseShapes(100000);
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    std::size_t lists = 0;
    visitPreOrder(shapes[i], [&](const STerm& u) {
      lists += !u.args().empty();
      return true;
    });
    const std::size_t before = tAllocations;
    const STerm copy = shapes[i];
    EXPECT_LE(tAllocations - before, lists + 64) << i;
    EXPECT_GE(tAllocations - before, lists) << i;
    EXPECT_EQ(copy, shapes[i]) << i;
  }
}

}  // namespace
}  // namespace tarn::util
