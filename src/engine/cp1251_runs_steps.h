// SPDX-License-Identifier: MIT
#pragma once

// The UTF-8 steps of cp1251_runs.h, one per instruction set.  The SSSE3 and
// AVX2 steps are one body (cp1251_runs_generic.h) over the vectors of each
// width; each per-set file compiles its step for that set alone.

#include <cstddef>

#include "cp1251_runs.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZORVANE_X86_STEPS 1

// What cp1251_runs_generic.h needs, included here, before any target region.
#include <immintrin.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "encoding.h"

// Everything defined between the two is compiled for the instruction sets
// named, templates included; headers go before it, so that what they define
// stays code for any processor.
#define ZORVANE_PRAGMA(x) _Pragma(#x)
#if defined(__clang__)
#define ZORVANE_TARGET_BEGIN(sets) \
    ZORVANE_PRAGMA(clang attribute push(__attribute__((target(sets))), apply_to = function))
#define ZORVANE_TARGET_END ZORVANE_PRAGMA(clang attribute pop)
#else
#define ZORVANE_TARGET_BEGIN(sets) ZORVANE_PRAGMA(GCC push_options) ZORVANE_PRAGMA(GCC target(sets))
#define ZORVANE_TARGET_END ZORVANE_PRAGMA(GCC pop_options)
#endif
#endif

namespace zorvane::runs {

// One character at a time: the way for any processor, and the model of the
// vector steps.
Cp1251Prefix Scalar(const unsigned char* s, std::size_t n, unsigned char* out, std::size_t room);

#if defined(ZORVANE_X86_STEPS)
Cp1251Prefix Ssse3(const unsigned char* s, std::size_t n, unsigned char* out, std::size_t room);
Cp1251Prefix Avx2(const unsigned char* s, std::size_t n, unsigned char* out, std::size_t room);
Cp1251Prefix Avx512(const unsigned char* s, std::size_t n, unsigned char* out, std::size_t room);
#endif

}  // namespace zorvane::runs
