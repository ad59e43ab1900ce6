// Runs a function on a thread with a small stack (256 KiB), to show that a
// walk over a deep value keeps its pending work off the call stack.
#pragma once

#include <pthread.h>

#include <gtest/gtest.h>

inline void onSmallStack(void (*fn)()) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 * 1024);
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
