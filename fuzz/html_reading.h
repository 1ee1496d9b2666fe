// SPDX-License-Identifier: MIT
#pragma once

// What a browser reads in a line of HTML text, for the fuzz targets that check
// the converter's output by reading it back: the line's characters (UTF-8
// decoded the plain way, bytes that are no UTF-8 kept as raw bytes, as the
// engine keeps them), then the character references as the HTML parser reads
// them in text, running on included.  Expected() says what the converter's
// output must read as, from the input and the rules.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/encoding.h"

namespace zorvane::fuzz {

// One UTF-8 character at the start of text, the long way round (Table 3-7 of
// the Unicode standard): the sequence the lead byte announces, then overlong
// forms, surrogates and what lies past U+10FFFF rejected.  Length 0: invalid.
struct PlainChar {
    char32_t cp = 0;
    std::size_t length = 0;
};

inline PlainChar PlainUtf8(std::string_view text) {
    if (text.empty()) return {};
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t cp = 0;
    if (lead < 0x80) return {lead, 1};
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return {};
    }
    if (text.size() < length) return {};
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(text[k]);
        if ((b & 0xC0) != 0x80) return {};
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return {};
    return {cp, length};
}

// A character of the text: a code point, or a byte that is no UTF-8.
struct Unit {
    char32_t cp;
    bool raw;
};

// The text's characters.  Windows-1251 through the engine's table, which the
// codec tests hold against Qt's.
inline std::vector<Unit> Units(std::string_view text, Encoding encoding) {
    std::vector<Unit> units;
    units.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (encoding == Encoding::Windows1251) {
            units.push_back({Cp1251ToUnicode(static_cast<unsigned char>(text[i])), false});
            ++i;
            continue;
        }
        const PlainChar c = PlainUtf8(text.substr(i));
        if (c.length == 0) {
            units.push_back({static_cast<unsigned char>(text[i]), true});
            ++i;
        } else {
            units.push_back({c.cp, false});
            i += c.length;
        }
    }
    return units;
}

// What a reader meets: a character, a raw byte, a numeric reference (with
// whether a ';' closed it) or a named one (its name as written, ';' included).
struct Token {
    enum Kind : std::uint8_t { kText, kRaw, kNumeric, kNamed };
    Kind kind = kText;
    char32_t value = 0;
    bool terminated = false;
    std::string name;
    bool operator==(const Token&) const = default;
};

inline Token TextToken(char32_t cp) { return {Token::kText, cp, false, {}}; }

