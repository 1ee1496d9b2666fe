// SPDX-License-Identifier: MIT
#include "detect/detect.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace zorvane::detect {
namespace {

// Text in a single-byte code page; every character must be in it.
std::string Encode(std::u16string_view text, Charset charset) {
    // The page maps bytes to characters, so encoding searches it backwards: the index where a
    // character is found is its byte. Ж is found at 0xC6 in Windows-1251.
    const auto& page = CodePage(charset);
    std::string bytes;
    for (const char16_t c : text) {
        const auto* at = std::find(page.begin(), page.end(), c);
        // Fails the test but does not stop it, so a text with a character outside the page is
        // reported at the character itself.
        EXPECT_NE(at, page.end()) << "U+" << std::hex << static_cast<int>(c);
        bytes += static_cast<char>(at - page.begin());
    }
    return bytes;
}

std::u16string Decode(std::string_view bytes, Charset charset) {
    std::u16string text;
    // The cast keeps bytes from 0x80 up from becoming negative indices where char is signed.
    for (const char b : bytes) text += CodePage(charset)[static_cast<unsigned char>(b)];
    return text;
}

// Encodes each 16-bit unit by itself in one to three bytes, so the text must hold no surrogates.
// Ж, U+0416, takes the middle branch: 0xC0 | 0x10 gives D0 and 0x80 | 0x16 gives 96.
std::string Utf8(std::u16string_view text) {
    std::string out;
    for (const char16_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Writes the units as they come, without a mark and without checking surrogates, which lets the
// tests build both pairs and lone halves. П, U+041F, becomes 1F 04 in little-endian order and 04
// 1F in big-endian.
std::string Utf16(std::u16string_view text, bool bigEndian) {
    std::string out;
    for (const char16_t c : text) {
        const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

// Right means read as the text it was: KOI8-R and KOI8-U hold Russian alike,
// and lower-case Windows-1251 reads the same in x-mac-cyrillic but for я.
void ExpectReadRight(std::string_view bytes, std::u16string_view text) {
    const Detection d = Detect(bytes);
    // Decode needs a single-byte page, so a UTF-8 or UTF-16 answer must end the helper here.
    // ASSERT leaves only this function; the caller's loop goes on to its next text.
    ASSERT_TRUE(IsSingleByte(d.charset)) << DisplayName(d.charset);
    EXPECT_EQ(Decode(bytes, d.charset), text) << "read as " << DisplayName(d.charset);
}

// Every one of these was misread before (as KOI8-R, IBM866, UTF-16 or
// Windows-1251).
TEST(Detect, CapitalsInWindows1251) {
    const char16_t* const words[] = {
        u"ПРИВЕТ", u"МАМА",   u"ДОМ",   u"ВОДА",  u"СИСТЕМА", u"ПАПА",   u"СЛОВО",  u"СОЛНЦЕ",
        u"СТОЛ",   u"ШКОЛА",  u"ЗЕМЛЯ", u"ЛЕТО",  u"МОЛОКО",  u"АДРЕС",  u"АПТЕКА", u"БУМАГА",
        u"ВОЙНА",  u"ВОПРОС", u"ВХОД",  u"ВЫХОД", u"ДЕЛО",    u"ДОРОГА", u"ДУША",   u"ЗАВОД",
        u"КАРТА",  u"КОНЕЦ",  u"ЛОДКА", u"МЕСТО", u"МОРЕ",    u"НАРОД",  u"ОШИБКА",
    };
    for (const char16_t* word : words) {
        const std::u16string line = std::u16string(word) + u"\r\n";
        SCOPED_TRACE(Utf8(line));
        const std::string bytes = Encode(line, Charset::Windows1251);
        // Asks for the charset itself, not merely a reading that gives the same text as
        // ExpectReadRight does.
        EXPECT_EQ(Detect(bytes).charset, Charset::Windows1251);
    }
}

TEST(Detect, MisreadsOfShortTexts) {
    // Two letters are too few to tell: Windows-1251.
    EXPECT_EQ(Detect(Encode(u"Ёж", Charset::Windows1251)).charset, Charset::Windows1251);
    // The line break must not tip the answer, though it makes the input longer.
    EXPECT_EQ(Detect(Encode(u"Ёж\r\n", Charset::Windows1251)).charset, Charset::Windows1251);
    // One character above ASCII in valid UTF-8 is enough.
    EXPECT_EQ(Detect("\xD0\xAF").charset, Charset::Utf8);
    // D0 AF is Я, U+042F: the lead byte gives 0x400 and the second 0x2F.
    EXPECT_EQ(Detect("\xD0\xAF\n").charset, Charset::Utf8);
}

// FF FE is "яю" in Windows-1251, not a mark, unless the rest is UTF-16.
TEST(Detect, WindowsTextStartingWithTheBytesOfAMark) {
    // The first text is the two mark bytes with nothing after them. The fourth is 8 bytes long, so
    // an odd length cannot rule UTF-16 out there, as it can for the 5 bytes of the second.
    const char16_t* const texts[] = {
        u"яю",
        u"яюшка",
        u"яю: привет, мир",
        u"яюПРИВЕТ",
        u"яю\r\nВечор, ты помнишь, вьюга злилась, на мутном небе мгла носилась",
    };
    for (const char16_t* text : texts) {
        SCOPED_TRACE(Utf8(text));
        const Detection d = Detect(Encode(text, Charset::Windows1251));
        EXPECT_EQ(d.charset, Charset::Windows1251);
        // A length of 2 here would make a caller that skips the mark lose the letters яю.
        EXPECT_EQ(d.markLength, 0u);
    }
}

TEST(Detect, MarksDecideWhenTheRestAgrees) {
    const std::u16string text = u"Мороз и солнце; день чудесный!\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        Charset charset;
        std::size_t mark;
    };
    // The mark column is in bytes, and 0 where the leading bytes belong to the text. The pair D83D
    // DE00 is one character, U+1F600, while DC00 alone has no first half. The odd-length case adds
    // one byte to the 64 that the 32 characters take.
    const Case cases[] = {
        {"UTF-8", "\xEF\xBB\xBF" + Utf8(text), Charset::Utf8, 3},
        {"UTF-8, ASCII after the mark", "\xEF\xBB\xBFplain", Charset::Utf8, 3},
        {"UTF-16LE", "\xFF\xFE" + Utf16(text, false), Charset::Utf16LE, 2},
        {"UTF-16BE", "\xFE\xFF" + Utf16(text, true), Charset::Utf16BE, 2},
        {"UTF-16LE, Chinese", "\xFF\xFE" + Utf16(u"中文文本", false), Charset::Utf16LE, 2},
        {"UTF-16LE, a pair", "\xFF\xFE" + Utf16(u"a\xD83D\xDE00", false), Charset::Utf16LE, 2},
        // What the rest contradicts is no mark.
        {"UTF-8 mark before Windows-1251", "\xEF\xBB\xBF" + Encode(text, Charset::Windows1251),
         Charset::Windows1251, 0},
        {"UTF-16 of odd length", "\xFF\xFE" + Utf16(text, false) + "x", Charset::Windows1251, 0},
        {"UTF-16 with a lone surrogate", "\xFF\xFE" + Utf16(u"ab\xDC00", false),
         Charset::Windows1251, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Detection d = Detect(c.bytes);
        EXPECT_EQ(d.charset, c.charset) << DisplayName(d.charset);
        EXPECT_EQ(d.markLength, c.mark);
    }
    // Without a mark, UTF-16 is told by its zero and 0x04 bytes.
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "UTF-16BE without a mark" : "UTF-16LE without a mark");
        // Russian letters have 0x04 as their high byte, while spaces, punctuation and the line
        // break have zero; which side of each unit these fall on gives the byte order.
        const Detection d = Detect(Utf16(text, bigEndian));
        EXPECT_EQ(d.charset, bigEndian ? Charset::Utf16BE : Charset::Utf16LE);
        EXPECT_EQ(d.markLength, 0u);
        // English text has no 0x04 bytes, so here the zeros alone must give the order.
        EXPECT_EQ(Detect(Utf16(u"plain text", bigEndian)).charset, d.charset);
    }
    // One zero byte is not enough for UTF-16, even at an even length. The length is passed because
    // a string built from the bare literal would end at the zero and be empty.
    EXPECT_EQ(Detect(std::string("\0abc", 4)).charset, Charset::Windows1251);
    // A sample cut inside a unit or a character is no fault.
    EXPECT_EQ(Detect("\xFF\xFE" + Utf16(text, false).substr(0, 9), false).charset,
              Charset::Utf16LE);
    // The same bytes get two answers: D0 opens a two-byte character, which a sample (false) may
    // cut short but a complete input (true) may not.
    EXPECT_EQ(Detect("\xEF\xBB\xBF\xD0", false).charset, Charset::Utf8);
    EXPECT_NE(Detect("\xEF\xBB\xBF\xD0", true).charset, Charset::Utf8);
}

TEST(Detect, EveryPageInEveryCase) {
    const std::u16string texts[] = {
        u"Мороз и солнце; день чудесный! Ещё ты дремлешь, друг прелестный",
        u"система",
        u"объём",
        u"Вечор, ты помнишь, вьюга злилась, на мутном небе мгла носилась; луна, как бледное пятно, "
        u"сквозь тучи мрачные желтела, и ты печальная сидела. А нынче... погляди в окно: под "
        u"голубыми небесами великолепными коврами, блестя на солнце, снег лежит.",
    };
    for (const std::u16string& text : texts) {
        std::u16string upper = text, title = text;
        bool start = true;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            // The range а to я is contiguous and leaves out ё, which is why ё is handled apart:
            // capitals of the range lie 0x20 lower, but Ё, U+0401, lies 0x50 below ё, U+0451.
            const bool letter = c >= u'а' && c <= u'я';
            const char16_t capital =
                letter ? static_cast<char16_t>(c - 0x20) : (c == u'ё' ? u'Ё' : c);
            upper[i] = capital;
            title[i] = start ? capital : c;
            // A lower-case letter clears start and a space or punctuation mark sets it again, so
            // система becomes Система.
            start = !(letter || c == u'ё');
        }
        // as_const gives all three pointers the same type; without it the braced list would mix
        // pointers to const and non-const strings and would not compile.
        for (const std::u16string* cased : {&text, &std::as_const(upper), &std::as_const(title)}) {
            for (const Charset charset : kSingleByte) {
                SCOPED_TRACE(Utf8(*cased) + " in " + std::string(DisplayName(charset)));
                ExpectReadRight(Encode(*cased, charset), *cased);
            }
            // UTF-8 must be named exactly, while the single-byte pages above need only give the
            // right text.
            EXPECT_EQ(Detect(Utf8(*cased)).charset, Charset::Utf8);
        }
    }
}

// Readings far behind drop out of a long text's count; the rest read on.
TEST(Detect, LongTextsInEveryPage) {
    std::u16string text;
    // Counted in characters, which is also the byte count after Encode, since each character
    // becomes one byte.
    while (text.size() < 70'000)
        text += u"Мороз и солнце; день чудесный! Ещё ты дремлешь, друг прелестный.\r\n";
    for (const Charset charset : kSingleByte) {
        SCOPED_TRACE(std::string(DisplayName(charset)));
        ExpectReadRight(Encode(text, charset), text);
    }
}

TEST(Detect, WhatCannotBeToldIsWindows1251) {
    // Empty input has no evidence at all and still gets an answer, the same fallback as the other
    // cases here.
    EXPECT_EQ(Detect("").charset, Charset::Windows1251);
    EXPECT_TRUE(Detect("plain text\r\n").ascii);
    EXPECT_FALSE(Detect("\xC6").ascii);
    std::string junk;
    // Gives bytes 1 to 255 and never zero, so the junk has no zero bytes to suggest UTF-16. 7919
    // shares no factor with 255, so each run of 255 steps goes through all of those values once
    // before the sequence repeats.
    for (int i = 0; i < 4000; ++i) junk += static_cast<char>((i * 7919) % 255 + 1);
    EXPECT_EQ(Detect(junk).charset, Charset::Windows1251);
    // One letter over and over, in any page's bytes.
    for (const char letter : {'\xC6', '\xF6', '\xE0', '\x86'}) {
        // Going through unsigned char makes the trace print 198 for 0xC6, where a signed char
        // would print -58.
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(letter)));
        // 5000 bytes of one letter are long but tell nothing about which letters follow which, so
        // length alone must not favour another page.
        EXPECT_EQ(Detect(std::string(5000, letter)).charset, Charset::Windows1251);
    }
    // Quotes and dashes around English words, which other pages read as
    // letters standing alone.
    EXPECT_EQ(Detect("Fortunately, with the source format \x93"
                     "3.0 (quilt)\x94 it is now\n"
                     "When using the older source \x93"
                     "1.0\x94, it's also possible\n"
                     "with \x97 GNOME or KDE is fine \x97 \"a\", \"an\"\n"
                     "Focus on *what* was changed \x97 who, how and when\n"
                     "in \x93"
                     "3.0 (quilt)\x94 format; see \x93"
                     "1.0\x94, binary files\n")
                  .charset,
              Charset::Windows1251);
    // Broken UTF-8 is judged as bytes.
    EXPECT_TRUE(IsSingleByte(Detect(Utf8(u"Привет") + "\xC3(").charset));
}

}  // namespace
}  // namespace zorvane::detect
