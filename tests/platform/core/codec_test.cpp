// SPDX-License-Identifier: MIT
#include "platform/core/codec.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/encoding.h"

namespace zorvane::platform {
namespace {

// Qt's codec at the file edges and the engine's own table must agree on
// every byte, or a file would not convert as the engine's rules say.
TEST(Codec, QtCodecAgreesWithTheEngineAndRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const QString text = DecodeCp1251(all);
    ASSERT_EQ(text.size(), 256);
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(text[b].unicode(), Cp1251ToUnicode(static_cast<unsigned char>(b))) << b;
    }
    EXPECT_EQ(EncodeCp1251(text), all);
    EXPECT_EQ(EncodeUtf8(text), Cp1251ToUtf8(all));
}

// The engine's reverse lookup answers for exactly the 256 images.
TEST(Codec, EngineReverseLookupKnowsOnlyTheCodePage) {
    std::set<char32_t> images;
    for (int b = 0; b < 256; ++b) images.insert(Cp1251ToUnicode(static_cast<unsigned char>(b)));
    ASSERT_EQ(images.size(), 256u);
    int found = 0;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        const int byte = UnicodeToCp1251(cp);
        if (byte < 0) continue;
        ++found;
        ASSERT_TRUE(images.count(cp)) << std::hex << static_cast<unsigned>(cp);
        ASSERT_EQ(Cp1251ToUnicode(static_cast<unsigned char>(byte)), cp);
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
    EXPECT_EQ(DecodeUtf8Breaks(std::string("\rЖ\r\n\0\r\r\n😀\r", 13)),
              QString::fromUtf16(u"\n\u0416\n\0\n\n\U0001F600\n", 8));
    EXPECT_EQ(DecodeUtf8Breaks(""), QString());
    EXPECT_EQ(DecodeUtf8Breaks("a\nb"), QStringLiteral("a\nb"));
}

TEST(Codec, EncodeUtf8KeepsEveryCharacter) {
    EXPECT_EQ(EncodeUtf8(u"abc"), "abc");
    EXPECT_EQ(EncodeUtf8(QString::fromUtf16(u"Жук \U0001F600 \u4E2D")), "Жук 😀 中");
    EXPECT_EQ(EncodeUtf8(u""), "");
}

}  // namespace
}  // namespace zorvane::platform

namespace zorvane::platform {
namespace {

// What is typed into the output pane and saved: the code page's characters
// as bytes, the rest as references in the form the options give.
TEST(Codec, SavedOutputSpellsWhatTheCodePageLacks) {
    struct Case {
        const char16_t* text;
        bool hex, semi;
        std::string bytes;
    };
    const Case cases[] = {
        {u"ok ✓ 中", false, false, "ok &#10003 &#20013"},
        {u"ok ✓ 中", true, false, "ok &#x2713 &#x4E2D"},
        {u"ok ✓ 中", false, true, "ok &#10003; &#20013;"},
        {u"ok ✓ 中", true, true, "ok &#x2713; &#x4E2D;"},
        // A ';' only where what follows would run on into the number.
        {u"✓5 ✓; ✓a ✓<", false, false, "&#10003;5 &#10003;; &#10003a &#10003<"},
        {u"✓5 ✓a ✓g", true, false, "&#x2713;5 &#x2713;a &#x2713g"},
        {u"✓\n5", false, false, "&#10003\n5"},
        {u"✓中5", false, false, "&#10003&#20013;5"},
        // What the code page has stays a byte, next to a reference too.
        {u"Ж«€»✓Ж", false, false, "\xC6\xAB\x88\xBB&#10003\xC6"},
        {u"\U0001F600", false, false, "&#128512"},
        // An unpaired surrogate is U+FFFD, never '?'.
        {u"x\xD800y", false, false, "x&#65533y"},
        {u"x\xDC00", false, true, "x&#65533;"},
        {u"\xDC00\xD800", true, false, "&#xFFFD&#xFFFD"},
        {u"&#1046 <b>", false, false, "&#1046 <b>"},
        {u"", false, false, ""},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString() + (c.hex ? " hex" : "") + (c.semi ? " semi" : ""));
        EXPECT_EQ(EncodeCp1251WithReferences(text, c.hex, c.semi), c.bytes);
    }
}

}  // namespace
}  // namespace zorvane::platform
