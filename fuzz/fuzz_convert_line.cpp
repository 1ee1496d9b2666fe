// SPDX-License-Identifier: MIT
// ConvertLine against what a browser makes of its result, in both encodings.
// The first three bytes choose the options (MPAscii included), the encoding
// and the buffer ConvertLine's twin appends to; the rest is the line, UTF-8
// with any invalid bytes or Windows-1251.  Invariants:
// - ConvertLine equals AppendConvertedLine onto any prefix, and options that
//   play no part in a line change nothing;
// - the two encodings follow one set of rules: for any bytes, the UTF-8 result
//   of their UTF-8 form is the UTF-8 form of the Windows-1251 result;
// - under MPAscii the result is ASCII but for the invalid UTF-8 bytes copied;
// - the wrapping is the list or echo wrapping, and in PHP mode every " $ \ of
//   the body is escaped;
// - without InHtmlBox the body holds no raw < > " and every & starts a
//   reference of the forms the converter writes;
// - the body reads back, as the HTML parser reads references (running on
//   included), as the input: each character the rules reference (a letter, a
//   character Windows-1251 lacks, and under MPAscii anything above ASCII) as
//   its numeric reference, closed by ';' exactly where the rules close it; the
//   rest as itself, " & < > as their named references unless the input is
//   HTML (then read as HTML), invalid UTF-8 bytes as raw bytes;
// - in PHP mode without a list the echo line never ends in an open numeric
//   reference, which the next line's first digit would run into;
// - the UTF-8 step in use, called on the input directly, does what the
//   one-character model allows, with ample room and with little;
// - the line cut between characters into pieces (each character a piece, and
//   at places the input's hash picks), each piece converted from the state the
//   one before left, gives the whole line, and StateAfter works out each of
//   those states from the piece's bytes alone.
// fuzz/run runs it once with each ZORVANE_SIMD width; a width this processor
// lacks ends the run at once, with exit status 78.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/convert_line.h"
#include "engine/cp1251_runs.h"
#include "engine/encoding.h"
#include "fuzz_support.h"
#include "html_reading.h"
#include "support/step_agreement.h"

namespace {

using zorvane::ConversionOptions;
using zorvane::Encoding;
using zorvane::fuzz::Context;
using zorvane::fuzz::Details;
using zorvane::fuzz::Escaped;
using zorvane::fuzz::Expect;
using zorvane::fuzz::Fail;

bool IsRussianLetter(char32_t cp) {
    return (cp >= 0x410 && cp <= 0x44F) || cp == 0x401 || cp == 0x451;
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
std::string PhpUnescape(std::string_view body, const Context& context) {
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '\\') {
            if (i + 1 < body.size() &&
                (body[i + 1] == '\\' || body[i + 1] == '$' || body[i + 1] == '"')) {
                out += body[++i];
                continue;
            }
            Fail("PHP body holds a backslash that escapes nothing", context());
        }
        if (c == '"' || c == '$') Fail("PHP body holds an unescaped \" or $", context());
        out += c;
    }
    return out;
}

// Without InHtmlBox the converter writes markup characters only as its own
// references: "&quot;" and the like, or "&#" and decimal digits, "&#x" and
// upper-case hexadecimal ones, without leading zeros.
void CheckReferencesOnly(std::string_view body, const ConversionOptions& o,
                         const Context& context) {
    auto fail = [&](std::string_view what) { Fail(what, context()); };
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '<' || c == '>' || c == '"') fail("raw < > or \" in the body without InHtmlBox");
        if (c != '&') continue;
        bool named = false;
        for (const std::string_view n : {"quot;", "amp;", "lt;", "gt;"}) {
            named = named || body.substr(i + 1, n.size()) == n;
        }
        if (named) continue;
        const std::string_view form = o.HexBox ? "#x" : "#";
        if (body.substr(i + 1, form.size()) != form) fail("& that starts no reference of the mode");
        std::size_t j = i + 1 + form.size();
        const std::size_t digits = j;
        auto isDigit = [&](char d) {
            return (d >= '0' && d <= '9') || (o.HexBox && d >= 'A' && d <= 'F');
        };
        while (j < body.size() && isDigit(body[j])) ++j;
        if (j == digits || body[digits] == '0') fail("numeric reference of the wrong form");
        if (o.SemiBox && (j >= body.size() || body[j] != ';')) {
            fail("SemiBox on, yet a reference has no ';'");
        }
    }
}

