#include "cli/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/failure.h"

namespace zorvane::cli {
namespace {

// The decoded bytes, or "error: " and the message.
std::string Decode(const std::vector<std::string>& blocks) {
    Utf8Decoder decoder;
    std::string out;
    try {
        for (const auto& block : blocks) decoder.Decode(block, out);
        decoder.Finish();
    } catch (const Failure& f) {
        EXPECT_EQ(f.status(), kExitFailure);
        return std::string("error: ") + f.what();
    }
    return out;
}

struct DecodeCase {
    const char* name;
    std::vector<std::string> blocks;
    std::string expected;
};

TEST(Utf8Decoder, MapsCharactersToWindows1251) {
    const DecodeCase cases[] = {
        {"empty", {}, ""},
        {"ASCII and breaks pass", {"a\r\nb\rc\n"}, "a\r\nb\rc\n"},
        {"NUL passes", {std::string("a\0b", 3)}, std::string("a\0b", 3)},
        {"Russian letters", {"Жж Ёё"}, "\xC6\xE6 \xA8\xB8"},
        {"signs outside the letters", {"€№«»\u00A0"}, "\x88\xB9\xAB\xBB\xA0"},
        {"U+0098 is byte 98", {"\u0098"}, "\x98"},
        {"two-byte character split by a block end", {"\xD0", "\x96"}, "\xC6"},
        {"three-byte character over three blocks", {"\xE2", "\x82", "\xAC"}, "\x88"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.blocks), c.expected);
    }
}

TEST(Utf8Decoder, NamesLineAndColumnOfABadCharacter) {
    const std::string invalid = "invalid UTF-8";
    const DecodeCase cases[] = {
        {"unrepresentable",
         {"ab中"},
         "line 1, column 3: character U+4E2D has no Windows-1251 form"},
        {"column counts characters, not bytes",
         {"ЖЖ中"},
         "line 1, column 3: character U+4E2D has no Windows-1251 form"},
        {"four-byte character",
         {"a\xF0\x9F", "\x98\x80"},
         "line 1, column 2: character U+1F600 has no Windows-1251 form"},
        {"third line after CR LF",
         {"один\r\nдва\r\nтри 中"},
         "line 3, column 5: character U+4E2D has no Windows-1251 form"},
        {"CR LF split by a block end counts once",
         {"a\r", "\n中"},
         "line 2, column 1: character U+4E2D has no Windows-1251 form"},
        {"lone CR and LF after CR",
         {"a\rb\r\r\nc\n中"},
         "line 5, column 1: character U+4E2D has no Windows-1251 form"},
        {"stray continuation byte", {"\x80"}, "line 1, column 1: " + invalid},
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
        EXPECT_EQ(Decode(c.blocks), "error: " + c.expected);
    }
}

class StringSink final : public ByteSink {
public:
    std::string bytes;
    void Write(std::string_view b) override { bytes += b; }
};

TEST(Utf8Output, EncodesEveryByteAndDecodesBack) {
    StringSink sink;
    Utf8Output out(sink);
    out.Write("&#1046\r\n\xC6\x88\xB9");
    out.Write("\x98");
    EXPECT_EQ(sink.bytes, "&#1046\r\nЖ€№\u0098");

    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    StringSink encoded;
    Utf8Output(encoded).Write(all);
    EXPECT_EQ(Decode({encoded.bytes}), all);
}

}  // namespace
}  // namespace zorvane::cli
