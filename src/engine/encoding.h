// SPDX-License-Identifier: MIT
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zorvane {

// The two kinds of text the engine converts.  UTF-8 is the engine's own: the
// window holds Unicode.  Windows-1251 is the byte text of files and of the
// batch converter without --utf8; its output is Windows-1251 too.
enum class Encoding { Utf8, Windows1251 };

// The exact Windows-1251 code page.  0x98 has no character; it maps to U+0098
// and back, so every byte survives a round trip.
char32_t Cp1251ToUnicode(unsigned char byte);
// The byte for a code point, or -1 when the code page has none.
int UnicodeToCp1251(char32_t cp);

// One UTF-8 character at the start of text: its code point and length.  An
// invalid or cut-off sequence (overlong, surrogate, above U+10FFFF, a stray
// continuation byte) gives length 0.
struct Utf8Char {
    char32_t cp;
    std::size_t length;
};
Utf8Char DecodeUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t cp);

// Windows-1251 bytes as UTF-8.
std::string Cp1251ToUtf8(std::string_view bytes);

// UTF-8 as Windows-1251: a character the code page lacks as a numeric
// reference of its code point (&#10003;), bytes that are not UTF-8 as they
// are.  Appends to out and returns how much of utf8 it took: all of it but
// what may be a character cut by its end, which a stream passes on with the
// next piece.
std::size_t AppendUtf8AsCp1251(std::string_view utf8, std::string& out);
// The same for a whole text, whose last bytes go out as they are.
std::string Utf8AsCp1251(std::string_view utf8);

// The characters at the start of 16 bytes of UTF-8 that are ASCII or valid
// two-byte sequences, the bulk of most text and all of Cyrillic: bit i of
// starts for each that begins at byte i, size the bytes they take.  They end
// before the first byte that begins anything else (a longer sequence, a byte
// that is not UTF-8, a sequence that the 16 bytes cut).  Of block's 16 bytes
// the first size count.
struct ShortUtf8 {
    std::uint32_t starts;
    std::uint32_t size;
};

inline ShortUtf8 ClassifyShortUtf8(const unsigned char* block, std::uint32_t size) {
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
    const std::uint32_t all = (1u << size) - 1;
    // A continuation byte that does not follow a lead byte is one on its own;
    // a lead byte without one after it begins a bad sequence.
    const std::uint32_t unmatched = (cont ^ (lead2 << 1)) & all;
    const std::uint32_t bad = (high & ~cont & ~lead2 & all) | (unmatched & cont) |
                              ((unmatched & ~cont) >> 1) | (lead2 & ((1u << size) >> 1));
    const auto whole = static_cast<std::uint32_t>(std::countr_zero(bad | (1u << size)));
    return {~cont & ((1u << whole) - 1), whole};
}

}  // namespace zorvane
