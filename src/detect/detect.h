// SPDX-License-Identifier: MIT
#pragma once

// Which encoding a file's bytes are in, for every program that reads text:
// the window's open, the batch converter and the web page.  Standard library
// only.  Charset names the encodings; CodePage gives a single-byte one's
// characters; Detect judges a sample of a file's first bytes.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace zorvane::detect {

enum class Charset {
    Windows1251,
    Koi8R,
    Koi8U,
    Ibm866,
    Iso88595,
    MacCyrillic,
    Utf8,
    Utf16LE,
    Utf16BE,
};

// The single-byte code pages, in the order of Charset.
inline constexpr std::array kSingleByte = {Charset::Windows1251, Charset::Koi8R,
                                           Charset::Koi8U,       Charset::Ibm866,
                                           Charset::Iso88595,    Charset::MacCyrillic};

bool IsSingleByte(Charset charset);

// As users read it: "Windows-1251", "KOI8-R", "KOI8-U", "IBM866",
// "ISO-8859-5", "x-mac-cyrillic", "UTF-8", "UTF-16LE", "UTF-16BE".
std::string_view DisplayName(Charset charset);

// The name on the command line: "windows-1251", "koi8-r", ..., "utf-8",
// "utf-16le", "utf-16be".
std::string_view CommandName(Charset charset);

// A charset by any of its names, in any case ("cp1251", "KOI8-R", "utf8").
// "utf-16" alone is not one: its byte order comes from the text.
std::optional<Charset> ParseCharset(std::string_view name);

// A single-byte code page's character for each byte.  A byte the code page
// leaves undefined is the C1 control of the same value, so every byte
// round-trips.  Only for IsSingleByte charsets.
const std::array<char16_t, 256>& CodePage(Charset charset);

struct Detection {
    Charset charset = Charset::Windows1251;
    std::size_t markLength = 0;  // a byte-order mark to drop
    bool ascii = false;          // no byte above 0x7F: every candidate reads it alike
};

// Judges the first bytes of a text; complete says whether sample is all of
// it (else a character or a UTF-16 unit cut at the sample's end is no fault).
// A byte-order mark decides only when the rest agrees with it; valid UTF-8
// with a character above U+007F is UTF-8; else the code pages are weighed by
// a model of Russian letters (cyrillic_model.inc) and the case of words.
// Windows-1251 wins every tie, every text too short to tell and binary.
//   Detect("\xCF\xD0\xC8\xC2\xC5\xD2").charset == Charset::Windows1251  (ПРИВЕТ)
Detection Detect(std::string_view sample, bool complete = true);

// Judges a whole file as an open of it does: a byte-order mark, or UTF-16
// (a NUL), is looked for at its start; else the judging starts at its first
// byte above ASCII, since ASCII before it tells nothing, and goes on for at
// most kFileSample bytes.
inline constexpr std::size_t kFileSample = std::size_t{64} << 10;
Detection DetectFile(std::string_view bytes);

}  // namespace zorvane::detect
