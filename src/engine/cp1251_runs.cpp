#include "cp1251_runs.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "encoding.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ZORVANE_X86_STEPS 1
#endif

namespace zorvane {

namespace {

// One character at a time: the way for any processor, and the model of the
// vector steps below.
Cp1251Prefix Scalar(const unsigned char* s, std::size_t n, unsigned char* out, std::size_t room) {
    std::size_t i = 0, w = 0;
    while (i < n && room - w >= 64) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            out[w++] = b;
            ++i;
            continue;
        }
        if (b >= 0xC2 && b <= 0xDF && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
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

// The vector steps' bookkeeping, which is the same at every width: masks
// with a bit per byte of a block.

// The first n bits, n up to the mask's width or more.
template <class Mask>
constexpr Mask Below(std::size_t n) {
    return n >= std::numeric_limits<Mask>::digits ? static_cast<Mask>(~Mask{0})
                                                  : static_cast<Mask>((Mask{1} << n) - 1);
}

// What a block takes, from where the characters a step knows begin: ascii
// (one byte each) and two (two bytes each, the second one next), both within
// the text.  carry is 1 when the block's first byte ends the last block's
// character.  The run stops at the first byte that is neither such a
// character nor the second byte of one.
template <class Mask>
struct BlockTake {
    Mask taken;  // the first bytes of the characters taken
    Mask stop;   // where the run stops; 0 when it goes on
    Mask carry;  // for the next block
};

template <class Mask>
BlockTake<Mask> TakeBlock(Mask valid, Mask ascii, Mask two, Mask carry) {
    const auto starts = static_cast<Mask>(ascii | two);
    const auto stop = static_cast<Mask>(valid & ~(starts | (two << 1) | carry));
    const auto taken = static_cast<Mask>(
        stop == 0 ? starts
                  : starts & Below<Mask>(static_cast<std::size_t>(std::countr_zero(stop))));
    return {taken, stop, static_cast<Mask>(two >> (std::numeric_limits<Mask>::digits - 1))};
}

// The width bytes of a block and the one after it, which a character at its
// last byte needs: near the text's end (left bytes) a zero-padded copy, so
// that nothing past the text is read.
template <std::size_t Width>
class BlockBytes {
public:
    const unsigned char* At(const unsigned char* s, std::size_t left) {
        if (left > Width) return s;
        std::memset(copy_, 0, sizeof(copy_));
        return static_cast<unsigned char*>(std::memcpy(copy_, s, left));
    }

private:
    unsigned char copy_[Width + 1];
};

#if defined(ZORVANE_X86_STEPS)

#define ZORVANE_TARGET_SSSE3 __attribute__((target("ssse3,popcnt")))

// Where each 8-bit mask's set bits are: the shuffle that packs those bytes.
struct PackTable {
    alignas(16) std::array<std::array<unsigned char, 8>, 256> order;
};

const PackTable& Packs() {
    static const PackTable table = [] {
        PackTable t{};
        for (unsigned mask = 0; mask < 256; ++mask) {
            unsigned k = 0;
            for (unsigned bit = 0; bit < 8; ++bit) {
                if ((mask >> bit & 1) != 0) t.order[mask][k++] = static_cast<unsigned char>(bit);
            }
            while (k < 8) t.order[mask][k++] = 0x80;  // a zero byte
        }
        return t;
    }();
    return table;
}

ZORVANE_TARGET_SSSE3 inline __m128i Is(__m128i v, int c) {
    return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(c)));
}

// first <= v < first + count, as a signed comparison after a shift by 0x80.
ZORVANE_TARGET_SSSE3 inline __m128i In(__m128i v, int first, int count) {
    const __m128i shifted = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - first)));
    return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(-128 + count)));
}

ZORVANE_TARGET_SSSE3 inline __m128i Add(__m128i v, int k) {
    return _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(k)));
}

ZORVANE_TARGET_SSSE3 inline std::uint64_t Word(const std::array<unsigned char, 8>& bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data(), sizeof(word));
    return word;
}

