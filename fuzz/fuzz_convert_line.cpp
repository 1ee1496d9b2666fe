// ConvertLine against what a browser makes of its result.  The first two bytes
// choose the options (and the top two bits the buffer ConvertLine's twin
// appends to); the rest is the line.  Invariants:
// - ConvertLine equals AppendConvertedLine onto any prefix, and options that
//   play no part in a line change nothing;
// - the result holds no Windows-1251 letter byte, its wrapping is the list or
//   echo wrapping, and in PHP mode every " $ \ of the body is escaped;
// - without InHtmlBox the body holds no raw < > " and every & starts one of
//   the references the converter writes;
// - decoding the body's references the way a browser reads them (a numeric
//   reference takes every digit that follows) gives back the input: the input
//   bytes themselves without InHtmlBox, the input read as HTML with it.  In PHP
//   mode without ListBox the lines are printed back to back, so the body must
//   also decode right with a digit, a hex letter or ';' after it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/convert_line.h"
#include "fuzz_support.h"

namespace {

using zorvane::ConversionOptions;
using zorvane::fuzz::Escaped;
using zorvane::fuzz::Expect;
using zorvane::fuzz::Fail;

// Decoded text: code points for references and letters; every other byte as
// kRawByte + byte, apart from any code point, so "A" and "&#65" differ.
constexpr std::uint32_t kRawByte = 0x110000;
using Decoded = std::vector<std::uint32_t>;

bool IsLetterByte(unsigned char c) { return c >= 0xC0 || c == 0xA8 || c == 0xB8; }

std::uint32_t LetterCodePoint(unsigned char c) {
    if (c == 0xA8) return 0x401;
    if (c == 0xB8) return 0x451;
    return 0x410 + (c - 0xC0);
}

std::uint32_t RawChar(unsigned char c) {
    return IsLetterByte(c) ? LetterCodePoint(c) : kRawByte + c;
}

int DigitValue(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (!hex) return -1;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct Named {
    std::string_view name;  // after '&'
    char character;
};
constexpr Named kNamed[] = {{"quot;", '"'}, {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}};

// A browser's reading: "&#" or "&#x" takes all the digits that follow, then an
// optional ';'; "&" without a reference after it is itself.
Decoded Decode(std::string_view s) {
    Decoded out;
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] != '&') {
            out.push_back(RawChar(static_cast<unsigned char>(s[i])));
            ++i;
            continue;
        }
        bool matched = false;
        for (const Named& named : kNamed) {
            if (s.substr(i + 1, named.name.size()) == named.name) {
                out.push_back(kRawByte + static_cast<unsigned char>(named.character));
                i += 1 + named.name.size();
                matched = true;
                break;
            }
        }
        if (matched) continue;
        if (i + 1 < s.size() && s[i + 1] == '#') {
            std::size_t j = i + 2;
            const bool hex = j < s.size() && (s[j] == 'x' || s[j] == 'X');
            if (hex) ++j;
            const std::size_t digitsBegin = j;
            std::uint64_t value = 0;
            for (; j < s.size() && DigitValue(s[j], hex) >= 0; ++j) {
                value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(DigitValue(s[j], hex));
                if (value > 0x10FFFF) value = 0x110000;  // saturate; shown as U+FFFD
            }
            if (j > digitsBegin) {
                if (j < s.size() && s[j] == ';') ++j;
                out.push_back(value > 0x10FFFF ? 0xFFFD : static_cast<std::uint32_t>(value));
                i = j;
                continue;
            }
        }
        out.push_back(kRawByte + '&');
        ++i;
    }
    return out;
}

// What the body must decode to: without InHtmlBox every input byte is text.
Decoded Expected(std::string_view input, bool inHtml) {
    if (inHtml) return Decode(input);
    Decoded out;
    out.reserve(input.size());
    for (const char c : input) out.push_back(RawChar(static_cast<unsigned char>(c)));
    return out;
}

std::string Show(const Decoded& text) {
    std::string out;
    for (const std::uint32_t c : text) {
        char buffer[16];
        if (c >= kRawByte) {
            const unsigned byte = c - kRawByte;
            if (byte >= 0x20 && byte < 0x7F) {
                out += static_cast<char>(byte);
                continue;
            }
            std::snprintf(buffer, sizeof buffer, "\\x%02X", byte);
        } else {
            std::snprintf(buffer, sizeof buffer, "[U+%04X]", c);
        }
        out += buffer;
    }
    return out;
}

std::string_view AlignName(int index) {
    switch (index) {
        case 1:
            return "center";
        case 2:
            return "right";
        case 3:
            return "justify";
        default:
            return "left";
    }
}

std::string Opening(const ConversionOptions& o) {
    const std::string align(AlignName(o.LAlignBox));
    if (o.ListBox) {
        return o.PhpBox ? "echo \"<li><p align=\\\"" + align + "\\\">"
                        : "<li><p align=\"" + align + "\">";
    }
    return o.PhpBox ? "echo \"" : "";
}

std::string Closing(const ConversionOptions& o) {
    if (o.ListBox) return o.PhpBox ? "</p></li>\";" : "</p></li>";
    return o.PhpBox ? "\";" : "";
}

// The body as PHP prints it: \\ \$ \" are the only escapes, and a bare " or $
// would end the string or interpolate.
std::string PhpUnescape(std::string_view body, const std::string& input,
                        const std::string& result) {
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '\\') {
            if (i + 1 < body.size() &&
                (body[i + 1] == '\\' || body[i + 1] == '$' || body[i + 1] == '"')) {
                out += body[++i];
                continue;
            }
            Fail("PHP body holds a backslash that escapes nothing",
                 {{"input", Escaped(input)}, {"result", Escaped(result)}});
        }
        if (c == '"' || c == '$') {
            Fail("PHP body holds an unescaped \" or $",
                 {{"input", Escaped(input)}, {"result", Escaped(result)}});
        }
        out += c;
    }
    return out;
}

