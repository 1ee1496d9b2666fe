// The pair steps at 16 bytes, for processors without AVX2.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "cp1251_runs_steps.h"
#include "encoding.h"

#if defined(ZORVANE_X86_STEPS)
#include <immintrin.h>

ZORVANE_TARGET_BEGIN("ssse3,popcnt")
#include "cp1251_runs_generic.h"

namespace zorvane::runs {
namespace {

struct Ssse3Lanes {
    using Vec = __m128i;
    using Mask = std::uint16_t;
    static constexpr std::size_t kWidth = 16;
    static Vec Load(const unsigned char* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    static Vec Lanes(const unsigned char* table) { return Load(table); }
    static Vec Set(int c) { return _mm_set1_epi8(static_cast<char>(c)); }
    static Vec And(Vec a, Vec b) { return _mm_and_si128(a, b); }
    static Vec AndNot(Vec a, Vec b) { return _mm_andnot_si128(a, b); }
    static Vec Or(Vec a, Vec b) { return _mm_or_si128(a, b); }
    static Vec Add(Vec a, Vec b) { return _mm_add_epi8(a, b); }
    static Vec Eq(Vec a, Vec b) { return _mm_cmpeq_epi8(a, b); }
    static Vec Gt(Vec a, Vec b) { return _mm_cmpgt_epi8(a, b); }  // signed
    static Vec Shift4(Vec v) { return _mm_srli_epi16(v, 4); }
    static Vec Shuffle(Vec table, Vec index) { return _mm_shuffle_epi8(table, index); }
    static std::uint32_t Bits(Vec v) { return static_cast<std::uint32_t>(_mm_movemask_epi8(v)); }
    static std::size_t Pack(const PackTable& packs, unsigned char* out, std::size_t w, Vec value,
                            Mask taken) {
        return StorePacked(out, w, _mm_shuffle_epi8(value, PackOrder(packs, taken)), taken);
    }
};

}  // namespace

Cp1251Prefix Ssse3(const unsigned char* s, std::size_t n, unsigned char* out, std::size_t room) {
    return PairSteps<Ssse3Lanes>(s, n, out, room);
}

}  // namespace zorvane::runs

ZORVANE_TARGET_END
#endif
