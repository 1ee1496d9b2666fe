// SPDX-License-Identifier: MIT
// The AVX-512 step (with VBMI and VBMI2): 64 bytes at a time, and every
// two-byte character the code page has, by one look-up per lead byte that
// has any.

#include "cp1251_runs_steps.h"

#if defined(ZORVANE_X86_STEPS)
ZORVANE_TARGET_BEGIN("avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")
#include "cp1251_runs_generic.h"

namespace zorvane::runs {

namespace {

// The Windows-1251 bytes of the two-byte characters after each lead byte
// that has any, by the low six bits of the second byte; 0 where the code
// page lacks the character.
struct LeadTables {
    alignas(64) std::array<unsigned char, 64> c2, d0, d1, d2;
};

const LeadTables& Leads() {
    static const LeadTables tables = [] {
        LeadTables t{};
        const auto fill = [](std::array<unsigned char, 64>& table, unsigned lead) {
            for (unsigned x = 0; x < 64; ++x) {
                const int byte = UnicodeToCp1251(((lead & 0x1F) << 6) | x);
                table[x] = byte < 0 ? 0 : static_cast<unsigned char>(byte);
            }
        };
        fill(t.c2, 0xC2);
        fill(t.d0, 0xD0);
        fill(t.d1, 0xD1);
        fill(t.d2, 0xD2);
        return t;
    }();
    return tables;
}

inline __mmask64 Is(__m512i v, int c) {
    return _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(static_cast<char>(c)));
}

}  // namespace

Cp1251Prefix Avx512(const unsigned char* s, std::size_t n, unsigned char* out, std::size_t room) {
    const LeadTables& leads = Leads();
    const __m512i c2 = _mm512_load_si512(leads.c2.data());
    const __m512i d0 = _mm512_load_si512(leads.d0.data());
    const __m512i d1 = _mm512_load_si512(leads.d1.data());
    const __m512i d2 = _mm512_load_si512(leads.d2.data());
    const __m512i top2 = _mm512_set1_epi8(static_cast<char>(0xC0));
    const __m512i contBits = _mm512_set1_epi8(static_cast<char>(0x80));
    std::size_t i = 0, w = 0;
    // 1 when the last block ended in a lead byte: its character, taken there,
    // ends in the first byte of this one.  The blocks do not wait on each
    // other's results, only on this.
    std::uint64_t carry = 0;
    while (i < n && room - w >= 64) {
        // Masked loads read nothing past the text.
        const __mmask64 valid = Below<std::uint64_t>(n - i);
        const __mmask64 nextValid = Below<std::uint64_t>(n - i - 1);
        const __m512i v = _mm512_maskz_loadu_epi8(valid, s + i);
        const __m512i next = _mm512_maskz_loadu_epi8(nextValid, s + i + 1);
        const __mmask64 ascii = valid & ~_mm512_movepi8_mask(v);
        const __mmask64 nextCont =
            nextValid & _mm512_cmpeq_epi8_mask(_mm512_and_si512(next, top2), contBits);
        // vpermb reads the low six bits of each index: the second byte's own.
        __m512i value = _mm512_maskz_permutexvar_epi8(Is(v, 0xD0), next, d0);
        value = _mm512_mask_permutexvar_epi8(value, Is(v, 0xD1), next, d1);
        value = _mm512_mask_permutexvar_epi8(value, Is(v, 0xC2), next, c2);
        value = _mm512_mask_permutexvar_epi8(value, Is(v, 0xD2), next, d2);
        const __mmask64 two = _mm512_test_epi8_mask(value, value) & nextCont;
        value = _mm512_mask_mov_epi8(value, ascii, v);
        const auto take = TakeBlock<std::uint64_t>(valid, ascii, two, carry);
        _mm512_storeu_si512(out + w, _mm512_maskz_compress_epi8(take.taken, value));
        w += static_cast<std::size_t>(_mm_popcnt_u64(take.taken));
        if (take.stop != 0) return {i + _tzcnt_u64(take.stop), w, true};
        carry = take.carry;
        i += 64;
    }
    return {i < n ? i + carry : n, w, false};
}

}  // namespace zorvane::runs

ZORVANE_TARGET_END
#endif
