// Runs a function on a thread with a small stack (256 KiB), to show that a
// walk over a deep value keeps its pending work off the call stack.
#pragma once

#include <pthread.h>

#include <cstddef>

#include <gtest/gtest.h>

#include "Util/Sanitizers.hpp"

// AddressSanitizer puts red zones around the locals of every frame, which
// makes frames several times larger: the stack grows with them, and still
// bounds the depth of a walk.
inline constexpr std::size_t kSmallStackScale = tarn::util::kAddressSanitizer ? 4 : 1;

inline void onSmallStack(void (*fn)()) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kSmallStackScale * 256 * 1024);
  pthread_t t;
  ASSERT_EQ(pthread_create(
                &t, &attr,
                [](void* p) -> void* {
                  reinterpret_cast<void (*)()>(p)();
                  return nullptr;
                },
                reinterpret_cast<void*>(fn)),
            0);
  pthread_join(t, nullptr);
  pthread_attr_destroy(&attr);
}
