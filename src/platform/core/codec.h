#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QString>
#include <QStringView>

namespace zorvane::platform {

// The exact Windows-1251 code page.  0x98 has no character; it maps to U+0098
// and back, so every byte value survives a round trip through the widgets.
char16_t Cp1251ToUnicode(unsigned char byte);

// The byte for a code point, or nothing when Windows-1251 has none for it.
std::optional<unsigned char> UnicodeToCp1251(char32_t cp);

// Windows-1251 bytes as text, byte for byte.
QString DecodeCp1251(std::string_view bytes);
// The same with every break (CR LF, a lone CR, a lone LF) as one LF: the text
// that a plain-text edit holds for the bytes.
QString DecodeCp1251Breaks(std::string_view bytes);

// Text as Windows-1251 bytes; a character the code page lacks (an unpaired
// surrogate too) becomes '?'.
std::string EncodeCp1251(QStringView text);

}  // namespace zorvane::platform
