// SPDX-License-Identifier: MIT
// The decoder against a small model of the HTML tokenizer's character
// references, written the plain way: at each '&' try every length of name
// from the longest down in a set of the table's names, read numbers digit by
// digit into a 64-bit value.  The first byte chooses the checks' variations,
// the next two where the stream is cut; the rest is the text.  Invariants:
// - DecodeReferences equals the model, into UTF-8 and into Windows-1251 (a
//   reference the code page cannot hold stays as written);
// - a ReferenceStream fed the text in three parts, cut anywhere, writes what
//   the whole gives;
// - LastDecodeCut is a place where the two parts decode as the whole does;
// - DecodeText rewriting the breaks equals the model line by line;
// - decoding what ConvertLine writes gives back its input, for any options
//   without InHtmlBox and PhpBox, when the input is UTF-8 without C1 controls.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "engine/convert_line.h"
#include "engine/decode.h"
#include "engine/encoding.h"
#include "fuzz_support.h"
#include "support/line_by_line.h"

namespace {

using zorvane::DecodeCharset;
using zorvane::fuzz::Details;
using zorvane::fuzz::Escaped;
using zorvane::fuzz::Expect;

const std::set<std::string, std::less<>>& Names() {
    static const auto names = [] {
        std::set<std::string, std::less<>> set;
        for (std::size_t i = 0; i < zorvane::NamedReferenceCount(); ++i)
            set.emplace(zorvane::NamedReferenceAt(i).name);
        return set;
    }();
    return names;
}

bool IsDigit(char c, bool hex) {
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

// Writes cp as UTF-8 or Windows-1251; false when Windows-1251 lacks it.
bool Put(char32_t cp, bool cp1251, std::string& out) {
    if (!cp1251) {
        zorvane::AppendUtf8(out, cp);
        return true;
    }
    const int b = zorvane::UnicodeToCp1251(cp);
    if (b < 0) return false;
    out += static_cast<char>(b);
    return true;
}

char32_t Windows1252(std::uint64_t v) {
    static constexpr char32_t kTable[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    return kTable[v - 0x80];
}

std::string Model(std::string_view text, bool cp1251) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        const std::size_t start = i;
        if (i + 1 < text.size() && text[i + 1] == '#') {
            std::size_t j = i + 2;
            const bool hex = j < text.size() && (text[j] == 'x' || text[j] == 'X');
            if (hex) ++j;
            const std::size_t digits = j;
            std::uint64_t value = 0;
            for (; j < text.size() && IsDigit(text[j], hex); ++j) {
                const char c = text[j];
                const unsigned d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
                value = std::min<std::uint64_t>(value * (hex ? 16 : 10) + d, 0x7FFFFFFF);
            }
            if (j == digits) {  // no digits: the '&' as text
                out += text[i++];
                continue;
            }
            if (j < text.size() && text[j] == ';') ++j;
            char32_t cp = static_cast<char32_t>(value);
            if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
                cp = 0xFFFD;
            } else if (value >= 0x80 && value <= 0x9F) {
                cp = Windows1252(value);
            }
            if (!Put(cp, cp1251, out)) out += text.substr(start, j - start);
            i = j;
            continue;
        }
        // The longest name of the table that the text goes on with.
        bool found = false;
        for (std::size_t n = std::min<std::size_t>(40, text.size() - i - 1); n > 0 && !found; --n) {
            const auto it = Names().find(text.substr(i + 1, n));
            if (it == Names().end()) continue;
            const zorvane::NamedReference* r = zorvane::FindNamedReference(*it);
            std::string chars;
            const bool held =
                Put(r->first, cp1251, chars) && (r->second == 0 || Put(r->second, cp1251, chars));
            out += held ? chars : std::string(text.substr(i, n + 1));
            i += n + 1;
            found = true;
        }
        if (!found) out += text[i++];
    }
    return out;
}

std::string Stream(std::string_view text, std::size_t a, std::size_t b, DecodeCharset charset) {
    std::string out;
    zorvane::ReferenceStream stream(charset, [&](std::string_view piece) { out += piece; });
    stream.Decode(text.substr(0, a));
    stream.Decode(text.substr(a, b - a));
    stream.Decode(text.substr(b));
    stream.Finish();
    return out;
}

