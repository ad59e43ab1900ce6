// The language the library is written in. Every header includes this one
// first (through the headers it stands on), so that a unit compiled for an
// earlier standard stops at its first include of the library with one line
// that says why, instead of failing on whatever C++20 construct comes first.
#pragma once

#if __cplusplus < 202002L
#error "the tarn library needs C++20: compile with -std=c++20 or later"
// A missing include is fatal to every compiler, so nothing more is reported.
#include <tarn library: compilation stops here>
#endif
