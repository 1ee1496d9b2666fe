// SPDX-License-Identifier: MIT
#include "cli/utf8.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "cli/failure.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__x86_64__) && defined(__linux__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ZORVANE_WIDE_UTF8 1
#endif

namespace zorvane::cli {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// How many bytes a character takes, and the range of its first continuation
// byte, by its first byte; 0 for a byte no character begins with.
struct Lead {
    std::size_t length;
    unsigned char low, high;
};

Lead LeadOf(unsigned char b) {
    if (b < 0x80) return {1, 0, 0};
    if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
    if (b == 0xE0) return {3, 0xA0, 0xBF};  // overlong below U+0800
    if (b == 0xED) return {3, 0x80, 0x9F};  // surrogates
    if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
    if (b == 0xF0) return {4, 0x90, 0xBF};  // overlong below U+10000
    if (b == 0xF4) return {4, 0x80, 0x8F};  // above U+10FFFF
    if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
    return {0, 0, 0};
}

// How many of the 16 bytes at block, from the first, are ASCII or valid
// two-byte sequences, the bulk of most text and all of Cyrillic.  The run
// ends before the first byte that begins anything else: a longer sequence, a
// byte that is not UTF-8, a sequence that the 16 bytes cut.
std::size_t ShortUtf8Run(const unsigned char* block) {
    std::uint32_t high, cont, lead2;
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
    // As signed bytes, 0x80..0xBF are -128..-65 and 0xC2..0xDF are -62..-33.
    high = static_cast<std::uint32_t>(_mm_movemask_epi8(v));
    cont = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(-64))));
    lead2 = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_and_si128(
        _mm_cmpgt_epi8(v, _mm_set1_epi8(-63)), _mm_cmplt_epi8(v, _mm_set1_epi8(-32)))));
#else
    high = cont = lead2 = 0;
    for (std::uint32_t i = 0; i < 16; ++i) {
        const unsigned char b = block[i];
        high |= std::uint32_t{b >= 0x80} << i;
        cont |= std::uint32_t{b >= 0x80 && b <= 0xBF} << i;
        lead2 |= std::uint32_t{b >= 0xC2 && b <= 0xDF} << i;
    }
#endif
    // A continuation byte that does not follow a lead byte is one on its own;
    // a lead byte without one after it begins a bad sequence, and so does one
    // that the last byte is.
    const std::uint32_t unmatched = (cont ^ (lead2 << 1)) & 0xFFFF;
    const std::uint32_t bad = (high & ~cont & ~lead2) | (unmatched & cont) |
                              ((unmatched & ~cont) >> 1) | (lead2 & 0x8000);
    return static_cast<std::size_t>(std::countr_zero(bad | 0x10000));
}

#if defined(ZORVANE_WIDE_UTF8)

// A table for a 16-byte look-up in each half of 32 bytes: the look-ups stay
// in their half.
__attribute__((target("avx2"))) inline __m256i Table(std::array<char, 16> t) {
    return _mm256_setr_epi8(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10],
                            t[11], t[12], t[13], t[14], t[15], t[0], t[1], t[2], t[3], t[4], t[5],
                            t[6], t[7], t[8], t[9], t[10], t[11], t[12], t[13], t[14], t[15]);
}

__attribute__((target("avx2"))) inline std::uint32_t Mask(__m256i m) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(m));
}

// The runs of 32 bytes at the start of a block that hold no invalid UTF-8,
// and the line breaks in them.
struct WideRuns {
    std::size_t size;
    long long breaks;
};

