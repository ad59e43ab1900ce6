// Releasing a document when no memory is left: the destructor takes the
// nodes apart without recursion and must not throw even when its own stack
// cannot grow. This test program's allocations fail on demand, per thread.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#include "Util/Doc.hpp"
#include "Util/Sanitizers.hpp"
#include "Util/StackThreads.hpp"

namespace {

thread_local bool tAllocationsFail = false;

}  // namespace

void* operator new(std::size_t n) {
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

}  // namespace
}  // namespace tarn::util
