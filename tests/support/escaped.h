// SPDX-License-Identifier: MIT
#pragma once

// Bytes as a C string literal, for failure reports of the tests and the fuzz
// targets: CR, LF, NUL and high bytes show, and the literal pastes back as is.

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

namespace zorvane::test_support {

inline std::string Escaped(std::string_view bytes) {
    std::string out = "\"";
    bool afterEscape = false;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // Splits the literal so that a hex digit is not read into the escape before it.
        if (afterEscape && std::isxdigit(c)) out += "\"\"";
        afterEscape = false;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c >= 0x20 && c < 0x7F) {
            out += ch;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
            afterEscape = true;
        }
    }
    return out + "\"";
}

}  // namespace zorvane::test_support
