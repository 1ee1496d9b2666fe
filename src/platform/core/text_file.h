#pragma once

#include <string_view>

#include <QString>

namespace zorvane::platform {

// The text of a file in any common encoding for Russian: a byte-order mark
// decides (UTF-8, UTF-16 LE or BE, then dropped); else a detector picks among
// UTF-8, Windows-1251, KOI8-R, IBM866 and ISO-8859-5; anything else is read as
// Windows-1251.  The text ends at its first NUL, as an edit control's would.
// encoding names what was read for the status bar ("UTF-8", "KOI8-R").
struct DecodedText {
    QString text;
    QString encoding;
};
DecodedText DecodeTextFile(std::string_view bytes);

}  // namespace zorvane::platform
