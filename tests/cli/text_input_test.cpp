// SPDX-License-Identifier: MIT
#include "cli/text_input.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <random>
#include <string>
#include <vector>

#include "cli/failure.h"
#include "support/test_files.h"

namespace zorvane::cli {
namespace {

using platform::testing::ScratchDir;
using platform::testing::WriteBytes;

std::string Iconv(const std::string& utf8, const char* to) {
    const iconv_t cd = ::iconv_open(to, "UTF-8");
    std::string out(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size(), outLeft = out.size();
    char* at = out.data();
    EXPECT_NE(::iconv(cd, &in, &inLeft, &at, &outLeft), static_cast<std::size_t>(-1)) << to;
    ::iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// All that the input gives, read in blocks of odd sizes.
std::string ReadAll(TextInput& in, std::mt19937& random) {
    std::string all, block(5000, '\0');
    for (;;) {
        const std::size_t size = 1 + random() % block.size();
        const std::size_t got = in.Read(block.data(), size);
        if (got == 0) return all;
        all.append(block, 0, got);
    }
}

// Some 200 KiB of text, longer than the sample and its blocks, cut into
// files anywhere (in a character too): what comes out is the text in UTF-8,
// whatever the charset, the cuts and the reads.
TEST(TextInput, DecodesEveryCharsetAcrossItsSampleBlocksAndFiles) {
    struct Case {
        const char* from;
        const char* iconvName;
        const char* extra;
    };
    const Case cases[] = {
        {"koi8-r", "KOI8-R", "═"},   {"ibm866", "IBM866", "░"}, {"iso-8859-5", "ISO-8859-5", "§"},
        {"utf-8", "UTF-8", "😀"},     {"auto", "UTF-8", "😀"},    {"utf-16", "UTF-16LE", "😀"},
        {"utf-16", "UTF-16BE", "😀"},
    };
    std::mt19937 random(7);
    ScratchDir dir;
    for (const Case& c : cases) {
        std::string text;
        const std::string pieces[] = {"Ёж ", "и ", "ЁЛКА", "\r\n", "\n", "5", c.extra, "x"};
        while (text.size() < 200'000) text += pieces[random() % std::size(pieces)];
        const std::string bytes = Iconv(text, c.iconvName);
        for (int round = 0; round < 4; ++round) {
            std::vector<std::string> names;
            std::size_t at = 0;
            for (int f = 0; f < round; ++f) {
                const std::size_t cut = at + random() % (bytes.size() - at);
                names.push_back((dir / ("part" + std::to_string(f))).string());
                WriteBytes(names.back(), bytes.substr(at, cut - at));
                at = cut;
            }
            names.push_back((dir / "last").string());
            WriteBytes(names.back(), bytes.substr(at));
            SCOPED_TRACE(std::string(c.from) + " from " + c.iconvName + " in " +
                         std::to_string(names.size()) + " files");
            TextInput in(names, *ParseInputCharset(c.from), Encoding::Windows1251);
            EXPECT_EQ(in.engine(), Encoding::Utf8);
            EXPECT_EQ(ReadAll(in, random), text);
        }
    }
}

// A bad byte far into the second file is named by that file and its own line
// and column, however the files are read.
TEST(TextInput, NamesAnInvalidBytesFileLineAndColumn) {
    std::string second;
    for (int i = 0; i < 20'000; ++i) second += "Да 中\r\n";  // past the sample and a block
    const std::string bad = "абв \xED\xA0\x80";
    ScratchDir dir;
    WriteBytes(dir / "a.txt", "one\ntwo Ж");
    WriteBytes(dir / "b.txt", second + bad);
    std::mt19937 random(3);
    TextInput in({(dir / "a.txt").string(), (dir / "b.txt").string()}, *ParseInputCharset("utf-8"),
                 Encoding::Utf8);
    try {
        ReadAll(in, random);
        ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.status(), kExitFailure);
        EXPECT_EQ(std::string(f.what()), (dir / "b.txt").string() + ":20001:5: invalid UTF-8");
    }
}

TEST(TextInput, Utf16WithoutAMarkTakesTheOrderItsTextShows) {
    EXPECT_EQ(Utf16Order(std::string("\x04\x1F\x04\x40", 4)), detect::Charset::Utf16BE);  // "Пр"
    EXPECT_EQ(Utf16Order(std::string("\x1F\x04\x40\x04", 4)), detect::Charset::Utf16LE);
    EXPECT_EQ(Utf16Order(std::string("a\0b\0", 4)), detect::Charset::Utf16LE);
    EXPECT_EQ(Utf16Order(std::string("\0a\0b", 4)), detect::Charset::Utf16BE);
    EXPECT_EQ(Utf16Order(""), detect::Charset::Utf16LE);  // a tie
}

}  // namespace
}  // namespace zorvane::cli
