// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

}  // namespace zorvane