// The shuffle that packs the bytes of sixteen whose bits are set in taken,
// each half by its own mask; the second half's order reads bytes 8 to 15
// (its 0x80s stay zeros).
ZORVANE_TARGET_SSSE3 inline __m128i PackOrder(const PackTable& packs, std::uint32_t taken) {
    return _mm_add_epi8(_mm_set_epi64x(static_cast<long long>(Word(packs.order[taken >> 8 & 0xFF])),
                                       static_cast<long long>(Word(packs.order[taken & 0xFF]))),
                        _mm_set_epi64x(0x0808080808080808, 0));
}

// Sixteen bytes packed by PackOrder(taken) to out + w, the second half after
// the first; returns the new w.
ZORVANE_TARGET_SSSE3 inline std::size_t StorePacked(unsigned char* out, std::size_t w,
                                                    __m128i packed, std::uint32_t taken) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + w), packed);
    w += static_cast<std::size_t>(_mm_popcnt_u32(taken & 0xFF));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + w), _mm_srli_si128(packed, 8));
    return w + static_cast<std::size_t>(_mm_popcnt_u32(taken >> 8 & 0xFF));
}

// The second bytes after C2 whose characters (U+0080..U+00BF) Windows-1251
// has, « » and the no-break space among them; each is its own byte there.
// Entry k holds, for the second bytes with low four bits k, bit h - 8 for
// high four bits h.
struct C2Table {
    alignas(16) std::array<unsigned char, 16> byLow;
};

const C2Table& C2Signs() {
    static const C2Table table = [] {
        C2Table t{};
        for (unsigned x = 0x80; x < 0xC0; ++x) {
            if (UnicodeToCp1251(x) == static_cast<int>(x))
                t.byLow[x & 0x0F] |= static_cast<unsigned char>(1u << ((x >> 4) - 8));
        }
        return t;
    }();
    return table;
}

// Sixteen bytes at a time: ASCII, the Russian letters (А..я, Ё, ё), whose
// Windows-1251 bytes follow from their UTF-8 by adding a constant, and the
// signs after C2 that the code page has, which keep their second byte.
// Anything else stops the run.  As in the wide step below, the blocks do not
// wait on each other's results: a character cut by a block's end is taken in
// the block where it starts, and the next block only knows to skip its first
// byte.
ZORVANE_TARGET_SSSE3 Cp1251Prefix Ssse3(const unsigned char* s, std::size_t n, unsigned char* out,
                                        std::size_t room) {
    const PackTable& packs = Packs();
    const __m128i c2ByLow =
        _mm_load_si128(reinterpret_cast<const __m128i*>(C2Signs().byLow.data()));
    // 1 << (h - 8) for the high four bits h of a second byte, 8..B.
    const __m128i c2ByHigh = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 0, 0, 0, 0);
    const __m128i low4 = _mm_set1_epi8(0x0F);
    BlockBytes<16> bytes;
    std::size_t i = 0, w = 0;
    std::uint16_t carry = 0;
    while (i < n && room - w >= 64) {
        const std::size_t left = n - i;
        const auto valid = Below<std::uint16_t>(left);
        const auto nextValid = Below<std::uint16_t>(left - 1);
        const unsigned char* const block = bytes.At(s + i, left);
        const __m128i lead = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 1));
        const __m128i ascii = _mm_cmpgt_epi8(lead, _mm_set1_epi8(-1));
        const __m128i d0 = Is(lead, 0xD0);
        const __m128i d1 = Is(lead, 0xD1);
        const __m128i a = _mm_and_si128(d0, In(next, 0x90, 0x30));  // А..п: D0 90..BF
        const __m128i b = _mm_and_si128(d1, In(next, 0x80, 0x10));  // р..я: D1 80..8F
        const __m128i yo = _mm_and_si128(d0, Is(next, 0x81));       // Ё
        const __m128i yo2 = _mm_and_si128(d1, Is(next, 0x91));      // ё
        const __m128i high4 = _mm_and_si128(_mm_srli_epi16(next, 4), low4);
        const __m128i inSet = _mm_and_si128(_mm_shuffle_epi8(c2ByLow, _mm_and_si128(next, low4)),
                                            _mm_shuffle_epi8(c2ByHigh, high4));
        const __m128i c2 =
            _mm_andnot_si128(_mm_cmpeq_epi8(inSet, _mm_setzero_si128()), Is(lead, 0xC2));
        __m128i value = _mm_and_si128(ascii, lead);
        value = _mm_or_si128(value, _mm_and_si128(a, Add(next, 0xC0 - 0x90)));
        value = _mm_or_si128(value, _mm_and_si128(b, Add(next, 0xF0 - 0x80)));
        value = _mm_or_si128(value, _mm_and_si128(yo, _mm_set1_epi8(static_cast<char>(0xA8))));
        value = _mm_or_si128(value, _mm_and_si128(yo2, _mm_set1_epi8(static_cast<char>(0xB8))));
        value = _mm_or_si128(value, _mm_and_si128(c2, next));
        const __m128i pairs =
            _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(_mm_or_si128(yo, yo2), c2));
        const auto two = static_cast<std::uint16_t>(_mm_movemask_epi8(pairs) & nextValid);
        const auto take = TakeBlock<std::uint16_t>(
            valid, static_cast<std::uint16_t>(_mm_movemask_epi8(ascii) & valid), two, carry);
        w = StorePacked(out, w, _mm_shuffle_epi8(value, PackOrder(packs, take.taken)), take.taken);
        if (take.stop != 0)
            return {i + static_cast<std::size_t>(std::countr_zero(take.stop)), w, true};
        carry = take.carry;
        i += 16;
    }
    return {i < n ? i + carry : n, w, false};
}

