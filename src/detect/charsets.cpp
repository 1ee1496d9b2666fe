// SPDX-License-Identifier: MIT
#include "detect/detect.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace zorvane::detect {

namespace {

#include "code_pages.inc"

// Ties each charset to its names and, for the single-byte ones, to its character table. Printing a
// name indexes one table by the enum's value, while parsing a name searches the same table in
// order, ignoring case. Character tables are picked by a switch and returned by reference, so
// nothing is copied.
struct Names {
    Charset charset;
    std::string_view display;
    std::string_view command;
    std::array<std::string_view, 4> aliases;
};

// Entries must stand in the order of Charset, since NamesOf uses the enum's value as the index:
// Ibm866 is 3 and finds the fourth entry. A new charset needs its entry at the matching place.
constexpr std::array<Names, 9> kNames = {{
    {Charset::Windows1251, "Windows-1251", "windows-1251", {"cp1251", "win-1251", "1251", ""}},
    {Charset::Koi8R, "KOI8-R", "koi8-r", {"koi8r", "koi8", "", ""}},
    {Charset::Koi8U, "KOI8-U", "koi8-u", {"koi8u", "", "", ""}},
    {Charset::Ibm866, "IBM866", "ibm866", {"cp866", "866", "", ""}},
    {Charset::Iso88595, "ISO-8859-5", "iso-8859-5", {"iso8859-5", "latin-cyrillic", "", ""}},
    {Charset::MacCyrillic,
     "x-mac-cyrillic",
     "x-mac-cyrillic",
     {"mac-cyrillic", "maccyrillic", "", ""}},
    {Charset::Utf8, "UTF-8", "utf-8", {"utf8", "", "", ""}},
    {Charset::Utf16LE, "UTF-16LE", "utf-16le", {"utf16le", "", "", ""}},
    {Charset::Utf16BE, "UTF-16BE", "utf-16be", {"utf16be", "", "", ""}},
}};

const Names& NamesOf(Charset charset) { return kNames[static_cast<std::size_t>(charset)]; }

std::string Lower(std::string_view s) {
    std::string out(s);
    // Taking unsigned char matters: std::tolower is undefined for negative values other than EOF,
    // which bytes from 0x80 up would be as signed char.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

bool IsSingleByte(Charset charset) {
    return std::find(kSingleByte.begin(), kSingleByte.end(), charset) != kSingleByte.end();
}

std::string_view DisplayName(Charset charset) { return NamesOf(charset).display; }

std::string_view CommandName(Charset charset) { return NamesOf(charset).command; }

std::optional<Charset> ParseCharset(std::string_view name) {
    const std::string lower = Lower(name);
    if (lower.empty()) return std::nullopt;
    for (const Names& n : kNames) {
        // Only display is lowered here, so command and the aliases must be written in lower case
        // to match: "CP1251" becomes "cp1251" and hits an alias.
        if (lower == Lower(n.display) || lower == n.command) return n.charset;
        for (std::string_view alias : n.aliases) {
            if (!alias.empty() && lower == alias) return n.charset;
        }
    }
    return std::nullopt;
}

const std::array<char16_t, 256>& CodePage(Charset charset) {
    switch (charset) {
        case Charset::Koi8R:
            return kKoi8R;
        case Charset::Koi8U:
            return kKoi8U;
        case Charset::Ibm866:
            return kIbm866;
        case Charset::Iso88595:
            return kIso88595;
        case Charset::MacCyrillic:
            return kMacCyrillic;
        // Windows1251 comes here, but so would the UTF charsets, without any error.
        default:
            return kWindows1251;
    }
}

}  // namespace zorvane::detect
