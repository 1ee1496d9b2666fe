// SPDX-License-Identifier: MIT
#include "cp1251_runs.h"

#include "cp1251_runs_steps.h"
#include "encoding.h"

namespace zorvane {

namespace runs {

Cp1251Prefix Scalar(const unsigned char* s, std::size_t n, unsigned char* out, std::size_t room) {
    std::size_t i = 0, w = 0;
    // Each pass writes one byte, but the 64-byte margin is the one the vector steps keep for their
    // whole-block stores; it also keeps w from passing room, so the unsigned subtraction cannot
    // wrap.
    while (i < n && room - w >= 64) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            out[w++] = b;
            ++i;
            continue;
        }
        // C0 and C1 could only start overlong forms of ASCII, so they stop the run, as does a lead
        // byte cut off by the text's end.
        if (b >= 0xC2 && b <= 0xDF && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
            // "Ж" is D0 96: 0x10 << 6 | 0x16 gives U+0416, which becomes the byte C6.
            const int byte = UnicodeToCp1251(((b & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu));
            if (byte >= 0) {
                out[w++] = static_cast<unsigned char>(byte);
                i += 2;
                continue;
            }
        }
        return {i, w, true};
    }
    return {i, w, false};
}

}  // namespace runs

namespace {

using Step = Cp1251Prefix (*)(const unsigned char*, std::size_t, unsigned char*, std::size_t);

Step StepFor(Simd simd) {
    switch (simd) {
#if defined(ZORVANE_X86_STEPS)
        case Simd::Avx512:
            return runs::Avx512;
        case Simd::Avx2:
            return runs::Avx2;
        case Simd::Ssse3:
            return runs::Ssse3;
#endif
        // Without the x86 steps, every value lands here.
        default:
            return runs::Scalar;
    }
}

}  // namespace

Cp1251Prefix Utf8ToCp1251Prefix(const unsigned char* s, std::size_t n, unsigned char* out,
                                std::size_t room) {
    // Chosen at the first call and kept for the process; later calls only follow the pointer.
    static const Step step = StepFor(ChosenSimd());
    return step(s, n, out, room);
}

Cp1251Prefix Utf8ToCp1251PrefixBy(Simd simd, const unsigned char* s, std::size_t n,
                                  unsigned char* out, std::size_t room) {
    return StepFor(simd)(s, n, out, room);
}

std::string_view Utf8StepName() { return SimdName(ChosenSimd()); }

}  // namespace zorvane
