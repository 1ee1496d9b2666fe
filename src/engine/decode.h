// SPDX-License-Identifier: MIT
#pragma once

// HTML back to text: character references decoded as the HTML tokenizer reads
// them in text (the data state).  A named reference is the longest name of the
// standard's table that the text starts with (decode_names.inc); only the
// legacy names such as "amp" or "copy" match without their ';'.  A numeric one
// is '&#' and decimal digits or '&#x' and hexadecimal digits, with or without
// ';': 0, surrogates and values past U+10FFFF give U+FFFD, 0x80 to 0x9F the
// Windows-1252 characters of those bytes.  Everything else is copied.  Bytes
// below 0x80 are read as ASCII, so the text may be UTF-8 or any single-byte
// code page that keeps ASCII; the decoded characters are written in the
// output's charset, and one it cannot hold keeps its reference as written.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace zorvane {

// What decoded characters are written in: UTF-8, or a single-byte code page
// given by its encoder (the byte for a code point, or -1 when it has none).
// With utf8 set as well, UTF-8 that keeps as references the characters the
// code page lacks, for text on its way to that code page.
struct DecodeCharset {
    int (*singleByte)(char32_t) = nullptr;  // nullptr: UTF-8
    bool utf8 = false;

    static DecodeCharset Utf8() { return {}; }
    static DecodeCharset Windows1251();
    static DecodeCharset Utf8Within1251();
    bool Holds(char32_t cp) const { return singleByte == nullptr || singleByte(cp) >= 0; }
    bool WritesUtf8() const { return singleByte == nullptr || utf8; }
};

// How DecodeText writes the line breaks of its text: as they are, or each
// (CR LF, LF or a lone CR) as CR LF or as LF.
enum class LineEnds { Keep, CrLf, Lf };

// The most DecodeText writes for size bytes: a break may become two bytes,
// and a reference grows at most by a fifth (&nLt; is six bytes of UTF-8).
constexpr std::size_t DecodedRoom(std::size_t size) { return 2 * size + 16; }

// Decodes text as a whole (a reference at its end ends there) into out, which
// has room for DecodedRoom(text.size()) bytes; returns the end of what it
// wrote.  With LineEnds other than Keep, text must not end between CR and LF.
char* DecodeText(std::string_view text, DecodeCharset charset, LineEnds ends, char* out);

// One line or any text: DecodeReferences("&#1046&amp;b") is "Ж&b".
std::string DecodeReferences(std::string_view text, DecodeCharset charset = DecodeCharset::Utf8());
void AppendDecoded(std::string_view text, DecodeCharset charset, std::string& out);

// The last place text may be cut so that the part before decodes as it does
// in the whole, whatever follows: the end, or just before the '&' of a
// reference that more text could change.  Never between CR and LF.  0 when
// there is no such place: text is one reference still open (`&#` and
// digits, say) and more text must come before any of it can be written.
std::size_t LastDecodeCut(std::string_view text);

// The character a numeric reference of value stands for (values past
// U+10FFFF saturated at 0x110000 will do).
char32_t NumericReferenceCharacter(std::uint32_t value);

// The named references: names as written after '&', with their ';' where
// they need it, and the one or two code points each stands for.
struct NamedReference {
    std::string_view name;
    char32_t first;
    char32_t second;  // 0 for a single character
};
// The entry whose name is exactly name, or nullptr.
const NamedReference* FindNamedReference(std::string_view name);
std::size_t NamedReferenceCount();
const NamedReference& NamedReferenceAt(std::size_t index);

// Decoding a stream cut anywhere: feeding its parts gives what DecodeText
// (LineEnds::Keep) gives for the whole, in pieces of bounded size, with a
// bounded amount held back, even for a numeric reference of endless digits
// (its leading zeros are counted, its digits past U+10FFFF are passed on or
// dropped as they come).
class ReferenceStream {
public:
    using Writer = std::function<void(std::string_view)>;
    ReferenceStream(DecodeCharset charset, Writer write)
        : charset_(charset), write_(std::move(write)) {}

    void Decode(std::string_view text);
    // Takes the bytes of the reference that is open, or that starts text
    // (text[0] == '&'), until it resolves; returns how many it took.  What
    // follows it is left for the caller: it decodes on its own.
    std::size_t Continue(std::string_view text);
    // The end of the stream: what is held back is written.
    void Finish();
    // Whether a reference is open and waits for more text.
    bool open() const { return state_ != State::Text; }

private:
    enum class State { Text, Amp, Hash, HexMark, Digits, Named };
    // Takes c into an open reference; false when c is not part of it and is
    // to be read afresh (the reference has been resolved).
    bool Take(char c);
    void AddDigit(char c);
    void ResolveNumber(bool semicolon);
    void ResolveText(std::string_view text);
    void WriteHeld();

    DecodeCharset charset_;
    Writer write_;
    State state_ = State::Text;
    std::string held_;  // the open reference: '&', '&#', '&#x', a name, or the prefix and digits
    bool hex_ = false;
    std::uint64_t zeros_ = 0;  // leading zeros read, not held
    std::uint32_t value_ = 0;  // saturated at 0x110000
    bool passing_ = false;     // past U+10FFFF, unwritable: digits written as they come
    bool dropping_ = false;    // past U+10FFFF, written as U+FFFD: digits dropped
};

}  // namespace zorvane
