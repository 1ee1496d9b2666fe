// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "detect/detect.h"

namespace zorvane::detect {
namespace {

// Checks the charset names and the code page tables. Each charset's display and command names must
// lead back to it through ParseCharset, and the tables are then indexed by byte to see that known
// characters sit where they belong.
TEST(Charsets, NamesParseBack) {
    for (Charset c :
         {Charset::Windows1251, Charset::Koi8R, Charset::Koi8U, Charset::Ibm866, Charset::Iso88595,
          Charset::MacCyrillic, Charset::Utf8, Charset::Utf16LE, Charset::Utf16BE}) {
        SCOPED_TRACE(std::string(DisplayName(c)));
        EXPECT_EQ(ParseCharset(DisplayName(c)), c);
        EXPECT_EQ(ParseCharset(CommandName(c)), c);
    }
    EXPECT_EQ(ParseCharset("CP1251"), Charset::Windows1251);
    // Without a byte order the name could mean either UTF-16 charset, so it gives none.
    EXPECT_EQ(ParseCharset("utf-16"), std::nullopt);
    EXPECT_EQ(ParseCharset(""), std::nullopt);
}

// The letter Ж and a byte each page leaves undefined, where there is one.
TEST(Charsets, CodePagesHoldTheirLetters) {
    struct Row {
        Charset charset;
        unsigned char zhe;
    };
    for (const Row& r : {Row{Charset::Windows1251, 0xC6}, Row{Charset::Koi8R, 0xF6},
                         Row{Charset::Koi8U, 0xF6}, Row{Charset::Ibm866, 0x86},
                         Row{Charset::Iso88595, 0xB6}, Row{Charset::MacCyrillic, 0x86}}) {
        SCOPED_TRACE(std::string(DisplayName(r.charset)));
        EXPECT_EQ(CodePage(r.charset)[r.zhe], u'Ж');
        EXPECT_EQ(CodePage(r.charset)['A'], u'A');
    }
    // An undefined byte stands for the code point of the same number, here U+0098.
    EXPECT_EQ(CodePage(Charset::Windows1251)[0x98], 0x98);
}

}  // namespace
}  // namespace zorvane::detect