// Whether text is UTF-8 the converter writes back as it is read: no C1
// controls (written as &#128; to &#159;, which read as Windows-1252), no
// breaks, no NUL.
bool RoundTrips(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const zorvane::Utf8Char c = zorvane::DecodeUtf8(text.substr(at));
        if (c.length == 0 || c.cp == 0 || c.cp == '\r' || c.cp == '\n' ||
            (c.cp >= 0x80 && c.cp <= 0x9F))
            return false;
        at += c.length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::uint8_t variation = data[0];
    const std::string text(reinterpret_cast<const char*>(data) + 3, size - 3);
    std::size_t a = data[1] % (text.size() + 1), b = data[2] % (text.size() + 1);
    if (a > b) std::swap(a, b);

    for (const bool cp1251 : {false, true}) {
        const DecodeCharset charset = cp1251 ? DecodeCharset::Windows1251() : DecodeCharset::Utf8();
        const std::string decoded = zorvane::DecodeReferences(text, charset);
        const std::string model = Model(text, cp1251);
        const auto details = [&] {
            return Details{{"text", Escaped(text)},
                           {"charset", cp1251 ? "windows-1251" : "utf-8"},
                           {"decoded", Escaped(decoded)},
                           {"model", Escaped(model)}};
        };
        Expect(decoded == model, "the decoder and the model differ", details);
        const std::string streamed = Stream(text, a, b, charset);
        Expect(streamed == decoded, "the stream cut in three differs from the whole", [&] {
            Details d = details();
            d.emplace_back("cuts", std::to_string(a) + ", " + std::to_string(b));
            d.emplace_back("streamed", Escaped(streamed));
            return d;
        });
    }

    {
        // Whatever follows, the part of text[0, b) before LastDecodeCut decodes on its own.
        const std::string_view s = std::string_view(text).substr(0, b),
                               after = std::string_view(text).substr(b);
        const std::size_t cut = zorvane::LastDecodeCut(s);
        const std::string whole = zorvane::DecodeReferences(text);
        const std::string parts =
            zorvane::DecodeReferences(s.substr(0, cut)) +
            zorvane::DecodeReferences(std::string(s.substr(cut)) + std::string(after));
        Expect(whole == parts, "a cut at LastDecodeCut changes the decoding", [&] {
            return Details{{"text", Escaped(text)},
                           {"b", std::to_string(b)},
                           {"cut", std::to_string(cut)},
                           {"whole", Escaped(whole)},
                           {"parts", Escaped(parts)}};
        });
    }

    const bool lf = variation & 1;
    std::string rewritten(zorvane::DecodedRoom(text.size()), '\0');
    rewritten.resize(zorvane::DecodeText(text, DecodeCharset::Utf8(),
                                         lf ? zorvane::LineEnds::Lf : zorvane::LineEnds::CrLf,
                                         rewritten.data()) -
                     rewritten.data());
    const std::string lines = zorvane::test_support::LineByLine(
        text, lf ? "\n" : "\r\n", false, [](std::string_view line) { return Model(line, false); });
    Expect(rewritten == lines, "the breaks are rewritten otherwise", [&] {
        return Details{
            {"text", Escaped(text)}, {"decoded", Escaped(rewritten)}, {"model", Escaped(lines)}};
    });

    if (RoundTrips(text)) {
        zorvane::ConversionOptions o =
            zorvane::fuzz::OptionsFromBits(variation << 3 | variation << 11);
        o.InHtmlBox = o.PhpBox = o.HTMLBox = false;
        const zorvane::LineConverter converter(o);
        std::string converted = zorvane::ConvertLine(text, o);
        converted = converted.substr(
            converter.Prefix().size(),
            converted.size() - converter.Prefix().size() - converter.Suffix().size());
        const std::string back = zorvane::DecodeReferences(converted);
        Expect(back == text, "decoding the converted line does not give it back", [&] {
            return Details{{"options", zorvane::fuzz::Describe(o)},
                           {"text", Escaped(text)},
                           {"converted", Escaped(converted)},
                           {"decoded", Escaped(back)}};
        });
    }
    return 0;
}
