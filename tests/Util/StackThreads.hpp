// Threads with a stack of a chosen size, for tests of code that recurses on
// the caller's stack: run a function on one, measure the stack a function
// takes, and size a stack for a nesting depth from two small measurements.
#pragma once

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>

#include "Util/Parser.hpp"
#include "Util/Sanitizers.hpp"

namespace tarn::testing {

// Under ThreadSanitizer every allocation keeps the whole call stack it was made
// on, so recursion thousands of levels deep that allocates on each level takes
// memory that grows with the square of the depth (a parse 2,800 levels deep
// about 1 GB, 5,900 levels 5 GB): tests that parse that deep skip there.
inline constexpr bool kDeepParsesAffordable = !util::kThreadSanitizer;

// Starts f on a thread with the given attributes; returns pthread_create's result.
inline int startThread(pthread_t& thread, const pthread_attr_t& attr, const std::function<void()>& f) {
  return pthread_create(
      &thread, &attr,
      [](void* p) -> void* {
        (*static_cast<const std::function<void()>*>(p))();
        return nullptr;
      },
      const_cast<std::function<void()>*>(&f));
}

// Runs f on a new thread with a stack of `bytes` (the system's own stack, with
// its guard page), waiting for it.
inline void onStackOf(std::size_t bytes, const std::function<void()>& f) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
  pthread_t thread;
  const int started = startThread(thread, attr, f);
  pthread_attr_destroy(&attr);
  ASSERT_EQ(started, 0) << "no thread with a stack of " << bytes << " bytes";
  pthread_join(thread, nullptr);
}

// The bytes of stack that f takes, run on a thread with a stack of `bytes`:
// the stack is filled with a pattern first and searched for the deepest byte
// that changed. A guard page below it stops an overrun.
inline std::size_t stackTaken(std::size_t bytes, const std::function<void()>& f) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  void* mapped = mmap(nullptr, bytes + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  EXPECT_NE(mapped, MAP_FAILED);
  if (mapped == MAP_FAILED) return 0;
  auto* guard = static_cast<unsigned char*>(mapped);
  unsigned char* stack = guard + page;
  mprotect(guard, page, PROT_NONE);
  constexpr unsigned char kPattern = 0xA5;
  std::memset(stack, kPattern, bytes);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstack(&attr, stack, bytes);
  pthread_t thread;
  const int started = startThread(thread, attr, f);
  pthread_attr_destroy(&attr);
  std::size_t untouched = 0;
  if (started == 0) {
    pthread_join(thread, nullptr);
    while (untouched < bytes && stack[untouched] == kPattern) ++untouched;
  }
  EXPECT_EQ(started, 0);
  munmap(mapped, bytes + page);
  return bytes - untouched;
}

// A stack on which run(depth) finds every level up to `depth` with room to
// spare: the stack of run(200) and run(400) measured, extrapolated to depth,
// plus what the nesting guard keeps free, and a quarter more.
inline std::size_t stackFor(int depth, const std::function<void(int)>& run) {
  constexpr std::size_t kMeasuringStack = std::size_t{64} << 20;
  const std::size_t low = stackTaken(kMeasuringStack, [&] { run(200); });
  const std::size_t high = stackTaken(kMeasuringStack, [&] { run(400); });
  const std::size_t perLevel = high > low ? (high - low + 199) / 200 : 0;
  const std::size_t need = high + perLevel * static_cast<std::size_t>(depth > 400 ? depth - 400 : 0);
  return (need + util::kNestingStackReserve) / 4 * 5;
}

}  // namespace tarn::testing