namespace detail {

// The names HTML reads without a ';' (and so also at the front of a longer word).
inline constexpr std::string_view kLegacyNames[] = {
    "AElig",  "AMP",    "Aacute", "Acirc",  "Agrave", "Aring",  "Atilde", "Auml",   "COPY",
    "Ccedil", "ETH",    "Eacute", "Ecirc",  "Egrave", "Euml",   "GT",     "Iacute", "Icirc",
    "Igrave", "Iuml",   "LT",     "Ntilde", "Oacute", "Ocirc",  "Ograve", "Oslash", "Otilde",
    "Ouml",   "QUOT",   "REG",    "THORN",  "Uacute", "Ucirc",  "Ugrave", "Uuml",   "Yacute",
    "aacute", "acirc",  "acute",  "aelig",  "agrave", "amp",    "aring",  "atilde", "auml",
    "brvbar", "ccedil", "cedil",  "cent",   "copy",   "curren", "deg",    "divide", "eacute",
    "ecirc",  "egrave", "eth",    "euml",   "frac12", "frac14", "frac34", "gt",     "iacute",
    "icirc",  "iexcl",  "igrave", "iquest", "iuml",   "laquo",  "lt",     "macr",   "micro",
    "middot", "nbsp",   "not",    "ntilde", "oacute", "ocirc",  "ograve", "ordf",   "ordm",
    "oslash", "otilde", "ouml",   "para",   "plusmn", "pound",  "quot",   "raquo",  "reg",
    "sect",   "shy",    "sup1",   "sup2",   "sup3",   "szlig",  "thorn",  "times",  "uacute",
    "ucirc",  "ugrave", "uml",    "uuml",   "yacute", "yen",    "yuml"};

inline bool Is(const std::vector<Unit>& u, std::size_t i, char c) {
    return i < u.size() && !u[i].raw && u[i].cp == static_cast<unsigned char>(c);
}

inline int DigitValue(const std::vector<Unit>& u, std::size_t i, bool hex) {
    if (i >= u.size() || u[i].raw) return -1;
    const char32_t c = u[i].cp;
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (!hex) return -1;
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

inline bool IsAlnum(const std::vector<Unit>& u, std::size_t i) {
    if (i >= u.size() || u[i].raw) return false;
    const char32_t c = u[i].cp;
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace detail

// The HTML parser's reading of text content.  "&#" or "&#x" takes every digit
// that follows, then a ';' if there is one; 0, surrogates and values past
// U+10FFFF read as U+FFFD.  (The parser also reads &#128; to &#159; as
// Windows-1252 characters; that is left out, as the engine writes those code
// points like any other.)  "&" and a name reads as the named reference when a
// ';' ends the name, or as the longest name HTML knows without one at the
// name's front; any other "&" is itself.  A name with ';' that HTML does not
// know is text to a browser: it reads the same on both sides of a comparison,
// since the converter adds no letters or digits around a name.
inline std::vector<Token> Read(const std::vector<Unit>& u) {
    using detail::Is;
    std::vector<Token> out;
    out.reserve(u.size());
    for (std::size_t i = 0; i < u.size();) {
        if (u[i].raw) {
            out.push_back({Token::kRaw, u[i].cp, false, {}});
            ++i;
            continue;
        }
        if (!Is(u, i, '&')) {
            out.push_back(TextToken(u[i].cp));
            ++i;
            continue;
        }
        if (Is(u, i + 1, '#')) {
            std::size_t j = i + 2;
            const bool hex = Is(u, j, 'x') || Is(u, j, 'X');
            if (hex) ++j;
            const std::size_t digits = j;
            std::uint64_t value = 0;
            for (int d; (d = detail::DigitValue(u, j, hex)) >= 0; ++j) {
                value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(d);
                if (value > 0x10FFFF) value = 0x110000;  // saturates
            }
            if (j > digits) {
                const bool terminated = Is(u, j, ';');
                const bool replaced =
                    value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF;
                out.push_back({Token::kNumeric,
                               replaced ? U'\uFFFD' : static_cast<char32_t>(value),
                               terminated,
                               {}});
                i = j + (terminated ? 1 : 0);
                continue;
            }
        }
        std::string name;
        for (std::size_t j = i + 1; detail::IsAlnum(u, j); ++j) name += static_cast<char>(u[j].cp);
        const bool letterFirst = !name.empty() && !(name[0] >= '0' && name[0] <= '9');
        if (letterFirst && Is(u, i + 1 + name.size(), ';')) {
            out.push_back({Token::kNamed, 0, true, name + ';'});
            i += name.size() + 2;
            continue;
        }
        std::string_view legacy;
        for (const std::string_view n : detail::kLegacyNames) {
            if (n.size() > legacy.size() && std::string_view(name).starts_with(n)) legacy = n;
        }
        if (!legacy.empty()) {
            out.push_back({Token::kNamed, 0, false, std::string(legacy)});
            i += legacy.size() + 1;
            continue;
        }
        out.push_back(TextToken('&'));
        ++i;
    }
    return out;
}

inline std::vector<Token> Read(std::string_view text, Encoding encoding) {
    return Read(Units(text, encoding));
}

// A reading for a report: text as it is (other than ASCII as [U+XXXX]), raw
// bytes as \xNN, references as &[U+XXXX] with their ';', names as written.
inline std::string Show(const std::vector<Token>& tokens) {
    std::string out;
    char buffer[24];
    for (const Token& t : tokens) {
        switch (t.kind) {
            case Token::kText:
                if (t.value >= 0x20 && t.value < 0x7F) {
                    out += static_cast<char>(t.value);
                    continue;
                }
                std::snprintf(buffer, sizeof buffer, "[U+%04X]", static_cast<unsigned>(t.value));
                break;
            case Token::kRaw:
                std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned>(t.value));
                break;
            case Token::kNumeric:
                std::snprintf(buffer, sizeof buffer, "&[U+%04X]%s", static_cast<unsigned>(t.value),
                              t.terminated ? ";" : "");
                break;
            case Token::kNamed:
                out += "&" + t.name;
                continue;
        }
        out += buffer;
    }
    return out;
}

// Whether the reading ends in a numeric reference that a digit would run into.
inline bool EndsOpen(const std::vector<Token>& tokens) {
    return !tokens.empty() && tokens.back().kind == Token::kNumeric && !tokens.back().terminated;
}

// The rules the converter writes a line by.
struct Rules {
    bool markup = false;       // the line is HTML: its tags and references pass through
    bool semi = false;         // every reference it writes gets its ';'
    bool hex = false;          // ... and is hexadecimal, so a to f run on into it too
    bool endCloses = false;    // a reference open at the line's end gets its ';' (PHP echo)
    bool namedMarkup = false;  // without markup: " & < > as &quot; &amp; &lt; &gt;
    std::function<bool(char32_t)> referenced;  // the characters written as references
};

// What the converter's output must read as.  The line's own units, read as
// HTML when it is markup; every character the rules reference as a numeric
// reference, closed by ';' with SemiBox, before a character that would run on
// into it, and at the end when the end closes.
inline std::vector<Token> Expected(const std::vector<Unit>& units, const Rules& rules) {
    std::vector<Token> tokens;
    if (rules.markup) {
        tokens = Read(units);
    } else {
        tokens.reserve(units.size());
        for (const Unit& unit : units) {
            if (unit.raw) {
                tokens.push_back({Token::kRaw, unit.cp, false, {}});
                continue;
            }
            const char* name = nullptr;
            switch (unit.cp) {
                case '"':
                    name = "quot;";
                    break;
                case '&':
                    name = "amp;";
                    break;
                case '<':
                    name = "lt;";
                    break;
                case '>':
                    name = "gt;";
                    break;
                default:
                    break;
            }
            tokens.push_back(name ? Token{Token::kNamed, 0, true, name} : TextToken(unit.cp));
        }
    }
    auto runsOn = [&](const Token& next) {
        if (next.kind != Token::kText) return false;
        const char32_t c = next.value;
        return (c >= '0' && c <= '9') || c == ';' ||
               (rules.hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    };
    std::vector<bool> written(tokens.size(), false);  // references the converter writes
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == Token::kText && rules.referenced(tokens[i].value)) {
            tokens[i].kind = Token::kNumeric;
            written[i] = true;
        }
    }
    // The line's own references keep their ';' or its lack, but for the end.
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        Token& t = tokens[i];
        if (t.kind != Token::kNumeric) continue;
        const bool last = i + 1 == tokens.size();
        if (written[i]) t.terminated = rules.semi || (!last && runsOn(tokens[i + 1]));
        if (last && rules.endCloses) t.terminated = true;
    }
    return tokens;
}

}  // namespace zorvane::fuzz
