#include "cli/utf8.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "cli/failure.h"
#include "platform/core/codec.h"

namespace zorvane::cli {

void Utf8Decoder::Fail(const std::string& what) const {
    throw Failure(kExitFailure, "line " + std::to_string(line_) + ", column " +
                                    std::to_string(column_ + 1) + ": " + what);
}

Utf8Decoder::Utf8Decoder() {
    for (char32_t cp = 0; cp < kTwoByteEnd; ++cp) {
        const auto byte = platform::UnicodeToCp1251(cp);
        twoByte_[cp] = byte ? *byte : kNoByte;
    }
}

char Utf8Decoder::Encode(char32_t cp) const {
    if (cp < kTwoByteEnd && twoByte_[cp] != kNoByte) return static_cast<char>(twoByte_[cp]);
    const auto byte = platform::UnicodeToCp1251(cp);
    if (!byte) {
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
        Fail("character " + std::string(name) + " has no Windows-1251 form");
    }
    return static_cast<char>(*byte);
}

void Utf8Decoder::CountBreak(char c) {
    // CR LF is one break; the LF only closes what the CR opened.
    if (c == '\n' && afterCr_) {
        afterCr_ = false;
        return;
    }
    ++line_;
    column_ = 0;
    afterCr_ = c == '\r';
}

void Utf8Decoder::Decode(std::string_view bytes, std::string& out) {
    const std::size_t start = out.size();
    out.resize(start + bytes.size());  // never more bytes out than in
    char* o = out.data() + start;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (needed_ == 0) {
            if (b < 0x80) {
                if (b == '\r' || b == '\n') {
                    CountBreak(ch);
                } else {
                    afterCr_ = false;
                    ++column_;
                }
                *o++ = ch;
                continue;
            }
            low_ = 0x80;
            high_ = 0xBF;
            if (b >= 0xC2 && b <= 0xDF) {
                needed_ = 1;
                cp_ = b & 0x1F;
            } else if (b >= 0xE0 && b <= 0xEF) {
                needed_ = 2;
                cp_ = b & 0x0F;
                if (b == 0xE0) low_ = 0xA0;   // overlong below U+0800
                if (b == 0xED) high_ = 0x9F;  // surrogates
            } else if (b >= 0xF0 && b <= 0xF4) {
                needed_ = 3;
                cp_ = b & 0x07;
                if (b == 0xF0) low_ = 0x90;   // overlong below U+10000
                if (b == 0xF4) high_ = 0x8F;  // above U+10FFFF
            } else {
                Fail("invalid UTF-8");
            }
            continue;
        }
        if (b < low_ || b > high_) Fail("invalid UTF-8");
        low_ = 0x80;
        high_ = 0xBF;
        cp_ = (cp_ << 6) | (b & 0x3F);
        if (--needed_ == 0) {
            *o++ = Encode(cp_);
            afterCr_ = false;
            ++column_;
        }
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
}

void Utf8Decoder::Finish() {
    if (needed_ != 0) Fail("invalid UTF-8: the input ends inside a character");
}

Utf8Encoder::Utf8Encoder() {
    for (int b = 0; b < 256; ++b) {
        const char32_t cp = platform::Cp1251ToUnicode(static_cast<unsigned char>(b));
        auto& f = forms_[b];
        if (cp < 0x80) {
            f = {1, static_cast<char>(cp)};
        } else if (cp < 0x800) {
            f = {2, static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
        } else {
            f = {3, static_cast<char>(0xE0 | (cp >> 12)),
                 static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                 static_cast<char>(0x80 | (cp & 0x3F))};
        }
    }
}

std::string_view Utf8Encoder::Encode(std::string_view bytes, std::string& buffer) const {
    // The exact size, so that only the pages in use are touched, plus room
    // for the last form: every form is copied with three bytes.
    std::size_t size = bytes.size();
    for (const char c : bytes)
        size += static_cast<std::size_t>(forms_[static_cast<unsigned char>(c)][0] - 1);
    if (buffer.size() < size + 2) buffer.resize(size + 2);
    char* o = buffer.data();
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p != end) {
        // The converted text is nearly all ASCII: copy it eight bytes at a time.
        std::uint64_t word;
        while (end - p >= 8 && (std::memcpy(&word, p, 8), (word & 0x8080808080808080u) == 0)) {
            std::memcpy(o, p, 8);
            o += 8;
            p += 8;
        }
        if (p == end) break;
        const auto& f = forms_[static_cast<unsigned char>(*p++)];
        std::memcpy(o, f.data() + 1, 3);
        o += f[0];
    }
    return {buffer.data(), static_cast<std::size_t>(o - buffer.data())};
}

}  // namespace zorvane::cli
