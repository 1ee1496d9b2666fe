// SPDX-License-Identifier: MIT
#pragma once

// What a decoder that rewrites line breaks must give: each line (ended by
// CR LF, LF or a lone CR) decoded on its own and ended by eol.  With a final
// break the last line ends with eol too; without one, the text's last line
// ends with eol only when lastToo.

#include <string>
#include <string_view>

namespace zorvane::test_support {

template <typename Decode>
std::string LineByLine(std::string_view text, std::string_view eol, bool lastToo, Decode decode) {
    std::string out, line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            line += text[i];
            continue;
        }
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        out += decode(line);
        out += eol;
        line.clear();
    }
    if (!line.empty()) {
        out += decode(line);
        if (lastToo) out += eol;
    }
    return out;
}

}  // namespace zorvane::test_support