// Where the characters of line begin, as the converter reads them, and its end.
std::vector<std::size_t> CharacterStarts(std::string_view line, Encoding encoding) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < line.size();) {
        starts.push_back(i);
        const std::size_t length =
            encoding == Encoding::Utf8 ? zorvane::DecodeUtf8(line.substr(i)).length : 1;
        i += length == 0 ? 1 : length;
    }
    starts.push_back(line.size());
    return starts;
}

// line converted in the pieces between cuts (ascending, 0 to its end).
std::string InPieces(const zorvane::LineConverter& converter, std::string_view line,
                     const std::vector<std::size_t>& cuts, const Context& context) {
    std::string out(zorvane::ConvertedRoom(line.size()), '\0');
    char* p = converter.Begin(out.data());
    zorvane::LineState state;
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
        const std::string_view piece = line.substr(cuts[k], cuts[k + 1] - cuts[k]);
        const zorvane::LineState foreseen = converter.StateAfter(piece, state);
        p = converter.Piece(p, piece, state);
        Expect(foreseen == state, "StateAfter foresees another state than the piece leaves",
               zorvane::fuzz::With(context, [&] {
                   const auto show = [](zorvane::LineState s) {
                       return std::string(s.open ? "open" : "closed") + ", look-back " +
                              std::to_string(static_cast<int>(s.lookBack));
                   };
                   return Details{{"piece", Escaped(piece)},
                                  {"at", std::to_string(cuts[k])},
                                  {"foreseen", show(foreseen)},
                                  {"left", show(state)}};
               }));
    }
    p = converter.End(p, state);
    out.resize(static_cast<std::size_t>(p - out.data()));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* const wanted = std::getenv("ZORVANE_SIMD");
    if (wanted != nullptr && *wanted != '\0' && zorvane::Utf8StepName() != wanted) {
        std::fprintf(stderr, "ZORVANE_SIMD=%s, yet the step in use is %s: nothing to fuzz\n",
                     wanted, std::string(zorvane::Utf8StepName()).c_str());
        std::exit(78);  // libFuzzer takes 77 for a finding
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const ConversionOptions o = zorvane::fuzz::OptionsFromBits(
        static_cast<std::uint32_t>(data[0] | data[1] << 8 | (data[2] & 1) << 16));
    const Encoding encoding = (data[2] & 2) != 0 ? Encoding::Utf8 : Encoding::Windows1251;
    static constexpr std::string_view kPrefixes[] = {"", "x;", "&#1046", "\\"};
    const std::string_view prefix = kPrefixes[data[2] >> 6];
    const std::string input(reinterpret_cast<const char*>(data) + 3, size - 3);

    const std::string result = zorvane::ConvertLine(input, o, encoding);
    // The reports' details, built only when a check fails.
    const Context context = [&] {
        return Details{{"options", zorvane::fuzz::Describe(o)},
                       {"encoding", encoding == Encoding::Utf8 ? "UTF-8" : "Windows-1251"},
                       {"input", Escaped(input)},
                       {"result", Escaped(result)}};
    };
    auto with = [&](auto more) { return zorvane::fuzz::With(context, more); };

    std::string appended(prefix);
    zorvane::AppendConvertedLine(appended, input, o, encoding);
    Expect(appended == std::string(prefix) + result, "AppendConvertedLine differs from ConvertLine",
           with([&] {
               return Details{{"prefix", Escaped(prefix)}, {"appended", Escaped(appended)}};
           }));

    // Options that play no part in a line.
    ConversionOptions plain = o;
    plain.HTMLBox = false;
    plain.ParBox = false;
    plain.PAlignBox = 0;
    plain.LTypeBox = 0;
    if (!o.ListBox) plain.LAlignBox = 0;
    const std::string plainResult = zorvane::ConvertLine(input, plain, encoding);
    Expect(plainResult == result, "an option that plays no part in a line changed it", with([&] {
               return Details{{"without it", Escaped(plainResult)}};
           }));

    // One set of rules: the UTF-8 path on the UTF-8 form of any bytes.
    const std::string cp1251Result = encoding == Encoding::Windows1251
                                         ? result
                                         : zorvane::ConvertLine(input, o, Encoding::Windows1251);
    const std::string utf8Result =
        zorvane::ConvertLine(zorvane::Cp1251ToUtf8(input), o, Encoding::Utf8);
    Expect(utf8Result == zorvane::Cp1251ToUtf8(cp1251Result),
           "the UTF-8 and Windows-1251 paths disagree on the same text", [&] {
               return Details{{"options", zorvane::fuzz::Describe(o)},
                              {"Windows-1251 input", Escaped(input)},
                              {"Windows-1251 result", Escaped(cp1251Result)},
                              {"its UTF-8 form", Escaped(zorvane::Cp1251ToUtf8(cp1251Result))},
                              {"UTF-8 result", Escaped(utf8Result)}};
           });

    const std::vector<zorvane::fuzz::Unit> units = zorvane::fuzz::Units(input, encoding);
    if (o.MPAscii) {
        std::size_t raw = 0;
        for (const auto& u : units) raw += u.raw ? 1 : 0;
        std::size_t high = 0;
        for (const char c : result) high += static_cast<unsigned char>(c) >= 0x80 ? 1 : 0;
        Expect(high == raw, "MPAscii on, yet the result holds bytes above ASCII of its own",
               context);
    }

    const std::string opening = Opening(o);
    const std::string closing = Closing(o);
    const bool wrapped = result.size() >= opening.size() + closing.size() &&
                         result.starts_with(opening) && result.ends_with(closing);
    Expect(wrapped, "the result is not wrapped as the options say", with([&] {
               return Details{{"opening", Escaped(opening)}, {"closing", Escaped(closing)}};
           }));
    const std::string_view wrappedBody = std::string_view(result).substr(
        opening.size(), result.size() - opening.size() - closing.size());
    const std::string body =
        o.PhpBox ? PhpUnescape(wrappedBody, context) : std::string(wrappedBody);

    if (!o.InHtmlBox) CheckReferencesOnly(body, o, context);

    zorvane::fuzz::Rules rules;
    rules.markup = o.InHtmlBox;
    rules.semi = o.SemiBox;
    rules.hex = o.HexBox;
    // echo prints the lines with nothing between them.
    rules.endCloses = o.PhpBox && !o.ListBox;
    rules.referenced = [&](char32_t cp) {
        return IsRussianLetter(cp) || (o.MPAscii && cp > 0x7F) ||
               (encoding == Encoding::Utf8 && zorvane::UnicodeToCp1251(cp) < 0);
    };
    const auto read = zorvane::fuzz::Read(body, encoding);
    const auto expected = zorvane::fuzz::Expected(units, rules);
    Expect(read == expected, "the result does not read back as the input", with([&] {
               return Details{{"reads as", zorvane::fuzz::Show(read)},
                              {"expected", zorvane::fuzz::Show(expected)}};
           }));

    const zorvane::Simd step = zorvane::ChosenSimd();
    for (const std::size_t room : {input.size() + 64, 64 + std::size_t{data[1]}}) {
        const std::string problem = zorvane::test::StepDisagreement(step, input, room);
        Expect(problem.empty(), "the UTF-8 step disagrees with the model", with([&] {
                   return Details{{"room", std::to_string(room)}, {"step", problem}};
               }));
    }

    const zorvane::LineConverter converter(o, encoding);
    const std::vector<std::size_t> starts = CharacterStarts(input, encoding);
    // Some of the places, picked by a hash of the input.
    std::vector<std::size_t> some;
    std::uint32_t hash = 2166136261u;
    for (const char c : input) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    for (const std::size_t at : starts) {
        hash = hash * 1103515245u + 12345u;
        if (at == 0 || at == input.size() || (hash >> 16) % 4 == 0) some.push_back(at);
    }
    const auto inPieces = [&](const std::vector<std::size_t>& cuts) {
        const std::string pieces = InPieces(converter, input, cuts, context);
        Expect(pieces == result, "the line in pieces differs from the whole line", with([&] {
                   std::string at;
                   for (const std::size_t cut : cuts) at += std::to_string(cut) + " ";
                   return Details{{"cuts", at}, {"in pieces", Escaped(pieces)}};
               }));
    };
    inPieces(starts);
    inPieces(some);

    if (o.PhpBox && !o.ListBox) {
        Expect(!zorvane::fuzz::EndsOpen(read), "the echo line ends in an open numeric reference",
               with([&] {
                   return Details{{"reads as", zorvane::fuzz::Show(read)}};
               }));
    }
    return 0;
}
