// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorvane {

// The 70 Windows-1251 bytes written as character references: the 64 letters
// C0..FF, then Ё (A8) and ё (B8), then the four HTML-special characters.
inline constexpr int kCharTableSize = 70;
inline constexpr int kFirstNamedEntry = 66;
extern const std::array<unsigned char, kCharTableSize> CharTable;

// The characters before which an open numeric reference needs a terminator.
inline constexpr bool IsDigitChar(unsigned char c) { return c >= '0' && c <= '9'; }

// Index of c in CharTable, or -1.  CharIndex(0xC6) == 6 (Ж).
int CharIndex(unsigned char c);

// n in upper-case base 16, no prefix, no leading zeros.  HexCode(1046) == "416".
std::string HexCode(unsigned n);

// Unicode code point of a letter entry (0..65).
int CodePoint(int entry);

// The reference without a terminator: "&#1046", "&#x416", or "&amp;" for a named entry.
std::string OpenForm(int entry, bool hex);
// The reference with its terminator: "&#1046;", "&#x416;"; named entries as OpenForm.
std::string TerminatedForm(int entry, bool hex);

// The open numeric reference of any code point.  NumericReference(0x1F600, false)
// == "&#128512", NumericReference(0xAB, true) == "&#xAB".
std::string NumericReference(char32_t cp, bool hex);

}  // namespace zorvane
