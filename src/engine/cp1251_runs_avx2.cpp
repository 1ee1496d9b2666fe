// SPDX-License-Identifier: MIT
// The pair steps at 32 bytes, for the many processors that have AVX2 and not
// AVX-512.  The shuffles work within each 16-byte half, so the look-ups are
// in both halves and each half packs as the SSSE3 step packs its sixteen.

#include "cp1251_runs_steps.h"

#if defined(ZORVANE_X86_STEPS)
ZORVANE_TARGET_BEGIN("avx2,popcnt")
#include "cp1251_runs_generic.h"

namespace zorvane::runs {
namespace {

struct Avx2Lanes {
    using Vec = __m256i;
    using Mask = std::uint32_t;
    static constexpr std::size_t kWidth = 32;
    ZORVANE_LANE_OPS(_mm256, si256)
    static Vec Lanes(const unsigned char* table) {
        return _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(table)));
    }
    static std::size_t Pack(const PackTable& packs, unsigned char* out, std::size_t w, Vec value,
                            Mask taken) {
        const __m256i order =
            _mm256_set_m128i(PackOrder(packs, taken >> 16), PackOrder(packs, taken & 0xFFFF));
        const __m256i packed = _mm256_shuffle_epi8(value, order);
        w = StorePacked(out, w, _mm256_castsi256_si128(packed), taken & 0xFFFF);
        return StorePacked(out, w, _mm256_extracti128_si256(packed, 1), taken >> 16);
    }
};

}  // namespace

Cp1251Prefix Avx2(const unsigned char* s, std::size_t n, unsigned char* out, std::size_t room) {
    return PairSteps<Avx2Lanes>(s, n, out, room);
}

}  // namespace zorvane::runs

ZORVANE_TARGET_END
#endif
