#include "cli/utf8.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "cli/failure.h"
#include "engine/encoding.h"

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

}  // namespace

void Utf8Validator::Fail(const char* text, std::size_t at, const std::string& what) {
    Count(text, at);
    throw Failure(kExitFailure, "line " + std::to_string(line_) + ", column " +
                                    std::to_string(column_ + 1) + ": " + what);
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
    pending_.clear();
    if (atStart_ && out.size() > start) {
        const std::string_view text = std::string_view(out).substr(start);
        if (text.starts_with(kByteOrderMark)) {
            out.erase(start, kByteOrderMark.size());  // a mark says what the text is, it is no text
            atStart_ = false;
        } else if (kByteOrderMark.starts_with(text)) {
            pending_ = text;  // a mark, perhaps, that the next block completes
            out.resize(start);
            return;
        } else {
            atStart_ = false;
        }
    }

    const char* const text = out.data() + start;
    const auto* const s = reinterpret_cast<const unsigned char*>(text);
    const std::size_t n = out.size() - start;
    std::size_t i = 0;
    while (i < n) {
        // Most text is ASCII and two-byte characters: sixteen bytes at once.
        if (n - i >= 16) {
            const std::size_t run = ClassifyShortUtf8(s + i, 16).size;
            i += run;
            if (run != 0) continue;
        }
        const Lead lead = LeadOf(s[i]);
        if (lead.length == 0) Fail(text, i, "invalid UTF-8");
        unsigned char low = lead.low, high = lead.high;
        for (std::size_t k = 1; k < lead.length; ++k) {
            if (i + k == n) {
                // A character still incomplete goes out with the block that completes it.
                pending_.assign(text + i, n - i);
                Count(text, i);
                out.resize(start + i);
                return;
            }
            if (s[i + k] < low || s[i + k] > high) Fail(text, i, "invalid UTF-8");
            low = 0x80;
            high = 0xBF;
        }
        i += lead.length;
    }
    Count(text, n);
}

void Utf8Validator::Finish() {
    if (!pending_.empty()) Fail("", 0, "invalid UTF-8: the input ends inside a character");
}

}  // namespace zorvane::cli
