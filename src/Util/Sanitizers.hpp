// The sanitizer runtimes this build carries, for code and tests that must
// know: they reserve address space far beyond any small limit, bring their
// own allocator, make frames larger, and (thread) keep a stack per allocation.
#pragma once

#include "Util/Cxx20.hpp"

namespace tarn::util {

#if defined(__has_feature)
#define TARN_HAS_FEATURE(x) __has_feature(x)
#else
#define TARN_HAS_FEATURE(x) 0
#endif

#if defined(__SANITIZE_ADDRESS__) || TARN_HAS_FEATURE(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

#if defined(__SANITIZE_THREAD__) || TARN_HAS_FEATURE(thread_sanitizer)
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif

#if TARN_HAS_FEATURE(memory_sanitizer)
inline constexpr bool kMemorySanitizer = true;
#else
inline constexpr bool kMemorySanitizer = false;
#endif

#undef TARN_HAS_FEATURE

inline constexpr bool kSanitized = kAddressSanitizer || kThreadSanitizer || kMemorySanitizer;

}  // namespace tarn::util
