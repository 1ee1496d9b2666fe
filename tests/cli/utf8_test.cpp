#include "cli/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/failure.h"

namespace zorvane::cli {
namespace {

// The checked bytes, or "error: " and the message.
std::string Check(const std::vector<std::string>& blocks) {
    Utf8Validator validator;
    std::string out;
    try {
        for (const auto& block : blocks) validator.Check(block, out);
        validator.Finish();
    } catch (const Failure& f) {
        EXPECT_EQ(f.status(), kExitFailure);
        return std::string("error: ") + f.what();
    }
    return out;
}

struct CheckCase {
    const char* name;
    std::vector<std::string> blocks;
    std::string expected;
};

// Any Unicode text passes unchanged, however the blocks cut it; only a
// byte-order mark at the very start is dropped.
TEST(Utf8Validator, PassesAnyUnicodeText) {
    const CheckCase cases[] = {
        {"empty", {}, ""},
        {"ASCII and breaks pass", {"a\r\nb\rc\n"}, "a\r\nb\rc\n"},
        {"Russian letters and signs", {"Жж Ёё €№«»\u00A0"}, "Жж Ёё €№«»\u00A0"},
        {"outside Windows-1251", {"中 ≈ 😀 \U0010FFFF"}, "中 ≈ 😀 \U0010FFFF"},
        {"long ASCII runs",
         {"abcdefghijklmnop\r\nqrstuvwxyz012345Ж"},
         "abcdefghijklmnop\r\nqrstuvwxyz012345Ж"},
        {"two-byte character split by a block end", {"\xD0", "\x96"}, "Ж"},
        {"four-byte character over three blocks",
         {"a\xF0", "\x9F\x98",
          "\x80"
          "b"},
         "a😀b"},
        {"byte-order mark dropped", {"\xEF\xBB\xBFЖ"}, "Ж"},
        {"byte-order mark split", {"\xEF", "\xBB", "\xBF", "a"}, "a"},
        {"only the first mark",
         {"\xEF\xBB\xBF\xEF\xBB\xBF"
          "a"},
         "\uFEFF"
         "a"},
        {"a mark later is text", {"a\xEF\xBB\xBF"}, "a\uFEFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Check(c.blocks), c.expected);
    }
}

TEST(Utf8Validator, NamesLineAndColumnOfABadByte) {
    const std::string invalid = "invalid UTF-8";
    const CheckCase cases[] = {
        {"stray continuation byte", {"\x80"}, "line 1, column 1: " + invalid},
        {"column counts characters, not bytes", {"ЖЖ\x80"}, "line 1, column 3: " + invalid},
        {"after a long ASCII run", {"abcdefghijklmnopq\x80"}, "line 1, column 18: " + invalid},
        {"four-byte character counts once", {"😀\xFF"}, "line 1, column 2: " + invalid},
        {"the mark is no column", {"\xEF\xBB\xBF\x80"}, "line 1, column 1: " + invalid},
        {"third line after CR LF", {"один\r\nдва\r\nтри \xC0"}, "line 3, column 5: " + invalid},
        {"CR LF split by a block end counts once",
         {"a\r", "\n\xC0"},
         "line 2, column 1: " + invalid},
        {"lone CR and LF after CR", {"a\rb\r\r\nc\n\xC0"}, "line 5, column 1: " + invalid},
        {"breaks inside a long ASCII run",
         {"ab\r\ncdefgh\rij\xC0"},
         "line 3, column 3: " + invalid},
        {"overlong two-byte form", {"ab\xC0\xAF"}, "line 1, column 3: " + invalid},
        {"overlong three-byte form", {"\xE0\x80\xAF"}, "line 1, column 1: " + invalid},
        {"overlong four-byte form", {"\xF0\x8F\xBF\xBF"}, "line 1, column 1: " + invalid},
        {"surrogate", {"Ж\xED\xA0\x80"}, "line 1, column 2: " + invalid},
        {"above U+10FFFF", {"\xF4\x90\x80\x80"}, "line 1, column 1: " + invalid},
        {"lead byte F5", {"\xF5\x80\x80\x80"}, "line 1, column 1: " + invalid},
        {"missing continuation", {"x\nЖ\xD0", "A"}, "line 2, column 2: " + invalid},
        {"input ends inside a character",
         {"Ж\xD0"},
         "line 1, column 2: invalid UTF-8: the input ends inside a character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Check(c.blocks), "error: " + c.expected);
    }
}

// Lines and columns are counted sixteen bytes at a time: a break or a
// character on either side of those blocks counts the same.
TEST(Utf8Validator, CountsAcrossItsBlocks) {
    const std::string invalid = "invalid UTF-8";
    for (int offset = 0; offset <= 40; ++offset) {
        SCOPED_TRACE("offset " + std::to_string(offset));
        const std::string ascii(offset, 'a');
        std::string letters;
        for (int i = 0; i < offset; ++i) letters += "ж";
        const std::string at = std::to_string(offset + 1);
        EXPECT_EQ(Check({ascii + "\x80"}), "error: line 1, column " + at + ": " + invalid);
        EXPECT_EQ(Check({letters + "\x80"}), "error: line 1, column " + at + ": " + invalid);
        // The rest of the line goes on into the next block.
        const std::string rest = std::string(20, 'b') + "Ж\x80";
        EXPECT_EQ(Check({ascii + "\r\n" + rest}), "error: line 2, column 22: " + invalid);
        EXPECT_EQ(Check({ascii + "\r\r\n\n" + rest}), "error: line 4, column 22: " + invalid);
        EXPECT_EQ(
            Check({"x\n" + letters + "\xE2\x80"}),
            "error: line 2, column " + at + ": " + invalid + ": the input ends inside a character");
    }
}

}  // namespace
}  // namespace zorvane::cli