// Keiser and Lemire's check by table look-ups.  Each byte is judged with the
// one before it by three tables, indexed by the high and low half of the byte
// before and the high half of the byte itself; their bitwise AND is not zero
// just where the two bytes cannot follow each other, every bit one kind of
// fault.  Only the third or fourth byte of a character may be a continuation
// byte after a continuation byte, and it must be: the bytes two and three
// back say where.  A character the runs' end cuts is not judged.
__attribute__((target("avx2,popcnt"))) WideRuns CheckRunsAvx2(const unsigned char* s,
                                                              std::size_t size, bool afterCr) {
    constexpr char kTooShort = 1 << 0;    // a lead byte not followed by a continuation byte
    constexpr char kTooLong = 1 << 1;     // ASCII followed by a continuation byte
    constexpr char kOverlong3 = 1 << 2;   // E0 80..9F
    constexpr char kTooLarge = 1 << 3;    // F4 90..BF, F5..FF 90..BF
    constexpr char kSurrogate = 1 << 4;   // ED A0..BF
    constexpr char kOverlong2 = 1 << 5;   // C0 or C1 and a continuation byte
    constexpr char kTooLarge80 = 1 << 6;  // F5..FF 80..8F
    constexpr char kOverlong4 = 1 << 6;   // F0 80..8F
    constexpr char kTwoConts = static_cast<char>(1 << 7);
    constexpr char kCarry = kTooShort | kTooLong | kTwoConts;
    const __m256i byHigh1 = Table(
        {kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTwoConts,
         kTwoConts, kTwoConts, kTwoConts, kTooShort | kOverlong2, kTooShort,
         kTooShort | kOverlong3 | kSurrogate, kTooShort | kTooLarge | kTooLarge80 | kOverlong4});
    constexpr char kAbove4 = kCarry | kTooLarge | kTooLarge80;
    const __m256i byLow1 =
        Table({kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry,
               kCarry | kTooLarge, kAbove4, kAbove4, kAbove4, kAbove4, kAbove4, kAbove4, kAbove4,
               kAbove4, kAbove4 | kSurrogate, kAbove4, kAbove4});
    constexpr char kCont = kTooLong | kOverlong2 | kTwoConts;
    const __m256i byHigh2 =
        Table({kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
               kTooShort, kCont | kOverlong3 | kTooLarge80 | kOverlong4,
               kCont | kOverlong3 | kTooLarge, kCont | kSurrogate | kTooLarge,
               kCont | kSurrogate | kTooLarge, kTooShort, kTooShort, kTooShort, kTooShort});
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i high = _mm256_set1_epi8(static_cast<char>(0x80));

    __m256i previous = _mm256_setzero_si256();  // the block begins a character
    std::uint32_t carry = afterCr ? 1 : 0;
    long long breaks = 0;
    std::size_t i = 0;
    for (; size - i >= 32; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        // The 32 bytes each one, two and three bytes back.
        const __m256i across = _mm256_permute2x128_si256(previous, v, 0x21);
        const __m256i back1 = _mm256_alignr_epi8(v, across, 15);
        const __m256i back2 = _mm256_alignr_epi8(v, across, 14);
        const __m256i back3 = _mm256_alignr_epi8(v, across, 13);
        const __m256i pairs = _mm256_and_si256(
            _mm256_and_si256(
                _mm256_shuffle_epi8(byHigh1, _mm256_and_si256(_mm256_srli_epi16(back1, 4), nibble)),
                _mm256_shuffle_epi8(byLow1, _mm256_and_si256(back1, nibble))),
            _mm256_shuffle_epi8(byHigh2, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble)));
        // 0x80 where a three-byte lead is two back or a four-byte lead three back.
        const __m256i third = _mm256_and_si256(
            _mm256_or_si256(_mm256_subs_epu8(back2, _mm256_set1_epi8(0xE0 - 0x80)),
                            _mm256_subs_epu8(back3, _mm256_set1_epi8(0xF0 - 0x80))),
            high);
        const __m256i error = _mm256_xor_si256(pairs, third);
        if (!_mm256_testz_si256(error, error)) break;
        // CR LF is one break, as Count has it.
        const std::uint32_t cr = Mask(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')));
        const std::uint32_t lf = Mask(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n')));
        breaks += std::popcount(cr) + std::popcount(lf & ~((cr << 1) | carry));
        carry = cr >> 31;
        previous = v;
    }
    return {i, breaks};
}

#endif

}  // namespace

Utf8Validator::Utf8Validator(Simd simd) : path_(Simd::None) {
#if defined(ZORVANE_WIDE_UTF8)
    if (simd >= Simd::Avx2) path_ = Simd::Avx2;
#else
    (void)simd;
#endif
}

void Utf8Validator::Fail(const char* text, std::size_t at, const std::string& what) {
    Count(text, at);
    throw InputError(line_, column_ + 1, what);
}

