// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/convert_line.h"
#include "engine/decode.h"
#include "engine/encoding.h"
#include "support/escaped.h"

namespace zorvane {
namespace {

using test_support::Escaped;

// Lets expected results be written as code points and compared as the UTF-8 bytes the decoder
// gives.
std::string Utf8(std::u32string_view text) {
    std::string out;
    for (const char32_t c : text) AppendUtf8(out, c);
    return out;
}

struct Case {
    // A plain C string, so a case cannot contain a NUL.
    const char* text;
    std::u32string decoded;
};

TEST(Decode, ReadsReferencesAsTheTokenizerDoes) {
    // Some results worth tracing: &notit; is no name, so the longest match is &not and "it;" stays
    // as text. Zero, surrogates and numbers above 10FFFF give U+FFFD. Numbers 128 to 159 are read
    // as Windows-1252, so 128 gives U+20AC, while 129, which has no character there, stays U+0081.
    const Case cases[] = {
        // Named: with ';', the legacy names without it, the longest match.
        {"&amp;", U"&"},
        {"&amp", U"&"},
        {"&ampx", U"&x"},
        {"a&ltb&gt;c", U"a<b>c"},
        {"&lt&gt", U"<>"},
        {"&copy2026", U"\u00A92026"},
        {"&notin;", U"\u2209"},
        {"&notit;", U"\u00ACit;"},
        {"&not", U"\u00AC"},
        {"&nGt;", U"\u226B\u20D2"},
        {"&CounterClockwiseContourIntegral;", U"\u2233"},
        {"&fjlig;", U"fj"},
        // Names that need their ';', unknown names, a lone '&': as written.
        {"&hellip", U"&hellip"},
        {"&hellip;", U"\u2026"},
        {"&Amp;", U"&Amp;"},
        {"&foo;", U"&foo;"},
        {"&", U"&"},
        {"a & b", U"a & b"},
        {"&;", U"&;"},
        {"&&amp;", U"&&"},
        {"&\xD0\x96", U"&\u0416"},
        // Numeric.
        {"&#1055&#1088;&#x438;&#X432", U"\u041F\u0440\u0438\u0432"},
        {"&#65;5", U"A5"},
        {"&#x41g", U"Ag"},
        {"&#xAbC;&#x0000000041;&#x00000416", U"\u0ABCA\u0416"},
        {"&#00000000065&#99999999;", U"A\uFFFD"},
        {"&#0000065", U"A"},
        {"&#x000041;", U"A"},
        {"&#0", U"\uFFFD"},
        {"&#x110000;", U"\uFFFD"},
        {"&#xD800", U"\uFFFD"},
        {"&#xDFFF;", U"\uFFFD"},
        {"&#9999999999", U"\uFFFD"},
        {"&#x10FFFF;", U"\U0010FFFF"},
        {"&#128;", U"\u20AC"},
        {"&#x9F", U"\u0178"},
        {"&#129;", U"\u0081"},
        {"&#1;", U"\u0001"},
        {"&#xFFFF;", U"\uFFFF"},
        {"&#13;", U"\r"},
        // Not numeric after all: as written.
        {"&#", U"&#"},
        {"&#;", U"&#;"},
        {"&#x", U"&#x"},
        {"&#xg;", U"&#xg;"},
        {"&#a", U"&#a"},
    };
    // Alone, and amid enough text for the block-wise path.
    const std::string pad(80, ' ');
    for (const Case& c : cases) {
        SCOPED_TRACE(Escaped(c.text));
        EXPECT_EQ(Escaped(DecodeReferences(c.text)), Escaped(Utf8(c.decoded)));
        // Here a space ends the reference, where above it ran to the end of the text; both must
        // decode alike.
        EXPECT_EQ(Escaped(DecodeReferences(pad + c.text + pad)),
                  Escaped(pad + Utf8(c.decoded) + pad));
    }
}

TEST(Decode, EveryNameDecodesWithAndWithoutWhatFollows) {
    // The size of the HTML standard's table of names, in which a name with and without its
    // semicolon counts as two entries.
    ASSERT_EQ(NamedReferenceCount(), 2231u);
    std::size_t legacy = 0;
    for (std::size_t i = 0; i < NamedReferenceCount(); ++i) {
        const NamedReference& r = NamedReferenceAt(i);
        SCOPED_TRACE(std::string(r.name));
        std::u32string chars(1, r.first);
        // A few names stand for two characters; zero in second means there is only one.
        if (r.second != 0) chars += r.second;
        const std::string name(r.name);
        EXPECT_EQ(DecodeReferences("x&" + name + " y"), "x" + Utf8(chars) + " y");
        // The table keeps the semicolon as part of the name, so a name without one is a legacy
        // name that may stand unterminated.
        if (name.back() != ';') {
            ++legacy;
            // Inside a word a legacy name still matches, as in text content.
            EXPECT_EQ(DecodeReferences("&" + name + "zz"), Utf8(chars) + "zz");
        } else {
            // Without its semicolon the name may still start with a legacy one: &notin gives ¬
            // followed by "in". The expected value therefore comes from decoding the shortened
            // name alone, and the letters after it must change nothing.
            EXPECT_EQ(DecodeReferences("&" + name.substr(0, name.size() - 1) + "Zq"),
                      DecodeReferences("&" + name.substr(0, name.size() - 1)) + "Zq");
        }
    }
    EXPECT_EQ(legacy, 106u);
}

TEST(Decode, KeepsWhatTheCodePageLacksAsWritten) {
    const DecodeCharset cp1251 = DecodeCharset::Windows1251();
    // Expected values are Windows-1251 bytes: Ж is C6 and the euro sign 88, which &#128; also
    // reaches through its Windows-1252 reading. &#0 stands for U+FFFD, which the code page lacks,
    // so it stays as written, and &fjlig; decodes because both of its letters are ASCII.
    const std::pair<std::string, std::string> cases[] = {
        {"&#1046;&#x416&#1046", "\xC6\xC6\xC6"},
        {"&laquo;&raquo&nbsp;&#8364;&#128;", "\xAB\xBB\xA0\x88\x88"},
        {"&#9731; &#x2603 &nGt; &hellip &#0", "&#9731; &#x2603 &nGt; &hellip &#0"},
        {"&fjlig;&amp", "fj&"},
        {"\xC6&lt;", "\xC6<"},
    };
    for (const auto& [text, decoded] : cases) {
        SCOPED_TRACE(Escaped(text));
        EXPECT_EQ(Escaped(DecodeReferences(text, cp1251)), Escaped(decoded));
    }
    // UTF-8 on its way to the code page: the same references stay.
    EXPECT_EQ(DecodeReferences("&#1046;&#9731;&hellip;&laquo;&nGt;&check;\xE2\x98\x83",
                               DecodeCharset::Utf8Within1251()),
              "Ж&#9731;…«&nGt;&check;☃");
}

TEST(Decode, RewritesLineBreaksWhenAsked) {
    // Holds a CRLF, a lone LF and two lone CRs, one of them last. Three of the breaks directly
    // follow a reference without a semicolon, which they must end without being lost.
    const std::string text = "a&amp\r\nb&#65\nc&lt\rd\r";
    const std::pair<LineEnds, std::string> cases[] = {
        {LineEnds::Keep, "a&\r\nbA\nc<\rd\r"},
        {LineEnds::CrLf, "a&\r\nbA\r\nc<\r\nd\r\n"},
        {LineEnds::Lf, "a&\nbA\nc<\nd\n"},
    };
    for (const auto& [ends, decoded] : cases) {
        // DecodeText writes through a bare pointer, so the buffer has to be big enough beforehand;
        // CrLf can make the result longer than the text. The returned end pointer then gives the
        // real length.
        std::string out(DecodedRoom(text.size()), '\0');
        out.resize(DecodeText(text, DecodeCharset::Utf8(), ends, out.data()) - out.data());
        EXPECT_EQ(Escaped(out), Escaped(decoded));
    }
}

TEST(Decode, CutsOnlyWhereNoReferenceIsOpen) {
    // The number is how much of the text can be decoded before more arrives. "a &amp" is cut at 2,
    // since a longer name could follow, but "a &#65x" is taken whole because x ends the number. A
    // final CR waits for a possible LF. The longest name has 32 characters with its semicolon, so
    // 31 letters may still become a name and 32 cannot, giving 1 and 34.
    const std::pair<std::string, std::size_t> cases[] = {
        {"abc", 3},
        {"a &", 2},
        {"a &amp", 2},
        {"a &amp;", 7},
        {"a &#", 2},
        {"a &#x", 2},
        {"a &#x41", 2},
        {"a &#65x", 7},
        {"a &#xq", 6},
        {"a\r", 1},
        {"a\r\n", 3},
        {"&#1234", 0},
        {"x&" + std::string(31, 'a'), 1},
        {"x&" + std::string(32, 'a'), 34},
        {"&#12;&#", 5},
    };
    for (const auto& [text, cut] : cases) {
        SCOPED_TRACE(Escaped(text));
        EXPECT_EQ(LastDecodeCut(text), cut);
    }
}

// Feeds text to a stream in parts cut at every place given, and joins what it writes.
std::string Streamed(const std::string& text, const std::vector<std::size_t>& cuts,
                     DecodeCharset charset, std::size_t* largestPiece = nullptr) {
    std::string out;
    ReferenceStream stream(charset, [&](std::string_view piece) {
        out += piece;
        if (largestPiece != nullptr) *largestPiece = std::max(*largestPiece, piece.size());
    });
    std::size_t at = 0;
    // Cuts must be in rising order and within the text, as cut - at is unsigned. Two equal cuts
    // feed an empty part, which must change nothing.
    for (const std::size_t cut : cuts) {
        stream.Decode(std::string_view(text).substr(at, cut - at));
        at = cut;
    }
    stream.Decode(std::string_view(text).substr(at));
    // Only now does the stream know that no more text follows, so a reference left open at the
    // end, such as a last &#65, can be settled. It must come before out is returned, since the
    // callback appends to it.
    stream.Finish();
    return out;
}

TEST(Decode, StreamCutAnywhereGivesTheWhole) {
    const std::string texts[] = {
        "&amp;&amp&ampx &notin; &notit; &CounterClockwiseContourIntegral; &#1046&#x416;a",
        "&#0;&#x110000;&#9999999999;&#128&#xD800 &# &#x &#; &; & end&",
        "\xD0\x96&#9731;&nGt;\r\n&lt\r&#65",
    };
    for (const DecodeCharset charset : {DecodeCharset::Utf8(), DecodeCharset::Windows1251()}) {
        for (const std::string& text : texts) {
            const std::string whole = DecodeReferences(text, charset);
            for (std::size_t a = 0; a <= text.size(); ++a) {
                // The first cut takes every position, so stepping the second by 3 saves time and
                // still leaves no place uncut. Starting at a includes an empty middle part.
                for (std::size_t b = a; b <= text.size(); b += 3) {
                    SCOPED_TRACE(Escaped(text.substr(0, a)) + " | " +
                                 Escaped(text.substr(a, b - a)) + " | " + Escaped(text.substr(b)));
                    ASSERT_EQ(Escaped(Streamed(text, {a, b}, charset)), Escaped(whole));
                }
            }
        }
    }
}

TEST(Decode, StreamHoldsLittleOfAnEndlessNumber) {
    const std::size_t n = 1 << 20;
    // The zeros test a number that stays small however long it gets, the nines one that would
    // overflow any integer type if it were simply added up. The nines must count as out of range:
    // U+FFFD in UTF-8, and left as written for Windows-1251.
    const std::string zeros(n, '0'), nines(n, '9');
    struct {
        std::string text;
        DecodeCharset charset;
        std::string decoded;
    } cases[] = {
        {"&#" + zeros + "65;b", DecodeCharset::Windows1251(), "Ab"},
        {"&#x" + zeros + "416", DecodeCharset::Windows1251(), "\xC6"},
        {"&#" + zeros + "9731;", DecodeCharset::Windows1251(), "&#" + zeros + "9731;"},
        {"&#" + nines + ";x", DecodeCharset::Windows1251(), "&#" + nines + ";x"},
        {"&#" + nines + ";x", DecodeCharset::Utf8(), "\xEF\xBF\xBDx"},
    };
    for (const auto& c : cases) {
        // Only the start is shown, as some expected texts are over a million bytes long.
        SCOPED_TRACE(Escaped(c.decoded.substr(0, 20)));
        std::vector<std::size_t> cuts;
        for (std::size_t at = 4096; at < c.text.size(); at += 4096) cuts.push_back(at);
        std::size_t largest = 0;
        // Compared as a bool so that a failure does not print both long texts.
        EXPECT_EQ(Streamed(c.text, cuts, c.charset, &largest) == c.decoded, true);
        // Twice the 4096-byte part. Even a reference of a million digits that comes out as written
        // has to arrive in pieces of this size, not as one collected string.
        EXPECT_LE(largest, 8192u);
    }
}

// Decoding what the converter writes gives back its input, line for line,
// under every combination of the options that shape only the references.
// U+0080 to U+009F are left out: the converter writes them as &#128; to
// &#159;, which browsers, and this decoder, read as Windows-1252 characters.
TEST(Decode, GivesBackWhatTheConverterWasGiven) {
    // A fixed seed, with the values drawn by plain remainders, gives the same lines on each run,
    // so a failure can be repeated.
    std::mt19937 random(20261221);
    const std::u32string pool =
        U"Съешь же ещё этих мягких французских булок ЁёЇїЎў &<>\"';#xXaAfF0123456789 "
        U"\u00A0\u00AB\u00BB\u2014\u20AC\u2116\u00E9\u4E2D\U0001F600\uFFFD\uFFFF\u0001\u007F";
    std::vector<std::u32string> lines(300);
    for (std::u32string& line : lines) {
        // From 0 to 39 characters, so empty lines are covered too.
        const std::size_t size = random() % 40;
        for (std::size_t i = 0; i < size; ++i) {
            char32_t c = pool[random() % pool.size()];
            // About one character in eight comes from the whole Unicode range instead of the pool.
            // Surrogates, which UTF-8 cannot carry, line breaks, NUL and the range named above are
            // drawn again.
            if (random() % 8 == 0) {
                do {
                    c = random() % 0x110000;
                } while ((c >= 0xD800 && c <= 0xDFFF) || (c >= 0x80 && c <= 0x9F) || c == 0 ||
                         c == '\r' || c == '\n');
            }
            line += c;
        }
    }
    // Five flags give 32 combinations. The alignment follows the two lowest bits, so it is tied to
    // SemiBox and HexBox and not varied by itself: bits 6 has HexBox, MPAscii and alignment 2.
    for (int bits = 0; bits < 32; ++bits) {
        ConversionOptions o;
        o.SemiBox = bits & 1;
        o.HexBox = bits & 2;
        o.MPAscii = bits & 4;
        o.ParBox = bits & 8;
        o.ListBox = bits & 16;
        o.LAlignBox = bits % 4;
        o.LTypeBox = bits % 3 == 0 ? ListOrdered : ListUnordered;
        SCOPED_TRACE(bits);
        // Made from the same options as the conversion, and used only to learn the markup around a
        // line so that it can be removed before decoding.
        const LineConverter converter(o);
        for (const std::u32string& line : lines) {
            const std::string text = Utf8(line);
            std::string converted = ConvertLine(text, o);
            // Checked before the cut, because the length below is unsigned and would wrap if the
            // markup were not there.
            ASSERT_TRUE(converted.starts_with(converter.Prefix()));
            ASSERT_TRUE(converted.ends_with(converter.Suffix()));
            converted = converted.substr(
                converter.Prefix().size(),
                converted.size() - converter.Prefix().size() - converter.Suffix().size());
            // With SemiBox off this also shows that a digit or letter after a reference is not
            // read as part of its number.
            ASSERT_EQ(Escaped(DecodeReferences(converted)), Escaped(text)) << Escaped(converted);
            // The Windows-1251 way, for the lines the code page holds.
            std::string bytes;
            bool holds = true;
            for (const char32_t c : line) {
                const int b = UnicodeToCp1251(c);
                // A negative result means the code page lacks the character. The byte added for it
                // is meaningless, but such a line is skipped before bytes is used.
                holds = holds && b >= 0;
                bytes += static_cast<char>(b);
            }
            if (!holds) continue;
            std::string cp1251 = ConvertLine(bytes, o, Encoding::Windows1251);
            cp1251 =
                cp1251.substr(converter.Prefix().size(), cp1251.size() - converter.Prefix().size() -
                                                             converter.Suffix().size());
            ASSERT_EQ(Escaped(DecodeReferences(cp1251, DecodeCharset::Windows1251())),
                      Escaped(bytes));
        }
    }
}

}  // namespace
}  // namespace zorvane
