#include "platform/core/codec.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zorvane::platform {
namespace {

TEST(Codec, EveryByteRoundTripsAndAsciiIsIdentity) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const char16_t cp = Cp1251ToUnicode(static_cast<unsigned char>(b));
        if (b < 0x80) {
            EXPECT_EQ(cp, b);
        }
        EXPECT_EQ(UnicodeToCp1251(cp), static_cast<unsigned char>(b));
        all.push_back(static_cast<char>(b));
    }
    const QString text = DecodeCp1251(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(EncodeCp1251(text), all);
}

TEST(Codec, KnownMappings) {
    struct Case {
        unsigned char byte;
        char16_t cp;
    };
    const Case cases[] = {
        {0xC0, u'А'}, {0xFF, u'я'},   {0xA8, u'Ё'},   {0xB8, u'ё'}, {0xB9, u'№'},
        {0x88, u'€'}, {0x98, 0x0098}, {0xA0, 0x00A0}, {0x80, u'Ђ'}, {0xA5, u'Ґ'},
        {0x96, u'–'}, {0x99, u'™'},   {0x41, u'A'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(Cp1251ToUnicode(c.byte), c.cp);
        EXPECT_EQ(UnicodeToCp1251(c.cp), c.byte);
    }
}

// The reverse lookup must answer for exactly the 256 images, over all of Unicode.
TEST(Codec, ReverseLookupKnowsOnlyTheCodePage) {
    std::set<char32_t> images;
    for (int b = 0; b < 256; ++b) images.insert(Cp1251ToUnicode(static_cast<unsigned char>(b)));
    ASSERT_EQ(images.size(), 256u);
    int found = 0;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        const auto byte = UnicodeToCp1251(cp);
        if (!byte) continue;
        ++found;
        ASSERT_TRUE(images.count(cp)) << std::hex << static_cast<unsigned>(cp);
        ASSERT_EQ(Cp1251ToUnicode(*byte), cp) << std::hex << static_cast<unsigned>(cp);
    }
    EXPECT_EQ(found, 256);
}

TEST(Codec, EncodeReplacesWhatTheCodePageLacks) {
    struct Case {
        const char16_t* text;
        std::string bytes;
    };
    const Case cases[] = {
        {u"Жb",
         "\xC6"
         "b"},
        {u"a\u4E00b", "a?b"},
        {u"\u0450", "?"},         // between mapped Cyrillic letters
        {u"\u0081", "?"},         // between mapped Latin-1 signs
        {u"x\xD800y", "x?y"},     // lone high surrogate
        {u"x\xDC00y", "x?y"},     // lone low surrogate
        {u"\xD800", "?"},         // high surrogate at the end
        {u"\U0001F600!", "?!"},   // a pair is one character
        {u"\xDC00\xD800", "??"},  // a reversed pair is two lone halves
        {u"", ""},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(EncodeCp1251(text), c.bytes);
    }
}

TEST(Codec, DecodeKeepsNulAndLength) {
    const std::string bytes("\xC6\0\x98", 3);
    const QString text = DecodeCp1251(bytes);
    ASSERT_EQ(text.size(), 3);
    EXPECT_EQ(text[0], QChar(u'Ж'));
    EXPECT_EQ(text[1], QChar(u'\0'));
    EXPECT_EQ(text[2], QChar(char16_t{0x98}));
}

TEST(Codec, DecodeBreaksMakesEveryBreakOneLf) {
    EXPECT_EQ(DecodeCp1251Breaks(std::string("\r\xC6\r\n\0\r\r\n\x98\r", 10)),
              QString::fromUtf16(u"\n\u0416\n\0\n\n\u0098\n", 8));
    EXPECT_EQ(DecodeCp1251Breaks(""), QString());
    // Every place of a CR, an LF and a high byte in runs of ASCII around the
    // eight-byte steps, against a plain decode and replace.
    for (std::size_t size = 1; size <= 24; ++size) {
        for (std::size_t at = 0; at < size; ++at) {
            for (const char odd : {'\r', '\n', '\xC6', '\x80'}) {
                std::string bytes(size, 'a');
                bytes[at] = odd;
                bytes[size - 1 - at / 2] = '\r';
                QString expected = DecodeCp1251(bytes);
                expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                    .replace(u'\r', u'\n');
                SCOPED_TRACE(testing::Message() << size << " " << at << " " << int(odd));
                EXPECT_EQ(DecodeCp1251Breaks(bytes), expected);
            }
        }
    }
}

}  // namespace
}  // namespace zorvane::platform