#define ZORVANE_TARGET_AVX2 __attribute__((target("avx2,popcnt")))

ZORVANE_TARGET_AVX2 inline __m256i Is(__m256i v, int c) {
    return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(c)));
}

ZORVANE_TARGET_AVX2 inline __m256i In(__m256i v, int first, int count) {
    const __m256i shifted = _mm256_add_epi8(v, _mm256_set1_epi8(static_cast<char>(0x80 - first)));
    return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(-128 + count)), shifted);
}

ZORVANE_TARGET_AVX2 inline __m256i Add(__m256i v, int k) {
    return _mm256_add_epi8(v, _mm256_set1_epi8(static_cast<char>(k)));
}

// The SSSE3 step's characters, 32 bytes at a time, for the many processors
// that have AVX2 and not AVX-512.  The shuffles work within each 16-byte
// half, so the look-ups are in both halves and each quarter packs on its own.
ZORVANE_TARGET_AVX2 Cp1251Prefix Avx2(const unsigned char* s, std::size_t n, unsigned char* out,
                                      std::size_t room) {
    const PackTable& packs = Packs();
    const __m256i c2ByLow = _mm256_broadcastsi128_si256(
        _mm_load_si128(reinterpret_cast<const __m128i*>(C2Signs().byLow.data())));
    const __m256i c2ByHigh = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 0, 0, 0, 0, 0, 0,
                                              0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 0, 0, 0, 0);
    const __m256i low4 = _mm256_set1_epi8(0x0F);
    BlockBytes<32> bytes;
    std::size_t i = 0, w = 0;
    std::uint32_t carry = 0;
    while (i < n && room - w >= 64) {
        const std::size_t left = n - i;
        const auto valid = Below<std::uint32_t>(left);
        const auto nextValid = Below<std::uint32_t>(left - 1);
        const unsigned char* const block = bytes.At(s + i, left);
        const __m256i lead = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 1));
        const __m256i ascii = _mm256_cmpgt_epi8(lead, _mm256_set1_epi8(-1));
        const __m256i d0 = Is(lead, 0xD0);
        const __m256i d1 = Is(lead, 0xD1);
        const __m256i a = _mm256_and_si256(d0, In(next, 0x90, 0x30));
        const __m256i b = _mm256_and_si256(d1, In(next, 0x80, 0x10));
        const __m256i yo = _mm256_and_si256(d0, Is(next, 0x81));
        const __m256i yo2 = _mm256_and_si256(d1, Is(next, 0x91));
        const __m256i high4 = _mm256_and_si256(_mm256_srli_epi16(next, 4), low4);
        const __m256i inSet =
            _mm256_and_si256(_mm256_shuffle_epi8(c2ByLow, _mm256_and_si256(next, low4)),
                             _mm256_shuffle_epi8(c2ByHigh, high4));
        const __m256i c2 =
            _mm256_andnot_si256(_mm256_cmpeq_epi8(inSet, _mm256_setzero_si256()), Is(lead, 0xC2));
        __m256i value = _mm256_and_si256(ascii, lead);
        value = _mm256_or_si256(value, _mm256_and_si256(a, Add(next, 0xC0 - 0x90)));
        value = _mm256_or_si256(value, _mm256_and_si256(b, Add(next, 0xF0 - 0x80)));
        value =
            _mm256_or_si256(value, _mm256_and_si256(yo, _mm256_set1_epi8(static_cast<char>(0xA8))));
        value = _mm256_or_si256(value,
                                _mm256_and_si256(yo2, _mm256_set1_epi8(static_cast<char>(0xB8))));
        value = _mm256_or_si256(value, _mm256_and_si256(c2, next));
        const __m256i pairs =
            _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(_mm256_or_si256(yo, yo2), c2));
        const auto two = static_cast<std::uint32_t>(_mm256_movemask_epi8(pairs)) & nextValid;
        const auto take = TakeBlock<std::uint32_t>(
            valid, static_cast<std::uint32_t>(_mm256_movemask_epi8(ascii)) & valid, two, carry);
        // Each half packs as the SSSE3 step packs its sixteen bytes.
        const __m256i order = _mm256_set_m128i(PackOrder(packs, take.taken >> 16),
                                               PackOrder(packs, take.taken & 0xFFFF));
        const __m256i packed = _mm256_shuffle_epi8(value, order);
        w = StorePacked(out, w, _mm256_castsi256_si128(packed), take.taken & 0xFFFF);
        w = StorePacked(out, w, _mm256_extracti128_si256(packed, 1), take.taken >> 16);
        if (take.stop != 0)
            return {i + static_cast<std::size_t>(std::countr_zero(take.stop)), w, true};
        carry = take.carry;
        i += 32;
    }
    return {i < n ? i + carry : n, w, false};
}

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

