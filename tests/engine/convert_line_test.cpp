// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/convert_line.h"
#include "support/options_fixture.h"

namespace zorvane {
namespace {

using test::Opts;

// Windows-1251 letters used below.
#define ZH "\xC6"  // Ж
#define YA "\xDF"  // Я

struct Case {
    const char* name;
    std::string line;
    const char* options;
    std::string expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ConvertLineTest : public testing::TestWithParam<Case> {};

// Windows-1251 text converts to Windows-1251, and the same text as UTF-8 to
// the same result as UTF-8: one set of rules for both.
TEST_P(ConvertLineTest, GivesExpectedLine) {
    const Case& c = GetParam();
    EXPECT_EQ(ConvertLine(c.line, Opts(c.options), Encoding::Windows1251), c.expected);
    EXPECT_EQ(ConvertLine(Cp1251ToUtf8(c.line), Opts(c.options), Encoding::Utf8),
              Cp1251ToUtf8(c.expected));
}

const Case kCases[] = {
    // Reference forms.
    {"Empty", "", "", ""},
    {"Letter", ZH, "", "&#1046"},
    {"LetterSemi", ZH, "semi", "&#1046;"},
    {"LetterHex", ZH, "hex", "&#x416"},
    {"LetterSemiHex", ZH, "semi hex", "&#x416;"},
    {"Word", "\xCF\xF0\xE8\xE2\xE5\xF2", "", "&#1055&#1088&#1080&#1074&#1077&#1090"},
    {"WordHexUpperDigits", "\xCF\xF0\xE8\xE2\xE5\xF2", "hex",
     "&#x41F&#x440&#x438&#x432&#x435&#x442"},
    {"Yo", "\xA8\xB8", "", "&#1025&#1105"},
    {"YoHexSemi", "\xA8\xB8", "hex semi", "&#x401;&#x451;"},
    {"OutsideTableCopied", "\xAB" YA "\xBB", "", "\xAB&#1071\xBB"},
    {"UkrainianAndNumeroCopied", "\xAA\xB2\xAF\xB9", "", "\xAA\xB2\xAF\xB9"},
    {"PlainAsciiUnchanged", "Hello, world 42!", "", "Hello, world 42!"},
    {"ControlAndNulBytesCopied", std::string("a\0\x01\x7F", 4), "", std::string("a\0\x01\x7F", 4)},

    // A terminator before what would run into an open reference.
    {"DigitAfterLetter", YA "5", "", "&#1071;5"},
    {"DigitsAfterLetter", YA "55", "", "&#1071;55"},
    {"DigitAfterLetterHex", YA "5", "hex", "&#x42F;5"},
    {"DigitAfterLetterSemi", YA "5", "semi", "&#1071;5"},
    {"SemicolonAfterLetter", YA ";", "", "&#1071;;"},
    {"SemicolonAfterLetterSemi", YA ";", "semi", "&#1071;;"},
    {"DigitAfterNamedReference", YA "\"1", "", "&#1071&quot;1"},
    {"DigitAfterAmpersand", YA "&1", "", "&#1071&amp;1"},
    {"BlankClearsTheFlag", YA " 5", "", "&#1071 5"},
    {"LetterAfterDigitNeedsNothing", "5" YA, "", "5&#1071"},
    {"FlagDoesNotCrossLetters", YA YA "7", "", "&#1071&#1071;7"},
    // Hexadecimal references end before a hex letter too (a browser would read it on).
    {"HexLetterAfterHexReference", ZH "b", "hex", "&#x416;b"},
    {"HexUpperLetterAfterHexReference", ZH "F", "hex", "&#x416;F"},
    {"NonHexLetterAfterHexReference", ZH "g", "hex", "&#x416g"},
    {"HexLetterAfterDecimalReference", ZH "b", "", "&#1046b"},
    {"HexLetterAfterHexReferenceSemi", ZH "b", "hex semi", "&#x416;b"},

    // Markup and entities.
    {"TagsEscaped", "<b>" YA "</b>", "", "&lt;b&gt;&#1071&lt;/b&gt;"},
    {"TagsPassThrough", "<b>" YA "</b>", "inhtml", "<b>&#1071</b>"},
    {"AttributeConverted", "<a title=\"" YA "\">", "inhtml", "<a title=\"&#1071\">"},
    {"EntityPasses", "&amp;" YA, "inhtml", "&amp;&#1071"},
    // Markup passed through is no reference: a digit after it gets no ';'.
    {"DigitAfterPassedTag", YA "<5", "inhtml", "&#1071<5"},

    // PHP escapes.
    {"PhpEmpty", "", "php", "echo \"\";"},
    {"PhpQuoteAsEntity", "a\"b", "php", "echo \"a&quot;b\";"},
    {"PhpQuoteEscapedWithHtml", "a\"b", "php inhtml", "echo \"a\\\"b\";"},
    {"PhpAttribute", "<a title=\"" YA "\">", "php inhtml", "echo \"<a title=\\\"&#1071\\\">\";"},
    {"PhpDollarBackslash", "$x\\y", "php", "echo \"\\$x\\\\y\";"},
    {"DollarBackslashWithoutPhp", "$x\\y", "", "$x\\y"},
    {"PhpEscapeIsNoReference", YA "$5", "php", "echo \"&#1071\\$5\";"},
    // echo joins lines with nothing between: an open reference at the end is closed.
    {"PhpLineEndingInReference", ZH, "php", "echo \"&#1046;\";"},
    {"PhpLineEndingInHexReference", ZH, "php hex", "echo \"&#x416;\";"},
    {"PhpLineEndingInNamedReference", ZH "&", "php", "echo \"&#1046&amp;\";"},
    {"PhpLineEndingInText", ZH "a", "php", "echo \"&#1046a\";"},
    {"PhpListLineNeedsNoClose", ZH, "php list",
     "echo \"<li><p align=\\\"left\\\">&#1046</p></li>\";"},

    // List items.
    {"ListEmpty", "", "list", "<li><p align=\"left\"></p></li>"},
    {"ListItem", YA, "list", "<li><p align=\"left\">&#1071</p></li>"},
    {"ListNoSelectionIsLeft", YA, "list lalign=-1", "<li><p align=\"left\">&#1071</p></li>"},
    {"ListCenter", YA, "list lalign=1", "<li><p align=\"center\">&#1071</p></li>"},
    {"ListRight", YA, "list lalign=2", "<li><p align=\"right\">&#1071</p></li>"},
    {"ListJustify", YA, "list lalign=3", "<li><p align=\"justify\">&#1071</p></li>"},
    {"ListOutOfRangeIsLeft", YA, "list lalign=7", "<li><p align=\"left\">&#1071</p></li>"},
    {"PhpListRight", YA, "php list lalign=2",
     "echo \"<li><p align=\\\"right\\\">&#1071</p></li>\";"},
    {"PhpListJustifyEmpty", "", "php list lalign=3",
     "echo \"<li><p align=\\\"justify\\\"></p></li>\";"},
};

INSTANTIATE_TEST_SUITE_P(Table, ConvertLineTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// Characters beyond Windows-1251's letters, as UTF-8.  What the code page
// holds is kept unless only ASCII may go out; anything else becomes one
// reference of its code point, with the terminator rules of the letters.
const Case kUnicodeCases[] = {
    {"KeptSigns", "«—№»", "", "«—№»"},
    {"KeptUkrainian", "єіїґ", "", "єіїґ"},
    {"Emoji", "😀", "", "&#128512"},
    {"EmojiHexSemi", "😀", "hex semi", "&#x1F600;"},
    {"EmojiBeforeDigit", "😀5", "", "&#128512;5"},
    {"HexRefBeforeHexLetter", "中a", "hex", "&#x4E2D;a"},
    {"Han", "中", "", "&#20013"},
    {"AlmostEqual", "≈", "semi", "&#8776;"},
    {"CombiningMark", "е\u0301", "", "&#1077&#769"},
    {"NoBreakSpaceKept", "\u00A0", "", "\u00A0"},
    {"AsciiSigns", "«—№»", "ascii", "&#171&#8212&#8470&#187"},
    {"AsciiNoBreakSpace", "a\u00A0b", "ascii semi", "a&#160;b"},
    {"AsciiLetterAsBefore", "Ж5", "ascii", "&#1046;5"},
    {"AsciiC1Control", "\u0098", "ascii semi", "&#152;"},
    {"C1ControlKept", "\u0098", "", "\u0098"},
    {"ReplacementChar", "\uFFFD", "semi", "&#65533;"},
    {"LastPlane", "\U0010FFFF", "hex", "&#x10FFFF"},
    {"PhpLineEndsInReference", "😀", "php", "echo \"&#128512;\";"},
    {"PhpMarkupEndsInReference", "&#1046", "php inhtml", "echo \"&#1046;\";"},
    {"PhpMarkupEndsInHexReference", "&#x41f", "php inhtml", "echo \"&#x41f;\";"},
    {"PhpMarkupEndsInNamedReference", "&amp", "php inhtml", "echo \"&amp\";"},
    {"PhpEscapedAmpersandIsNoReference", "&#12", "php", "echo \"&amp;#12\";"},
    {"InvalidBytesCopied", "\xFF\xC3(", "", "\xFF\xC3("},
    {"LoneSurrogateBytesCopied", "\xED\xA0\x80", "semi", "\xED\xA0\x80"},
};

TEST(ConvertLine, UnicodeCharacters) {
    for (const Case& c : kUnicodeCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConvertLine(c.line, Opts(c.options), Encoding::Utf8), c.expected);
    }
}

std::string Hex(char32_t cp) {
    std::string digits;
    do {
        digits.insert(digits.begin(), "0123456789ABCDEF"[cp % 16]);
        cp /= 16;
    } while (cp != 0);
    return digits;
}

std::string Repeat(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// The walks take 16 to 64 bytes a step and have shortcuts for runs of ASCII
// and letters: a character that needs the general rules, or a ';' put in
// before it, comes out the same wherever it falls against those steps, after
// ASCII (one byte each) and after letters (two in UTF-8).
TEST(ConvertLine, SameAtEveryOffset) {
    const struct {
        const char* name;
        std::string utf8;                   // after "Ж", before "5"
        std::optional<std::string> cp1251;  // the same in Windows-1251, where it has it
        std::string result;                 // what "Ж", it and "5" give
    } pieces[] = {
        {"digit after a letter", "", "", "&#1046;5"},
        {"letters across blocks", Repeat("Ж", 17), Repeat(ZH, 17), Repeat("&#1046", 18) + ";5"},
        {"semicolon after a letter", ";", ";", "&#1046;;5"},
        {"letter after a sign", "«Ж", "\xAB" ZH, "&#1046«&#1046;5"},
        {"two-byte sign", "«", "\xAB", "&#1046«5"},
        {"three-byte sign", "—", "\x97", "&#1046—5"},
        {"two bytes Windows-1251 lacks", "Ā", std::nullopt, "&#1046&#256;5"},
        {"four bytes", "😀", std::nullopt, "&#1046&#128512;5"},
        {"stray continuation byte", "\x80", std::nullopt,
         "&#1046\x80"
         "5"},
        {"lead byte without its continuation",
         "\xD0"
         "a",
         std::nullopt,
         "&#1046\xD0"
         "a5"},
    };
    for (const auto& piece : pieces) {
        for (int offset = 0; offset <= 70; ++offset) {
            for (const bool letters : {false, true}) {
                // The line ends in the block of the "5" or goes on beyond it.
                for (const std::string after : {"", "xxxxxxxxxxxxxxxxxxxx"}) {
                    SCOPED_TRACE(std::string(piece.name) + ", offset " + std::to_string(offset) +
                                 (letters ? " letters" : " ASCII") +
                                 (after.empty() ? "" : ", more"));
                    const std::string expected =
                        (letters ? Repeat("&#1078", offset) : Repeat("a", offset)) + piece.result +
                        after;
                    const std::string before = letters ? Repeat("ж", offset) : Repeat("a", offset);
                    EXPECT_EQ(ConvertLine(before + "Ж" + piece.utf8 + "5" + after, Opts("")),
                              expected);
                    if (!piece.cp1251) continue;
                    const std::string cp1251Before = letters ? Repeat("\xE6", offset) : before;
                    const std::string line = cp1251Before + ZH + *piece.cp1251 + "5" + after;
                    EXPECT_EQ(Cp1251ToUtf8(ConvertLine(line, Opts(""), Encoding::Windows1251)),
                              expected);
                }
            }
        }
    }
}

// Random lines, long enough to cross the wide walk's 64-byte steps and the
// UTF-8 walk's runs of 512 bytes, under
// every combination of the options the lines read.  Text that Windows-1251
// holds converts in UTF-8 as it does in Windows-1251.  A character outside it
// converts as a letter does, to a reference of its own code point; bytes that
// are not UTF-8 as '!' does, copied.
TEST(ConvertLine, Utf8AgreesWithWindows1251OnRandomLines) {
    std::mt19937 random(1251);
    // Weighted toward what the rules treat apart; no '#', 'Ж' or '!', which
    // mark the inserted character in the results.
    std::string pool = "ab fx09;;&\"$\\<>  \xAB\x97\xB8\x98\xA0\x99";
    for (int b = 0x20; b < 0x100; ++b) {
        if (b != '#' && b != '!' && b != 0xC6 && b != 0x7F) pool += static_cast<char>(b);
    }
    for (int i = 0; i < 8; ++i) pool += "\xE6\xF2\xEE";  // ж т о
    // For rows beyond the UTF-8 walk's 512-byte runs: only what every step
    // takes, so that the runs grow that long.
    std::string runs = "ab fx09;;&\"$\\<>  \xAB\xBB\xA0\xA8\xB8";
    for (int b = 0xC0; b < 0x100; ++b) {
        if (b != 0xC6) runs += static_cast<char>(b);
    }
    const auto line = [&](const std::string& from, std::size_t size) {
        std::string text;
        for (std::size_t i = 0; i < size; ++i) text += from[random() % from.size()];
        return text;
    };
    // Beside them, the neighbours of the ranges that the UTF-8 steps take,
    // which Windows-1251 lacks: U+0400 and U+0450 around the letters, the
    // ends of C2's second bytes, the lead bytes next to C2, D0, D1 and D2.
    const struct {
        std::string utf8;
        char32_t cp;  // 0: not UTF-8
    } foreign[] = {
        {"\u0100", 0x100},       {"\u03B1", 0x3B1},   {"\u07FF", 0x7FF}, {"\u4E2D", 0x4E2D},
        {"\U0001F600", 0x1F600}, {"\xFF", 0},         {"\x80", 0},       {"\xD0", 0},
        {"\xE2\x80", 0},         {"\xED\xA0\x80", 0}, {"\xC0\x80", 0},   {"\u0400", 0x400},
        {"\u0450", 0x450},       {"\u0460", 0x460},   {"\u03FF", 0x3FF}, {"\u0080", 0x80},
        {"\u009F", 0x9F},        {"\u00A1", 0xA1},    {"\u00BF", 0xBF},  {"\u00C0", 0xC0},
        {"\u048F", 0x48F},       {"\u0492", 0x492},   {"\xC1\xBF", 0}};
    const char* const names[] = {"php", "inhtml", "semi", "hex", "ascii"};
    for (int options = 0; options < 32; ++options) {
        std::string words;
        for (int bit = 0; bit < 5; ++bit) {
            if ((options >> bit & 1) != 0) words += std::string(" ") + names[bit];
        }
        const ConversionOptions o = Opts(words);
        for (int round = 0; round < 40; ++round) {
            // Every fourth row is a long one, up to 1400 bytes in UTF-8.
            const bool longRow = round % 4 == 3;
            const std::string& from = longRow ? runs : pool;
            const std::size_t most = longRow ? 700 : 150;
            const std::string before = line(from, random() % most),
                              after = line(from, random() % most);
            SCOPED_TRACE("options:" + words + ", round " + std::to_string(round));
            const auto utf8Of = [&](const std::string& cp1251) {
                return Cp1251ToUtf8(ConvertLine(cp1251, o, Encoding::Windows1251));
            };
            ASSERT_EQ(ConvertLine(Cp1251ToUtf8(before + after), o), utf8Of(before + after));
            const auto& f = foreign[random() % std::size(foreign)];
            std::string expected;
            if (f.cp != 0) {
                expected = utf8Of(before + ZH + after);
                const std::string letter = o.HexBox ? "&#x416" : "&#1046";
                expected.replace(expected.find(letter), letter.size(),
                                 o.HexBox ? "&#x" + Hex(f.cp) : "&#" + std::to_string(f.cp));
            } else {
                expected = utf8Of(before + std::string(f.utf8.size(), '!') + after);
                expected.replace(expected.find('!'), f.utf8.size(), f.utf8);
            }
            ASSERT_EQ(ConvertLine(Cp1251ToUtf8(before) + f.utf8 + Cp1251ToUtf8(after), o),
                      expected);
        }
    }
}

// A UTF-8 line is walked in runs of up to 512 bytes: a ';' that the open
// reference at a run's end calls for comes out wherever that end falls.
TEST(ConvertLine, Utf8AgreesAcrossItsRuns) {
    for (std::size_t count = 430; count <= 530; ++count) {
        for (const std::string tail : {"5",
                                       "\xE0"
                                       "5",
                                       "a5"}) {
            for (const std::string& run :
                 {"x" + std::string(count, '\xE0'), std::string(count, 'x'),
                  std::string(count / 2, '\xE0') + std::string(count - count / 2, 'x')}) {
                const std::string cp1251 = run + tail + std::string(40, '\xE0');
                for (const char* o : {"", "hex", "php"}) {
                    SCOPED_TRACE(testing::Message() << count << " bytes, then "
                                                    << testing::PrintToString(tail) << ", " << o);
                    ASSERT_EQ(ConvertLine(Cp1251ToUtf8(cp1251), Opts(o)),
                              Cp1251ToUtf8(ConvertLine(cp1251, Opts(o), Encoding::Windows1251)));
                }
            }
        }
    }
    // 'x' and 500 of 'а': the row that the runs' room cuts many times.
    const std::string row = "x" + Repeat("а", 500);
    EXPECT_EQ(ConvertLine(row, Opts("")), "x" + Repeat("&#1072", 500));
}

// Under MPAscii the Windows-1251 path gives the same references as the UTF-8
// one, for every byte: the output is ASCII either way.
TEST(ConvertLine, AsciiOnlyAgreesForEveryByte) {
    for (int b = 1; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        for (const char* o : {"ascii", "ascii semi hex", "ascii php inhtml"}) {
            const std::string cp1251 = ConvertLine(byte, Opts(o), Encoding::Windows1251);
            EXPECT_EQ(cp1251, ConvertLine(Cp1251ToUtf8(byte), Opts(o), Encoding::Utf8)) << b;
            for (const char c : cp1251) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << b;
        }
    }
}

// Options that belong to the assembler never change a line.
TEST(ConvertLine, AssemblerOptionsPlayNoPart) {
    const std::string line = "Я5 <a>\"$";
    EXPECT_EQ(ConvertLine(line, Opts("html par palign=2 ltype=1")), ConvertLine(line, Opts("")));
}

// Every byte value is accepted; appended output equals the returned one.
TEST(ConvertLine, AppendMatchesReturnForAllBytes) {
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    for (const Encoding e : {Encoding::Windows1251, Encoding::Utf8}) {
        for (const char* o : {"", "semi", "hex", "php", "inhtml", "php inhtml list", "ascii"}) {
            std::string out = "prefix";
            AppendConvertedLine(out, all, Opts(o), e);
            EXPECT_EQ(out, "prefix" + ConvertLine(all, Opts(o), e)) << o;
        }
    }
}

TEST(ConvertLine, EndsInOpenReference) {
    const std::pair<const char*, bool> cases[] = {
        {"&#1046", true}, {"a&#1", true},      {"&#x41F", true},   {"&#Xfa", true},
        {"&#x", false},   {"&#", false},       {"&#1046;", false}, {"&amp", false},
        {"#1046", false}, {"&#12ab", false},   {"&#b", false},     {"", false},
        {"1046", false},  {"&amp;#12", false},
    };
    for (const auto& [text, open] : cases) EXPECT_EQ(EndsInOpenReference(text), open) << text;
}

// Splitting a text anywhere leaves the look-back the whole text leaves:
// the second part goes on from what the first part left.
TEST(LineState, LookBackGoesOnAcrossAnySplit) {
    for (const char* text : {"&#1046", "a&#1", "&#x41F", "&#Xfa", "&#x", "&#1046;", "&amp&#12ab",
                             "#1046", "&&#1&#x2", "x&#123456789", "&#12x3", "&#xfg1", "&#;1"}) {
        const std::string_view whole(text);
        const LookBack expected = LookBackAfter(LookBack::kNone, whole);
        EXPECT_EQ(IsOpenReference(expected), EndsInOpenReference(whole)) << text;
        for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
            const LookBack first = LookBackAfter(LookBack::kNone, whole.substr(0, cut));
            EXPECT_EQ(LookBackAfter(first, whole.substr(cut)), expected)
                << text << " cut at " << cut;
        }
    }
}

// Where the characters of line begin, as the converter reads them, and its end.
std::vector<std::size_t> CharacterStarts(std::string_view line, Encoding encoding) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < line.size();) {
        starts.push_back(i);
        const std::size_t length =
            encoding == Encoding::Utf8 ? DecodeUtf8(line.substr(i)).length : 1;
        i += std::max<std::size_t>(length, 1);
    }
    starts.push_back(line.size());
    return starts;
}

// line converted in the pieces between cuts (ascending, from 0 to its end),
// each going on from the state the piece before left; on the way, the state
// StateAfter works out from a piece's bytes must be the state Piece left.
std::string InPieces(const LineConverter& converter, std::string_view line,
                     const std::vector<std::size_t>& cuts) {
    std::string out(ConvertedRoom(line.size()), '\0');
    char* p = converter.Begin(out.data());
    LineState state;
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
        const std::string_view piece = line.substr(cuts[k], cuts[k + 1] - cuts[k]);
        const LineState foreseen = converter.StateAfter(piece, state);
        p = converter.Piece(p, piece, state);
        EXPECT_EQ(foreseen, state)
            << "after " << testing::PrintToString(std::string(piece)) << ", piece " << k;
    }
    p = converter.End(p, state);
    out.resize(static_cast<std::size_t>(p - out.data()));
    return out;
}

