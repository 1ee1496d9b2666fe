// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "encoding.h"
#include "options.h"

namespace zorvane {

// The charset an HTML document's start declares, as a browser's prescan finds
// it: the first <meta> with a charset attribute, or with a content attribute
// holding "charset=" (the http-equiv form), in the first 1024 bytes.
//   FindCharsetDeclaration("<meta charset=\"koi8-r\">")->label == "koi8-r"
inline constexpr std::size_t kPrescanBytes = 1024;

struct CharsetDeclaration {
    std::string label;
    std::size_t offset = 0;  // where the label begins in the text
};
std::optional<CharsetDeclaration> FindCharsetDeclaration(std::string_view html);

// Whether a browser reads label as encoding: "utf8" and " UTF-8" name UTF-8,
// "cp1251" and "x-cp1251" Windows-1251 (the labels of the Encoding Standard).
bool LabelNames(std::string_view label, Encoding encoding);

// The declaration in a header's first bytes when it names another charset
// than the document is written in: the header is the user's own, used as it
// is, and the user is told.  Nothing under "Только ASCII" (options.MPAscii),
// whose output every such charset reads alike, or without the templates.
std::optional<CharsetDeclaration> ForeignDeclaration(std::string_view head,
                                                     const ConversionOptions& options,
                                                     Encoding encoding);

// The name a declaration of encoding uses: "utf-8", "windows-1251".
std::string_view CharsetLabel(Encoding encoding);

}  // namespace zorvane
