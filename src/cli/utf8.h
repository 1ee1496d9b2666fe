#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/byte_io.h"

namespace zorvane::cli {

// UTF-8 to Windows-1251, block by block: a character may straddle two blocks.
// Invalid UTF-8 (overlong forms, surrogates, stray or missing continuation
// bytes) and characters the code page lacks throw Failure naming the line and
// the column, both from 1, the column counted in characters.  Lines end as
// LineSplitter ends them.
class Utf8Decoder {
public:
    Utf8Decoder();

    // Appends the Windows-1251 bytes of the complete characters in bytes.
    void Decode(std::string_view bytes, std::string& out);
    // A character cut off by the end of the input is invalid too.
    void Finish();

private:
    [[noreturn]] void Fail(const std::string& what) const;
    char Encode(char32_t cp) const;
    void CountBreak(char c);

    // Every letter is a two-byte character: those are looked up in a table.
    static constexpr char32_t kTwoByteEnd = 0x800;
    static constexpr std::int16_t kNoByte = -1;
    std::array<std::int16_t, kTwoByteEnd> twoByte_{};

    long long line_ = 1;
    long long column_ = 0;  // characters of the current line so far
    bool afterCr_ = false;
    int needed_ = 0;  // continuation bytes still to come
    char32_t cp_ = 0;
    unsigned char low_ = 0x80, high_ = 0xBF;  // range of the next continuation byte
};

// Windows-1251 to UTF-8; one encoder may serve several threads.
class Utf8Encoder {
public:
    Utf8Encoder();
    // The UTF-8 form of cp1251, built in buffer, which grows as needed and is
    // never shrunk, so a reused buffer costs no allocation.
    std::string_view Encode(std::string_view cp1251, std::string& buffer) const;

private:
    std::array<std::array<char, 4>, 256> forms_{};  // [0] is the length
};

// Passes Windows-1251 bytes on to next as UTF-8.
class Utf8Output final : public ByteSink {
public:
    explicit Utf8Output(ByteSink& next) : next_(next) {}
    void Write(std::string_view bytes) override { next_.Write(encoder_.Encode(bytes, buffer_)); }

private:
    ByteSink& next_;
    Utf8Encoder encoder_;
    std::string buffer_;
};

}  // namespace zorvane::cli
