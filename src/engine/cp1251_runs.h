// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

#include "simd.h"

namespace zorvane {

// The longest start of UTF-8 text (n bytes at s) whose characters are ASCII,
// or two-byte ones that Windows-1251 has, as Windows-1251 bytes at out, which
// has room bytes: a run that the byte walk can take.  It stops before the
// first other character, and where less than 64 bytes of room are left.
// With AVX-512 (VBMI2) it takes 64 bytes a step and every such character;
// with AVX2 32 bytes a step, and with SSSE3 16, and only ASCII, the Russian
// letters and the signs after C2 (« », the no-break space), which are most
// of such text; else one character a step.  ZORVANE_SIMD (simd.h) picks a
// narrower step, so that each can be tested on any machine that has it.
struct Cp1251Prefix {
    std::size_t read, written;
    bool stopped;  // at a character it does not take, rather than the end or the room's
};
Cp1251Prefix Utf8ToCp1251Prefix(const unsigned char* s, std::size_t n, unsigned char* out,
                                std::size_t room);

// The same by the step for simd, which the processor must have
// (ProcessorHas); Simd::None is the one-character model the others follow.
Cp1251Prefix Utf8ToCp1251PrefixBy(Simd simd, const unsigned char* s, std::size_t n,
                                  unsigned char* out, std::size_t room);

// The step Utf8ToCp1251Prefix uses: "avx512", "avx2", "ssse3" or "none".
std::string_view Utf8StepName();

}  // namespace zorvane
