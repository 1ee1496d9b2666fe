#include "cli/utf8.h"

#include <cstdint>
#include <cstring>

#include "cli/failure.h"

namespace zorvane::cli {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

void Utf8Validator::Fail(const std::string& what) const {
    throw Failure(kExitFailure, "line " + std::to_string(line_) + ", column " +
                                    std::to_string(column_ + 1) + ": " + what);
}

void Utf8Validator::CountBreak(char c) {
    // CR LF is one break; the LF only closes what the CR opened.
    if (c == '\n' && afterCr_) {
        afterCr_ = false;
        return;
    }
    ++line_;
    column_ = 0;
    afterCr_ = c == '\r';
}

void Utf8Validator::Check(std::string_view bytes, std::string& out) {
    const std::size_t start = out.size();
    out.resize(start + pending_.size() + bytes.size());
    char* o = out.data() + start;
    std::memcpy(o, pending_.data(), pending_.size());
    o += pending_.size();
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p != end) {
        // Most input is ASCII between the characters: eight bytes at a time.
        std::uint64_t word;
        if (needed_ == 0 && !atStart_) {
            while (end - p >= 8 && (std::memcpy(&word, p, 8), (word & 0x8080808080808080u) == 0)) {
                // Breaks are counted for the messages.
                for (int i = 0; i < 8; ++i) {
                    if (p[i] == '\r' || p[i] == '\n') {
                        CountBreak(p[i]);
                    } else {
                        afterCr_ = false;
                        ++column_;
                    }
                }
                std::memcpy(o, p, 8);
                o += 8;
                p += 8;
            }
            if (p == end) break;
        }
        const char ch = *p++;
        const auto b = static_cast<unsigned char>(ch);
        *o++ = ch;
        if (needed_ == 0) {
            if (b < 0x80) {
                atStart_ = false;
                if (b == '\r' || b == '\n') {
                    CountBreak(ch);
                } else {
                    afterCr_ = false;
                    ++column_;
                }
                continue;
            }
            low_ = 0x80;
            high_ = 0xBF;
            if (b >= 0xC2 && b <= 0xDF) {
                needed_ = 1;
            } else if (b >= 0xE0 && b <= 0xEF) {
                needed_ = 2;
                if (b == 0xE0) low_ = 0xA0;   // overlong below U+0800
                if (b == 0xED) high_ = 0x9F;  // surrogates
            } else if (b >= 0xF0 && b <= 0xF4) {
                needed_ = 3;
                if (b == 0xF0) low_ = 0x90;   // overlong below U+10000
                if (b == 0xF4) high_ = 0x8F;  // above U+10FFFF
            } else {
                Fail("invalid UTF-8");
            }
            pending_.assign(1, ch);
            continue;
        }
        if (b < low_ || b > high_) Fail("invalid UTF-8");
        low_ = 0x80;
        high_ = 0xBF;
        pending_ += ch;
        if (--needed_ == 0) {
            if (atStart_ && pending_ == kByteOrderMark) {
                o -= kByteOrderMark.size();  // a mark says what the text is, it is no text
            } else {
                afterCr_ = false;
                ++column_;
            }
            atStart_ = false;
            pending_.clear();
        }
    }
    // A character still incomplete goes out with the block that completes it.
    o -= pending_.size();
    out.resize(static_cast<std::size_t>(o - out.data()));
}

void Utf8Validator::Finish() {
    if (needed_ != 0) Fail("invalid UTF-8: the input ends inside a character");
}

}  // namespace zorvane::cli
