// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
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

private:
    const LineTables* tables_;
    std::string_view prefix_, suffix_;
    bool utf8_, phpEnd_, semi_, hex_;
};

// A line that passes through as HTML (a template line) under MPAscii: every
// character above U+007F becomes a reference, with the terminator rules of
// the converted lines; everything else is copied.  line is Windows-1251, the
// result ASCII.
std::string AsciiOnly(std::string_view cp1251Line, const ConversionOptions& options);

// Whether text ends in a numeric reference without its ';' ("&#1046",
// "&#x41F"), which a following digit would run into.
bool EndsInOpenReference(std::string_view text);

// Whether a line may be cut right after the byte `before`, so that the
// parts, converted on their own, give the whole line's body: no reference
// is open there, the cut falls between characters, and in PHP mode no
// numeric reference of the input's own markup can end at it.
bool IsSafeCut(char before, const ConversionOptions& options, Encoding encoding);

// Whether a line may be cut right before the byte `after`, even where a
// reference is open: the character it starts never takes a terminator before
// it, and in PHP mode its output begins with a byte that stops the line end's
// look-back for an open reference.  The part before such a cut must not get
// the terminator that ends a PHP line.  Cuts between two letters are allowed:
// "\xC6|\xC6" gives "&#1046" and "&#1046".
bool IsSafeCutBefore(char after, const ConversionOptions& options, Encoding encoding);

// Where a line has no such place (a run of digits, or of "x", in PHP mode), it
// may be cut between any two characters if the part after the cut is
// converted behind a context, whose own output is dropped: a few characters
// that stand for all of the line before the cut, giving the rules the state
// they have there and the line end's look-back what it would read.
//   CutContext("\xC6" + 200 digits) == "\xC6" "5": the letter and one digit.
// before is the line up to the cut; with the context of an earlier cut in
// front, since only the end counts.  At most 18 bytes.
std::string CutContext(std::string_view before, Encoding encoding);

}  // namespace zorvane