// A line cut between any two characters, into two pieces or into one
// piece a character, gives the whole line's bytes under every combination
// of the options the rules read: what the cut falls between is a reference
// left open and a digit, ';' or hex letter, the input's own "&#" and digits
// before a PHP line's end, an escape, a character Windows-1251 lacks, bytes
// that are not UTF-8, and runs long enough for the walks' blocks.
TEST(LineState, PiecesGiveTheWholeLine) {
    const std::vector<std::string> cp1251Lines = {
        ZH "5" ZH ";" YA "a" ZH "B5",
        "&#12" ZH "3&#x1F" ZH "b",
        "&#" ZH "&#x" ZH "f9",
        "\\$5\"<b>&amp;" ZH "\\5",
        "\xAB" ZH
        "\x98\xA0"
        "5\xB8"
        "f;",
        "x&#1234567890",
        "&#x" + Repeat("aB3", 30),
        Repeat(ZH "5", 40) + Repeat("\xE0", 600) + "5",
    };
    std::vector<std::pair<std::string, Encoding>> lines;
    for (const std::string& line : cp1251Lines) {
        lines.emplace_back(line, Encoding::Windows1251);
        lines.emplace_back(Cp1251ToUtf8(line), Encoding::Utf8);
    }
    for (const char* utf8 : {"Ж\xD0"
                             "5",
                             "😀5Ā;b",
                             "Ж\x80\x80\x80\x80\x80"
                             "5",
                             "Ж\xE2\x82"
                             "5",
                             "\xF0\x9F\x98"
                             "a\xED\xA0\x80"
                             "1"}) {
        lines.emplace_back(utf8, Encoding::Utf8);
    }
    const char* const names[] = {"php", "inhtml", "semi", "hex", "ascii"};
    for (int options = 0; options < 32; ++options) {
        std::string words;
        for (int bit = 0; bit < 5; ++bit) {
            if ((options >> bit & 1) != 0) words += std::string(" ") + names[bit];
        }
        for (const std::string& listed : {words, words + " list"}) {
            const ConversionOptions o = Opts(listed);
            for (const auto& [line, encoding] : lines) {
                SCOPED_TRACE("options:" + listed + ", " +
                             (encoding == Encoding::Utf8 ? "UTF-8 " : "") +
                             testing::PrintToString(line.substr(0, 40)));
                const LineConverter converter(o, encoding);
                const std::string whole = ConvertLine(line, o, encoding);
                const std::vector<std::size_t> starts = CharacterStarts(line, encoding);
                EXPECT_EQ(InPieces(converter, line, starts), whole) << "a piece a character";
                for (const std::size_t cut : starts) {
                    ASSERT_EQ(InPieces(converter, line, {0, cut, line.size()}), whole)
                        << "cut at " << cut;
                }
            }
        }
    }
}

}  // namespace
}  // namespace zorvane
