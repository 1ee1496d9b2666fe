// SPDX-License-Identifier: MIT
#include "encoding.h"

#include <array>
#include <cstdint>

namespace zorvane {

namespace {

// Bytes 0x80 to 0xFF.  The engine keeps its own copy of the code page: it
// builds its conversion tables from it and stays free of any library.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // F8
};

// Every character of the code page is below U+2200: one direct table.
constexpr char32_t kReverseEnd = 0x2200;
// The table is built on the first call and kept for the life of the program; C++ runs that
// initialisation once even when threads race to it. A slot holds 0 to 255 or -1, which is why the
// element is wider than a byte.
const std::array<std::int16_t, kReverseEnd>& Reverse() {
    static const auto table = [] {
        std::array<std::int16_t, kReverseEnd> t{};
        // Value initialisation leaves zeros, and 0 is the valid byte for U+0000, so the slots
        // without a character must be set to -1 before the two loops.
        t.fill(-1);
        for (int b = 0; b < 0x80; ++b) t[b] = static_cast<std::int16_t>(b);
        // The largest entry is 0x2122, below kReverseEnd, so the index stays inside the table.
        // Entry 0x40 is U+0410, so slot 0x0410 gets 0xC0.
        for (int i = 0; i < 128; ++i) t[kHighHalf[i]] = static_cast<std::int16_t>(0x80 + i);
        return t;
    }();
    return table;
}

}  // namespace

char32_t Cp1251ToUnicode(unsigned char byte) { return byte < 0x80 ? byte : kHighHalf[byte - 0x80]; }

// The bound is tested before the index is used: U+2713 is past the table and gives -1 without
// reading it.
int UnicodeToCp1251(char32_t cp) { return cp < kReverseEnd ? Reverse()[cp] : -1; }

// Empty text also gives length 0, so a caller that advances by the length must test for 0 first or
// it would never move on.
Utf8Char DecodeUtf8(std::string_view text) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // The bound comes before the read, so a sequence cut by the end of text fails here instead of
    // reading past it.
    const auto cont = [&](std::size_t i) { return i < text.size() && (at(i) & 0xC0) == 0x80; };
    if (text.empty()) return {0, 0};
    const unsigned char b = at(0);
    if (b < 0x80) return {b, 1};
    // Lead bytes 0xC0 and 0xC1 could only spell values below 0x80, so leaving them out rules out
    // overlong pairs without a later check. D0 96 gives (0x10 << 6) | 0x16, which is U+0416.
    if (b >= 0xC2 && b <= 0xDF) {
        if (!cont(1)) return {0, 0};
        return {static_cast<char32_t>(((b & 0x1F) << 6) | (at(1) & 0x3F)), 2};
    }
    if (b >= 0xE0 && b <= 0xEF) {
        if (!cont(1) || !cont(2)) return {0, 0};
        const char32_t cp = ((b & 0x0F) << 12) | ((at(1) & 0x3F) << 6) | (at(2) & 0x3F);
        // The lead byte alone cannot exclude these: E0 80 80 would be an overlong U+0000, and ED
        // A0 80 the surrogate U+D800.
        if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
        return {cp, 3};
    }
    if (b >= 0xF0 && b <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) return {0, 0};
        const char32_t cp =
            ((b & 0x07) << 18) | ((at(1) & 0x3F) << 12) | ((at(2) & 0x3F) << 6) | (at(3) & 0x3F);
        // F4 is a valid lead byte only up to U+10FFFF: F4 90 80 80 comes to 0x110000 and is
        // refused.
        if (cp < 0x10000 || cp > 0x10FFFF) return {0, 0};
        return {cp, 4};
    }
    return {0, 0};
}

// The value only selects the length; surrogates are not filtered, so cp should be a real
// character. U+20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string Cp1251ToUtf8(std::string_view bytes) {
    std::string out;
    // Two bytes per input byte is an estimate, not a limit: byte 0x88 is U+20AC and takes three,
    // in which case the string grows.
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) AppendUtf8(out, Cp1251ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::size_t AppendUtf8AsCp1251(std::string_view utf8, std::string& out) {
    std::size_t i = 0;
    while (i < utf8.size()) {
        // Mostly ASCII (references, markup): passed on a run at a time.
        std::size_t ascii = i;
        while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80) ++ascii;
        if (ascii > i) {
            out.append(utf8, i, ascii - i);
            i = ascii;
            continue;
        }
        const Utf8Char c = DecodeUtf8(utf8.substr(i));
        if (c.length == 0) {
            // With four or more bytes left no character can be cut short, so the byte is invalid
            // and is copied. With fewer, i stays put and the return value tells the caller where
            // the rest begins: a final D0 is left for the next piece.
            if (utf8.size() - i < 4) break;  // perhaps cut off by the piece's end
            out += utf8[i++];
            continue;
        }
        const int byte = UnicodeToCp1251(c.cp);
        if (byte >= 0) {
            out += static_cast<char>(byte);
        } else {
            // The ';' keeps a digit that follows in the text from being read as part of the
            // number.
            out += "&#" + std::to_string(static_cast<unsigned long>(c.cp)) + ";";
        }
        i += c.length;
    }
    return i;
}

std::string Utf8AsCp1251(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    const std::size_t taken = AppendUtf8AsCp1251(utf8, out);
    // At most three bytes remain here. No next piece can complete them, so they are appended
    // unchanged rather than lost.
    out.append(utf8.substr(taken));
    return out;
}

}  // namespace zorvane
