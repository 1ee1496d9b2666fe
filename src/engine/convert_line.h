// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "encoding.h"
#include "options.h"

namespace zorvane {

// The most output bytes one input byte gives, in either encoding: "&#x2122;"
// for a Windows-1251 byte in ASCII-only mode.
inline constexpr std::size_t kMostOutputPerByte = 8;

// One input line (no line break) to its output line, in the same encoding.
// ConvertLine("Ж", {}) == "&#1046"; with SemiBox and HexBox, "&#x416;".
// A character that Windows-1251 lacks, and with MPAscii every character above
// U+007F, becomes a reference of its code point: "😀" gives "&#128512".
// Invalid UTF-8 bytes are copied as they are.
std::string ConvertLine(std::string_view line, const ConversionOptions& options,
                        Encoding encoding = Encoding::Utf8);

// The same conversion, appended to out; lets a batch caller reuse one buffer.
void AppendConvertedLine(std::string& out, std::string_view line, const ConversionOptions& options,
                         Encoding encoding = Encoding::Utf8);

// The longest list item opening and closing together, with room to spare.
inline constexpr std::size_t kMostWrapping = 64;
// What the conversion's fixed-size copies may write beyond its end.
inline constexpr std::size_t kWriteSlack = 16;

// The room WriteConvertedLine needs for a line of lineSize bytes: its longest
// result (the wrapping, every byte's longest form, a PHP terminator) and what
// its fixed-size copies write beyond it.
constexpr std::size_t ConvertedRoom(std::size_t lineSize) {
    return kMostWrapping + lineSize * kMostOutputPerByte + 1 + kWriteSlack;
}

// The same conversion written at out, which has ConvertedRoom(line.size())
// bytes of room; returns the end of the result.  For a caller with storage of
// its own that need not be cleared first.
char* WriteConvertedLine(char* out, std::string_view line, const ConversionOptions& options,
                         Encoding encoding = Encoding::Utf8);

// How the end of the output reads as the start of a numeric reference,
// which is all that the ';' ending a PHP line depends on: nothing, "&",
// "&#", "&#x", "&#" and decimal digits, "&#x" and hexadecimal ones.
enum class LookBack : std::uint8_t { kNone, kAmp, kHash, kHashX, kDecimal, kHex };

// The look-back after text, given the one before it.  Only text's end is
// read: the bytes after its last one that is no hex digit, '#' or 'x'.
LookBack LookBackAfter(LookBack before, std::string_view text);

// Whether the output ends in a numeric reference without its ';' ("&#1046",
// "&#x41F"), which a following digit would run into.
constexpr bool IsOpenReference(LookBack b) {
    return b == LookBack::kDecimal || b == LookBack::kHex;
}

// All that the rules read of a line's output so far, so that a line can be
// converted in pieces: each piece goes on from the state the one before left.
struct LineState {
    // The output ends in a reference the rules left open: a digit, ';' or (in
    // hexadecimal) a letter a to f next takes a ';' in front.
    bool open = false;
    // For the line's end: in PHP mode it gets a ';' where this reads as an
    // open reference, whoever wrote it.
    LookBack lookBack = LookBack::kNone;

    bool operator==(const LineState&) const = default;
};

struct LineTables;

// WriteConvertedLine for many lines under the same options: what a call
// would work out for each line (the rules' tables, the wrapping) is worked
// out once.
class LineConverter {
public:
    explicit LineConverter(const ConversionOptions& options, Encoding encoding = Encoding::Utf8);
    char* Write(char* out, std::string_view line) const;
    // What Write puts around every line's body: list item or echo, or nothing.
    std::string_view Prefix() const { return prefix_; }
    std::string_view Suffix() const { return suffix_; }

    // A line in pieces, cut anywhere between two characters: Begin, each
    // piece with the state the one before left (a new line starts from
    // LineState{}), then End, write together what Write writes for the whole
    // line.  Each needs the room Write needs for its bytes.
    char* Begin(char* out) const;
    char* Piece(char* out, std::string_view piece, LineState& state) const;
    char* End(char* out, LineState state) const;
    // The state Piece leaves after piece, worked out from piece's end alone
    // (at most its last character is converted): for a reader that cuts a
    // line and hands the parts to converters in any order.
    LineState StateAfter(std::string_view piece, LineState before) const;

private:
    const LineTables* tables_;
    std::string_view prefix_, suffix_;
    bool utf8_, phpEnd_, semi_, hex_;
};

// A line that passes through as HTML (a template line) under MPAscii: every
// character above U+007F becomes a reference, with the terminator rules of
// the converted lines; everything else is copied.  line is Windows-1251, the
// result ASCII.  open carries the rules' state from one piece of a line to
// the next: false at a line's start.
std::string AsciiOnly(std::string_view cp1251Line, const ConversionOptions& options, bool& open);
inline std::string AsciiOnly(std::string_view cp1251Line, const ConversionOptions& options) {
    bool open = false;
    return AsciiOnly(cp1251Line, options, open);
}

// Whether text ends in a numeric reference without its ';' ("&#1046",
// "&#x41F"), which a following digit would run into.
inline bool EndsInOpenReference(std::string_view text) {
    return IsOpenReference(LookBackAfter(LookBack::kNone, text));
}

}  // namespace zorvane