// Without InHtmlBox the converter writes markup characters only as its own
// references: "&quot;" and the like, or "&#" + 4 digits, "&#x" + 3 hex digits.
void CheckReferencesOnly(std::string_view body, const ConversionOptions& o,
                         const std::string& input, const std::string& result) {
    auto fail = [&](std::string_view what) {
        Fail(what, {{"input", Escaped(input)}, {"result", Escaped(result)}});
    };
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '<' || c == '>' || c == '"') fail("raw < > or \" in the body without InHtmlBox");
        if (c != '&') continue;
        bool named = false;
        for (const Named& n : kNamed) named = named || body.substr(i + 1, n.name.size()) == n.name;
        if (named) continue;
        const std::string_view form = o.HexBox ? "#x" : "#";
        if (body.substr(i + 1, form.size()) != form) fail("& that starts no reference of the mode");
        std::size_t j = i + 1 + form.size();
        const std::size_t digits = o.HexBox ? 3 : 4;
        for (std::size_t d = 0; d < digits; ++d, ++j) {
            const bool ok = j < body.size() && (o.HexBox ? (body[j] >= '0' && body[j] <= '9') ||
                                                               (body[j] >= 'A' && body[j] <= 'F')
                                                         : body[j] >= '0' && body[j] <= '9');
            if (!ok) fail("numeric reference of the wrong form");
        }
        if (o.SemiBox && (j >= body.size() || body[j] != ';')) {
            fail("SemiBox on, yet a reference has no ';'");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const ConversionOptions o =
        zorvane::fuzz::OptionsFromBits(static_cast<std::uint16_t>(data[0] | data[1] << 8));
    static constexpr std::string_view kPrefixes[] = {"", "x;", "&#1046", "\\"};
    const std::string_view prefix = kPrefixes[data[1] >> 6];
    const std::string input(reinterpret_cast<const char*>(data) + 2, size - 2);

    const std::string result = zorvane::ConvertLine(input, o);

    std::string appended(prefix);
    zorvane::AppendConvertedLine(appended, input, o);
    Expect(appended == std::string(prefix) + result, "AppendConvertedLine differs from ConvertLine",
           [&] {
               return zorvane::fuzz::Details{{"input", Escaped(input)},
                                             {"prefix", Escaped(prefix)},
                                             {"ConvertLine", Escaped(result)},
                                             {"appended", Escaped(appended)}};
           });

    // Options that play no part in a line.
    ConversionOptions plain = o;
    plain.HTMLBox = false;
    plain.ParBox = false;
    plain.PAlignBox = 0;
    plain.LTypeBox = 0;
    if (!o.ListBox) plain.LAlignBox = 0;
    const std::string plainResult = zorvane::ConvertLine(input, plain);
    Expect(plainResult == result, "an option that plays no part in a line changed it", [&] {
        return zorvane::fuzz::Details{{"input", Escaped(input)},
                                      {"result", Escaped(result)},
                                      {"without it", Escaped(plainResult)}};
    });

    for (const char c : result) {
        Expect(!IsLetterByte(static_cast<unsigned char>(c)), "a letter byte left in the result",
               [&] {
                   return zorvane::fuzz::Details{{"input", Escaped(input)},
                                                 {"result", Escaped(result)}};
               });
    }

    const std::string opening = Opening(o);
    const std::string closing = Closing(o);
    const bool wrapped = result.size() >= opening.size() + closing.size() &&
                         result.starts_with(opening) && result.ends_with(closing);
    Expect(wrapped, "the result is not wrapped as the options say", [&] {
        return zorvane::fuzz::Details{{"input", Escaped(input)},
                                      {"result", Escaped(result)},
                                      {"opening", Escaped(opening)},
                                      {"closing", Escaped(closing)}};
    });
    const std::string_view wrappedBody = std::string_view(result).substr(
        opening.size(), result.size() - opening.size() - closing.size());
    const std::string body =
        o.PhpBox ? PhpUnescape(wrappedBody, input, result) : std::string(wrappedBody);

    if (!o.InHtmlBox) CheckReferencesOnly(body, o, input, result);

    const Decoded decoded = Decode(body);
    const Decoded expected = Expected(input, o.InHtmlBox);
    Expect(decoded == expected, "the result does not read back as the input", [&] {
        return zorvane::fuzz::Details{{"input", Escaped(input)},
                                      {"result", Escaped(result)},
                                      {"reads as", Show(decoded)},
                                      {"expected", Show(expected)}};
    });

    // echo lines run together: the next line's first character must not join
    // a reference this line left open.
    if (o.PhpBox && !o.ListBox) {
        for (const std::string_view next : {"0", "a", "F", ";"}) {
            const Decoded joined = Decode(body + std::string(next));
            const Decoded joinedExpected = Expected(input + std::string(next), o.InHtmlBox);
            Expect(joined == joinedExpected, "the echo line runs into the next line's text", [&] {
                return zorvane::fuzz::Details{{"input", Escaped(input)},
                                              {"result", Escaped(result)},
                                              {"next line starts with", Escaped(next)},
                                              {"reads as", Show(joined)},
                                              {"expected", Show(joinedExpected)}};
            });
        }
    }
    return 0;
}