#define ZORVANE_TARGET_WIDE \
    __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")))

ZORVANE_TARGET_WIDE inline __mmask64 Is(__m512i v, int c) {
    return _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(static_cast<char>(c)));
}

// 64 bytes at a time: every two-byte character the code page has, by one
// look-up per lead byte that has any.
ZORVANE_TARGET_WIDE Cp1251Prefix Wide(const unsigned char* s, std::size_t n, unsigned char* out,
                                      std::size_t room) {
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

#endif  // ZORVANE_X86_STEPS

using Step = Cp1251Prefix (*)(const unsigned char*, std::size_t, unsigned char*, std::size_t);

// The widest step this processor has, unless ZORVANE_SIMD names a narrower
// one ("avx2", "ssse3", "none"), for tests and for comparing them.
Step ChooseStep() {
    const char* const want = std::getenv("ZORVANE_SIMD");
    const std::string_view name = want != nullptr ? want : "";
    if (name == "none") return Scalar;
#if defined(ZORVANE_X86_STEPS)
    __builtin_cpu_init();
    if (name.empty() && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
        __builtin_cpu_supports("bmi2"))
        return Wide;
    if ((name.empty() || name == "avx2") && __builtin_cpu_supports("avx2") &&
        __builtin_cpu_supports("popcnt"))
        return Avx2;
    if (__builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt")) return Ssse3;
#endif
    return Scalar;
}

}  // namespace

Cp1251Prefix Utf8ToCp1251Prefix(const unsigned char* s, std::size_t n, unsigned char* out,
                                std::size_t room) {
    static const Step step = ChooseStep();
    return step(s, n, out, room);
}

}  // namespace zorvane
