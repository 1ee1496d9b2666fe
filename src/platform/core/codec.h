// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include <QString>
#include <QStringView>

namespace zorvane::platform {

// Text where it meets files and the engine.  Windows-1251 is decoded by Qt's
// own codec (ICU: 0x98 maps to U+0098 and back, so every byte survives a
// round trip) and encoded by the engine's table; the engine converts UTF-8.

// Windows-1251 bytes as text, byte for byte.
QString DecodeCp1251(std::string_view bytes);
// Text as Windows-1251 bytes; a character the code page lacks (an unpaired
// surrogate too) becomes '?'.
std::string EncodeCp1251(QStringView text);
// The same for the output pane's save: a character the code page lacks
// becomes its numeric reference, written as the engine writes its own
// (hexadecimal or decimal, a ';' always with semi, else only where a
// character after it would run on), and an unpaired surrogate U+FFFD's:
//   EncodeCp1251WithReferences(u"ok ✓ 5✓", false, false) == "ok &#10003 5&#10003".
std::string EncodeCp1251WithReferences(QStringView text, bool hex, bool semi);

// UTF-8 as the text that a plain-text edit holds: every break (CR LF, a lone
// CR, a lone LF) as one LF.
QString DecodeUtf8Breaks(std::string_view utf8);
// The same for text: every break as one LF.
QString OneLfPerBreak(QString text);
// Text as UTF-8, for the engine.
std::string EncodeUtf8(QStringView text);

}  // namespace zorvane::platform
