// SPDX-License-Identifier: MIT
#include "simd.h"

#include <cstdio>
#include <cstdlib>

namespace zorvane {

namespace {

// Settles one instruction set for the whole process. The table's order matters: Widest takes its
// first entry that has() accepts, and ChooseSimd walks the same table to match a name, so a set
// left out of it could not be chosen by name. The test for a set is passed in as a function, which
// lets the choice be made for a processor other than the real one; ChosenSimd passes ProcessorHas
// and the environment's value.
constexpr Simd kWidestFirst[] = {Simd::Avx512, Simd::Avx2, Simd::Ssse3, Simd::None};

Simd Widest(bool (*has)(Simd)) {
    for (const Simd simd : kWidestFirst) {
        if (has(simd)) return simd;
    }
    return Simd::None;
}

}  // namespace

std::string_view SimdName(Simd simd) {
    switch (simd) {
        case Simd::Ssse3:
            return "ssse3";
        case Simd::Avx2:
            return "avx2";
        case Simd::Avx512:
            return "avx512";
        default:
            return "none";
    }
}

bool ProcessorHas(Simd simd) {
    if (simd == Simd::None) return true;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    // The checks climb from narrow to wide, so a wider set counts only when the narrower ones are
    // there too; popcnt is required from Ssse3 up.
    if (!__builtin_cpu_supports("ssse3") || !__builtin_cpu_supports("popcnt")) return false;
    if (simd == Simd::Ssse3) return true;
    if (!__builtin_cpu_supports("avx2")) return false;
    if (simd == Simd::Avx2) return true;
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
           __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
#else
    return false;
#endif
}

SimdChoice ChooseSimd(const char* wanted, bool (*has)(Simd)) {
    const Simd widest = Widest(has);
    // A string_view must not be built from a null pointer, so an unset variable becomes an empty
    // name.
    const std::string_view name = wanted != nullptr ? wanted : "";
    if (name.empty()) return {widest, {}};
    const std::string fallback = "; using " + std::string(SimdName(widest)) + "\n";
    for (const Simd simd : kWidestFirst) {
        // The match is exact and case-sensitive: "AVX2" falls through to the last warning.
        if (name != SimdName(simd)) continue;
        if (has(simd)) return {simd, {}};
        return {widest,
                "ZORVANE_SIMD=" + std::string(name) + ": this processor lacks it" + fallback};
    }
    // A typo must not pass for a choice: the tests that set it would test
    // another step than they say.
    return {widest, "ZORVANE_SIMD=" + std::string(name) + " is none of avx512, avx2, ssse3, none" +
                        fallback};
}

Simd ChosenSimd() {
    // A function's static is initialised once, even with several threads calling, so the warning
    // is printed at most once and later changes of the variable have no effect.
    static const Simd chosen = [] {
        const SimdChoice choice = ChooseSimd(std::getenv("ZORVANE_SIMD"), ProcessorHas);
        if (!choice.warning.empty()) std::fputs(choice.warning.c_str(), stderr);
        return choice.simd;
    }();
    return chosen;
}

}  // namespace zorvane
