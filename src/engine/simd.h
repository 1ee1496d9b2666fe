// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace zorvane {

// The instruction sets the engine's vector code is written for, narrowest
// first; each path uses the widest of them that is chosen.  Avx512 is
// AVX-512 with VBMI2 (Ice Lake and Zen 4 on), which the UTF-8 step needs.
enum class Simd { None, Ssse3, Avx2, Avx512 };

// "none", "ssse3", "avx2", "avx512": the names ZORVANE_SIMD takes.
std::string_view SimdName(Simd simd);

// Whether this processor, and this build, can run code for simd.
bool ProcessorHas(Simd simd);

// What a ZORVANE_SIMD value chooses on a processor that has what has()
// says: without one (or an empty one) the widest; a name it has, that one;
// else the widest, and a warning that says why it is not what was asked.
struct SimdChoice {
    Simd simd;
    std::string warning;  // empty when the choice is what was asked
};
SimdChoice ChooseSimd(const char* wanted, bool (*has)(Simd));

// The choice for this process, made once from ZORVANE_SIMD; its warning, if
// any, goes to standard error then.  Every vector path follows it.
Simd ChosenSimd();

}  // namespace zorvane
