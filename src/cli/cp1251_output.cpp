// SPDX-License-Identifier: MIT
#include "cli/cp1251_output.h"

#include "engine/encoding.h"

namespace zorvane::cli {

void Cp1251Output::Write(std::string_view utf8) {
    std::string joined;
    if (!pending_.empty()) {
        joined = pending_;
        joined += utf8;
        utf8 = joined;
        pending_.clear();
    }
    bytes_.clear();
    std::size_t i = 0;
    while (i < utf8.size()) {
        // The output is mostly references: ASCII, passed on a run at a time.
        std::size_t ascii = i;
        while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80) ++ascii;
        if (ascii > i) {
            bytes_.append(utf8, i, ascii - i);
            i = ascii;
            continue;
        }
        const Utf8Char c = DecodeUtf8(utf8.substr(i));
        if (c.length == 0) {
            if (utf8.size() - i < 4) {  // cut off by the write's end, or invalid
                pending_.assign(utf8.substr(i));
                break;
            }
            bytes_ += utf8[i++];  // not UTF-8: as it is, as the engine copies it
            continue;
        }
        const int byte = UnicodeToCp1251(c.cp);
        if (byte >= 0) {
            bytes_ += static_cast<char>(byte);
        } else {
            // Not reached by the engine's output; a reference loses nothing.
            bytes_ += "&#" + std::to_string(static_cast<unsigned long>(c.cp)) + ";";
        }
        i += c.length;
    }
    if (!bytes_.empty()) out_.Write(bytes_);
}

void Cp1251Output::Finish() {
    if (!pending_.empty()) out_.Write(pending_);
    pending_.clear();
}

}  // namespace zorvane::cli
