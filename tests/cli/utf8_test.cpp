// SPDX-License-Identifier: MIT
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

// Where it can the validator judges 32 bytes at a time and leaves what those
// runs cut, and any fault, to a check a character at a time: a fault, a break
// or a block end at any offset from the runs gives the same answer.
TEST(Utf8Validator, AnswersTheSameAtEveryOffset) {
    const std::string invalid = "invalid UTF-8";
    const std::string units[] = {"a", "ж", "€", "😀"};
    const std::string faults[] = {
        "\x80",
        "\xBF\xBF",
        "\xC1\xBF",
        "\xE0\x9F\xBF",
        "\xED\xA0\x80",
        "\xF0\x8F\xBF\xBF",
        "\xF4\x90\x80\x80",
        "\xF5\x80\x80\x80",
        "\xFF",
        "\xD0"
        "a",
        "\xE2\x82"
        "a",
        "\xF0\x9F\x98\r",
    };
    // Enough bytes after a fault that it falls inside the runs.
    const std::string after(40, 'z');
    struct Break {
        std::string text;
        int lines;
    };
    const Break breaks[] = {{"\r\n", 1}, {"\n\r", 2}, {"\r\r\n", 2}, {"\n", 1}};
    // The shifts put the breaks on either side of the first runs' end too.
    for (const int shift : {0, 1, 2, 3, 29, 30, 31, 32, 33}) {
        for (const auto& brk : breaks) {
            for (const auto& unit : units) {
                std::string text = std::string(shift, 'b') + brk.text;
                for (int count = 0; count <= 40; ++count, text += unit) {
                    SCOPED_TRACE(testing::Message() << "shift " << shift << ", break " << brk.lines
                                                    << ", " << count << " x " << unit);
                    const std::string at = "error: line " + std::to_string(1 + brk.lines) +
                                           ", column " + std::to_string(count + 1) + ": ";
                    for (const auto& fault : faults) {
                        SCOPED_TRACE(testing::PrintToString(fault));
                        EXPECT_EQ(Check({text + fault + after}), at + invalid);
                    }
                    EXPECT_EQ(Check({text + "\xF0\x9F\x98"}),
                              at + invalid + ": the input ends inside a character");
                    EXPECT_EQ(Check({text + "Ж😀" + after}), text + "Ж😀" + after);
                }
            }
        }
    }
}

// A block may end anywhere: inside a character, between CR and LF, just
// before a fault or inside it.
TEST(Utf8Validator, AnswersTheSameForAnyBlockEnd) {
    const std::string faults[] = {"\x80", "\xD0 ", "\xF4\x90\x80\x80"};
    for (const std::string unit : {"a", "ж", "€", "😀"}) {
        std::string letters;
        for (int count = 0; count <= 40; ++count, letters += unit) {
            SCOPED_TRACE(testing::Message() << count << " x " << unit);
            const std::string text = letters + "\r\n" + letters;
            const std::string valid = text + "Ж😀" + std::string(40, 'z');
            for (std::size_t cut = 0; cut <= valid.size(); ++cut) {
                EXPECT_EQ(Check({valid.substr(0, cut), valid.substr(cut)}), valid);
            }
            const std::string at =
                "error: line 2, column " + std::to_string(count + 1) + ": invalid UTF-8";
            for (const auto& fault : faults) {
                const std::string bad = text + fault + std::string(40, 'z');
                for (std::size_t cut = 0; cut <= bad.size(); ++cut) {
                    SCOPED_TRACE("cut at " + std::to_string(cut));
                    EXPECT_EQ(Check({bad.substr(0, cut), bad.substr(cut)}), at);
                }
            }
        }
    }
}

}  // namespace
}  // namespace zorvane::cli
