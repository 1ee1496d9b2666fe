// SPDX-License-Identifier: MIT
#include "cli/line_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorvane::cli {
namespace {

// Feeds text in blocks through a splitter and compares the lines that come out with the expected
// ones. Split hands the blocks in order to one splitter, calls Finish once after the last, and
// returns what the sink gathered. A line can reach the sink in several pieces, so the sink joins
// them in current and stores the line when a piece is flagged as its end. The tests vary the kind
// of break, the block ends and the offset of a break within a long block.
class Collector final : public LineSink {
public:
    std::vector<std::string> lines;
    std::string current;

    void Piece(std::string_view bytes, bool endsLine) override {
        // Appending comes before the flag is looked at, so the piece that ends a line is part of
        // it, and an empty flagged piece still stores a line.
        current += bytes;
        if (endsLine) {
            lines.push_back(current);
            current.clear();
        }
    }
};

std::vector<std::string> Split(const std::vector<std::string>& blocks) {
    LineSplitter splitter;
    Collector sink;
    for (const auto& block : blocks) splitter.Feed(block, sink);
    splitter.Finish(sink);
    // Finish has to flag the end of a last line that has no break, as in "a"; text still held here
    // would be missing from the returned lines.
    EXPECT_EQ(sink.current, "") << "a piece left without its line end";
    return sink.lines;
}

struct SplitCase {
    const char* name;
    std::vector<std::string> blocks;
    std::vector<std::string> lines;
};

TEST(LineSplitter, SplitsAtEveryKindOfBreak) {
    // A break ends a line and does not separate two, so "a\r\n" gives one line, not a second empty
    // one. A CR at a block end counts at once as a break, but an LF opening the next non-empty
    // block belongs to it.
    const SplitCase cases[] = {
        {"empty input", {}, {}},
        {"empty blocks", {"", ""}, {}},
        {"no break", {"a"}, {"a"}},
        {"final CR LF makes no extra line", {"a\r\n"}, {"a"}},
        {"final LF", {"a\n"}, {"a"}},
        {"final lone CR", {"a\r"}, {"a"}},
        {"a break alone is one empty line", {"\r\n"}, {""}},
        {"empty line before the final break", {"a\r\n\r\n"}, {"a", ""}},
        {"mixed breaks", {"a\r\nb\nc\rd"}, {"a", "b", "c", "d"}},
        {"two lone CRs", {"a\r\rb"}, {"a", "", "b"}},
        {"LF CR is two breaks", {"a\n\rb"}, {"a", "", "b"}},
        {"CR LF split by a block end", {"a\r", "\nb"}, {"a", "b"}},
        {"CR at a block end, then a letter", {"a\r", "b"}, {"a", "b"}},
        {"CR at a block end, then CR LF", {"a\r", "\r\nb"}, {"a", "", "b"}},
        {"CR at a block end, empty block, LF", {"a\r", "", "\nb"}, {"a", "b"}},
        {"final CR LF split by a block end", {"a\r", "\n"}, {"a"}},
        {"a line over three blocks", {"ab", "cd", "e\r\nf"}, {"abcde", "f"}},
        {"NUL and high bytes are line content",
         {std::string("\xC6\0b", 3)},
         {std::string("\xC6\0b", 3)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Split(c.blocks), c.lines);
    }
}

TEST(LineSplitter, BlockSizeDoesNotChangeTheLines) {
    // Read by hand: CR LF after one, CR after two, LF after three, then CR LF and CR each ending
    // an empty line, CR after four, CR LF ending another empty line, and CR LF after five.
    const std::string text = "one\r\ntwo\rthree\n\r\n\rfour\r\r\nfive\r\n";
    const std::vector<std::string> whole = Split({text});
    // The uncut result is pinned first, since the loop below only shows that the other block sizes
    // agree with it.
    ASSERT_EQ(whole, (std::vector<std::string>{"one", "two", "three", "", "", "four", "", "five"}));
    for (std::size_t size = 1; size < text.size(); ++size) {
        SCOPED_TRACE("block size " + std::to_string(size));
        std::vector<std::string> blocks;
        for (std::size_t at = 0; at < text.size(); at += size)
            blocks.push_back(text.substr(at, size));
        EXPECT_EQ(Split(blocks), whole);
    }
}

// Long blocks are searched many bytes at a time: every kind of break at every
// offset across those steps, also as the first or last byte of a block.
TEST(LineSplitter, FindsBreaksAtEveryOffsetOfALongBlock) {
    const char* const breaks[] = {"\n", "\r", "\r\n", "\r\r\n", "\n\r"};
    for (const char* brk : breaks) {
        const std::string b = brk;
        // "\r\r\n" and "\n\r" are two breaks: an empty line between.
        const bool two = b == "\r\r\n" || b == "\n\r";
        // The two runs together are 150 bytes, so the second one shrinks from 150 to 11 bytes and
        // is never empty, while the first is empty at offset 0.
        for (std::size_t at = 0; at < 140; ++at) {
            const std::string first(at, 'a');
            const std::string second(150 - at, '\xC6');
            const std::string text = first + b + second + b + "z";
            std::vector<std::string> lines = {first, second, "z"};
            if (two) lines = {first, "", second, "", "z"};
            // Blocks of at + 1 bytes end the first block just after the first byte of the break:
            // with "\r\n" the CR closes one block and the LF opens the next.
            for (const std::size_t size : {text.size(), std::size_t{64}, std::size_t{65}, at + 1}) {
                SCOPED_TRACE("break " + std::to_string(b.size()) + " bytes at " +
                             std::to_string(at) + ", blocks of " + std::to_string(size));
                std::vector<std::string> blocks;
                for (std::size_t from = 0; from < text.size(); from += size)
                    blocks.push_back(text.substr(from, size));
                EXPECT_EQ(Split(blocks), lines);
            }
        }
    }
}

}  // namespace
}  // namespace zorvane::cli
