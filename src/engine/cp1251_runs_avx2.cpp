// The pair steps at 32 bytes, for the many processors that have AVX2 and not
// AVX-512.  The shuffles work within each 16-byte half, so the look-ups are
// in both halves and each half packs as the SSSE3 step packs its sixteen.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "cp1251_runs_steps.h"
#include "encoding.h"

#if defined(ZORVANE_X86_STEPS)
#include <immintrin.h>

ZORVANE_TARGET_BEGIN("avx2,popcnt")
#include "cp1251_runs_generic.h"

namespace zorvane::runs {
namespace {

struct Avx2Lanes {
    using Vec = __m256i;
    using Mask = std::uint32_t;
    static constexpr std::size_t kWidth = 32;
    static Vec Load(const unsigned char* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static Vec Lanes(const unsigned char* table) {
        return _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(table)));
    }
    static Vec Set(int c) { return _mm256_set1_epi8(static_cast<char>(c)); }
    static Vec And(Vec a, Vec b) { return _mm256_and_si256(a, b); }
    static Vec AndNot(Vec a, Vec b) { return _mm256_andnot_si256(a, b); }
    static Vec Or(Vec a, Vec b) { return _mm256_or_si256(a, b); }
    static Vec Add(Vec a, Vec b) { return _mm256_add_epi8(a, b); }
    static Vec Eq(Vec a, Vec b) { return _mm256_cmpeq_epi8(a, b); }
    static Vec Gt(Vec a, Vec b) { return _mm256_cmpgt_epi8(a, b); }  // signed
    static Vec Shift4(Vec v) { return _mm256_srli_epi16(v, 4); }
    static Vec Shuffle(Vec table, Vec index) { return _mm256_shuffle_epi8(table, index); }
    static std::uint32_t Bits(Vec v) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(v)); }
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
