// Releasing a document when no memory is left: the destructor takes the
// nodes apart without recursion and must not throw even when its own stack
// cannot grow. This test program's allocations fail on demand, per thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#include "Util/Doc.hpp"
#include "Util/Sanitizers.hpp"
#include "Util/StackThreads.hpp"

namespace {

thread_local bool tAllocationsFail = false;
thread_local std::size_t tAllocations = 0;

}  // namespace

void* operator new(std::size_t n) {
  ++tAllocations;
  if (!tAllocationsFail)
    if (void* p = std::malloc(n != 0 ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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

}  // namespace
}  // namespace tarn::util
