// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

#include <QString>

#include "detect/detect.h"

namespace zorvane::platform {

// The text of a file in any common encoding for Russian, as src/detect judges
// it: a byte-order mark that the rest agrees with (then dropped), UTF-8, or
// one of the Cyrillic code pages, Windows-1251 where nothing tells.  The text
// ends at its first NUL, as an edit control's would.  encoding names what was
// read for the status bar ("UTF-8", "KOI8-R", "ASCII"); charset is what it
// was read in, none for ASCII.
struct DecodedText {
    QString text;
    QString encoding;
    std::optional<detect::Charset> charset;
};
DecodedText DecodeTextFile(std::string_view bytes);

// The same file read in charset, whatever it looks like: bytes that are no
// text in it become U+FFFD; its own mark is dropped.
DecodedText ReadTextFileAs(std::string_view bytes, detect::Charset charset);

}  // namespace zorvane::platform