void Utf8Validator::Count(const char* text, std::size_t size) {
    // CR LF is one break; the LF only closes what the CR opened.  A column is
    // a character: every byte but a continuation byte.
    long long line = line_, column = column_;
    bool afterCr = afterCr_;
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; size - i >= 16; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const auto mask = [](__m128i m) {
            return static_cast<std::uint32_t>(_mm_movemask_epi8(m));
        };
        const std::uint32_t cr = mask(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
        const std::uint32_t lf = mask(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
        const __m128i cont = _mm_cmplt_epi8(v, _mm_set1_epi8(-64));
        const std::uint32_t ends = cr | lf;
        if (ends == 0) {
            // The continuation bytes summed as ones, eight bytes to a sum:
            // no population count, which x86-64 does not always have.
            const __m128i sums =
                _mm_sad_epu8(_mm_and_si128(cont, _mm_set1_epi8(1)), _mm_setzero_si128());
            column += 16 - _mm_cvtsi128_si32(sums) - _mm_extract_epi16(sums, 4);
        } else {
            for (std::uint32_t b = cr | (lf & ~((cr << 1) | std::uint32_t{afterCr})); b != 0;
                 b &= b - 1)
                ++line;
            // The characters after the last break.
            const int last = 31 - std::countl_zero(ends);
            column = 0;
            for (std::uint32_t c = ~mask(cont) & 0xFFFF & (0xFFFFu << (last + 1)); c != 0;
                 c &= c - 1)
                ++column;
        }
        afterCr = (cr >> 15) != 0;
    }
#endif
    for (; i < size; ++i) {
        const char c = text[i];
        if (c == '\n' && afterCr) {
            afterCr = false;
        } else if (c == '\r' || c == '\n') {
            ++line;
            column = 0;
            afterCr = c == '\r';
        } else {
            afterCr = false;
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++column;
        }
    }
    line_ = line;
    column_ = column;
    afterCr_ = afterCr;
}

void Utf8Validator::Check(std::string_view bytes, std::string& out) {
    // The block is checked where it lands, after what is left of the last.
    const std::size_t start = out.size();
    out += pending_;
    out += bytes;
    out.resize(start + CheckInPlace(out.data() + start, out.size() - start));
}

std::size_t Utf8Validator::CheckInPlace(char* text, std::size_t n) {
    pending_.clear();  // the caller has put it in front
    if (atStart_ && n > 0) {
        const std::string_view block(text, n);
        if (block.starts_with(kByteOrderMark)) {
            // A mark says what the text is, it is no text.
            n -= kByteOrderMark.size();
            std::memmove(text, text + kByteOrderMark.size(), n);
            atStart_ = false;
        } else if (kByteOrderMark.starts_with(block)) {
            pending_ = block;  // a mark, perhaps, that the next block completes
            return 0;
        } else {
            atStart_ = false;
        }
    }

    const std::size_t wide = CheckWide(text, n);
    const std::size_t whole = wide + Scan(text + wide, n - wide);
    // A character still incomplete goes out with the block that completes it.
    pending_.assign(text + whole, n - whole);
    return whole;
}

std::size_t Utf8Validator::CheckWide(const char* text, std::size_t size) {
#if defined(ZORVANE_WIDE_UTF8)
    if (size < 32 || path_ != Simd::Avx2) return 0;
    const auto* const s = reinterpret_cast<const unsigned char*>(text);
    const WideRuns runs = CheckRunsAvx2(s, size, afterCr_);
    // The runs may end inside a character, or before a fault: Scan takes
    // the text from that character's lead byte on.
    std::size_t end = runs.size;
    for (std::size_t back = 1; back <= 3 && back <= runs.size; ++back) {
        const unsigned char b = s[runs.size - back];
        if (b < 0x80) break;
        if (b >= 0xC0) {
            const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            if (length > back) end = runs.size - back;
            break;
        }
    }
    // Only the characters after the last break make the column.
    const void* const lf = memrchr(text, '\n', end);
    const std::size_t afterLf = lf ? static_cast<const char*>(lf) - text + 1 : 0;
    const void* const cr = memrchr(text + afterLf, '\r', end - afterLf);
    const std::size_t lineStart = cr ? static_cast<const char*>(cr) - text + 1 : afterLf;
    if (lineStart == 0) {
        Count(text, end);  // no break: the line goes on
        return end;
    }
    line_ += runs.breaks;
    column_ = 0;
    afterCr_ = text[lineStart - 1] == '\r';
    Count(text + lineStart, end - lineStart);
    return end;
#else
    (void)text;
    (void)size;
    return 0;
#endif
}

std::size_t Utf8Validator::Scan(const char* text, std::size_t n) {
    const auto* const s = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < n) {
        // Most text is ASCII and two-byte characters: sixteen bytes at once.
        if (n - i >= 16) {
            const std::size_t run = ShortUtf8Run(s + i);
            i += run;
            if (run != 0) continue;
        }
        const Lead lead = LeadOf(s[i]);
        if (lead.length == 0) Fail(text, i, "invalid UTF-8");
        unsigned char low = lead.low, high = lead.high;
        for (std::size_t k = 1; k < lead.length; ++k) {
            if (i + k == n) {
                Count(text, i);
                return i;
            }
            if (s[i + k] < low || s[i + k] > high) Fail(text, i, "invalid UTF-8");
            low = 0x80;
            high = 0xBF;
        }
        i += lead.length;
    }
    Count(text, n);
    return n;
}

void Utf8Validator::Finish() {
    if (!pending_.empty()) Fail("", 0, "invalid UTF-8: the input ends inside a character");
}

}  // namespace zorvane::cli
