// SPDX-License-Identifier: MIT
// zorvane-convert --decode: the stream in memory, and the real program.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/decode.h"
#include "cli/failure.h"
#include "engine/decode.h"
#include "support/escaped.h"
#include "support/line_by_line.h"
#include "support/string_io.h"
#include "support/test_files.h"

namespace zorvane::cli {
namespace {

using platform::testing::ReadBytes;
using platform::testing::ScratchDir;
using platform::testing::WriteBytes;
using test_support::Escaped;
using test_support::StringSink;
using test_support::StringSource;

// What the stream must give: each line decoded on its own, ended by eol.
std::string LineByLine(const std::string& text, DecodeCharset charset, const std::string& eol) {
    return test_support::LineByLine(text, eol, true, [charset](std::string_view line) {
        return DecodeReferences(line, charset);
    });
}

// The sink is new on each call, so runs cannot mix their output. A shape is written {chunk,
// workers}: {3, 1} means chunks of 3 and one worker.
std::string Streamed(const std::string& text, const Settings& settings, DecodeShape shape) {
    StringSource in(text);
    StringSink out;
    DecodeStream(in, out, settings, shape);
    return out.bytes;
}

// One expected text for each pair of utf8 and lf is compared with 12 shapes, six chunk sizes by
// two worker counts, 48 runs in all. The result may depend neither on where a chunk ends nor on
// which worker finishes first.
TEST(DecodeStream, GivesTheSameLinesForAnyChunksAndThreads) {
    std::string text;
    for (int i = 0; i < 40; ++i) {
        text += "&#1055&#1088;&#x438&#X432;&#1077&#1090 &amp &ampx &notin; &notit; &nbsp;&#9731;";
        // The ends go round CR LF, LF, CR. The text after them starts with '&', so the CR stands
        // alone and is not half of a CR LF.
        text += i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r";
        text += "&lt;p&gt;&#0&#x110000;&#128&#55296 && &# &#x; &CounterClockwiseContourIntegral;";
        // The runs grow by one letter and one digit a turn, which shifts the references after them
        // against the chunk edges. With i at 0 just the "&" is added.
        text += std::string(i, 'a') + "&" + std::string(i, '1');
    }
    // CR, CR LF and LF in a row: the first ends the line already begun, the other two give empty
    // lines. The last reference has neither a semicolon nor a line end, so the end of the input
    // has to settle it.
    text += "\r\r\n\n&copy";
    for (const bool utf8 : {false, true}) {
        for (const bool lf : {false, true}) {
            Settings settings;
            settings.utf8 = utf8;
            settings.to = utf8 ? Encoding::Utf8 : Encoding::Windows1251;
            settings.lf = lf;
            const std::string expected =
                LineByLine(text, utf8 ? DecodeCharset::Utf8() : DecodeCharset::Windows1251(),
                           lf ? "\n" : "\r\n");
            for (const std::size_t chunk : {1, 2, 3, 7, 64, 4096}) {
                for (const unsigned workers : {0u, 3u}) {
                    SCOPED_TRACE(testing::Message() << "utf8 " << utf8 << " lf " << lf << " chunk "
                                                    << chunk << " workers " << workers);
                    // ASSERT leaves the test at the first shape that differs, so one fault does
                    // not print this long text again for the shapes after it.
                    ASSERT_EQ(Escaped(Streamed(text, settings, {chunk, workers})),
                              Escaped(expected));
                }
            }
        }
    }
}

TEST(DecodeStream, EndsTheInputAsTheConverterDoes) {
    // "a" and "a\r" come out alike, and empty input gives no line at all. The LF that &#10; stands
    // for is text: it stays a bare LF and the line's own CR LF follows it. A UTF-8 mark at the
    // start is dropped.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"a", "a\r\n"},
        {"a\r", "a\r\n"},
        {"&#10;", "\n\r\n"},
        {"a&amp\0b&amp", "a&\r\n"},
        {"\xEF\xBB\xBF&#1046;", "\xD0\x96\r\n"},
    };
    Settings settings;
    settings.utf8 = true;
    settings.to = Encoding::Utf8;
    for (const auto& [text, decoded] : cases) {
        SCOPED_TRACE(Escaped(text));
        EXPECT_EQ(Escaped(Streamed(text, settings, {3, 1})), Escaped(decoded));
    }
}

TEST(DecodeStream, TakesANumberOfEndlessDigitsInPieces) {
    // 8 MiB of digits in chunks of 4096 spread one reference over about 2048 chunks. Leading zeros
    // leave the value at 1046, which is 0xC6 in Windows-1251. 9731 has no byte there, so its
    // reference must come back as written, zeros included, though that is known only after the
    // last digit. A number too large is kept as written for Windows-1251 and becomes U+FFFD in
    // UTF-8.
    const std::string zeros(std::size_t{8} << 20, '0'), nines(std::size_t{8} << 20, '9');
    struct {
        std::string text;
        bool utf8;
        std::string decoded;
    } cases[] = {
        {"x &#" + zeros + "1046; y", false, "x \xC6 y\r\n"},
        {"x &#" + zeros + "9731; y", false, "x &#" + zeros + "9731; y\r\n"},
        {"&#" + nines + "&#1046", false, "&#" + nines + "\xC6\r\n"},
        {"&#x" + nines, true, "\xEF\xBF\xBD\r\n"},
    };
    for (const auto& c : cases) {
        Settings settings;
        settings.utf8 = c.utf8;
        settings.to = c.utf8 ? Encoding::Utf8 : Encoding::Windows1251;
        // EXPECT_EQ would print both strings of 8 MiB on a mismatch; the first 20 characters are
        // enough to tell the case.
        EXPECT_TRUE(Streamed(c.text, settings, {4096, 2}) == c.decoded)
            << Escaped(c.decoded.substr(0, 20));
    }
}

TEST(DecodeStream, ReportsBadUtf8AfterTheTextBeforeIt) {
    Settings settings;
    settings.utf8 = true;
    settings.to = Encoding::Utf8;
    StringSource in("&#1046;\nok \xC0\xAF\n");
    StringSink out;
    try {
        DecodeStream(in, out, settings, {2, 1});
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.status(), kExitFailure);
        EXPECT_STREQ(f.what(), "line 2, column 4: invalid UTF-8");
    }
    EXPECT_EQ(out.bytes.substr(0, 4), "\xD0\x96\r\n");
}

// A write that fails once a few have gone through, while the threads still
// decode: the run ends with its failure, and nothing is used after it ends.
TEST(DecodeStream, EndsWithTheFailureToWrite) {
    struct Full final : ByteSink {
        // The first three writes bring this to 2, 1 and 0; the fourth makes it -1 and throws, as
        // does any write after it.
        int left = 3;
        void Write(std::string_view) override {
            if (--left < 0) throw Failure(kExitFailure, "cannot write: disk full");
        }
    } out;
    std::string text;
    while (text.size() < (std::size_t{4} << 20)) text += "&#1046;&amp;\r\n";
    StringSource in(text);
    Settings settings;
    try {
        DecodeStream(in, out, settings, {4096, 3});
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_STREQ(f.what(), "cannot write: disk full");
    }
}

struct Result {
    // Stays -1 for a program that did not exit by itself, such as one ended by a signal.
    int status = -1;
    std::string out, err;
};

// The program through the shell, standard input from input.
Result RunDecode(const std::vector<std::string>& args, const std::string& input) {
    ScratchDir io;
    WriteBytes(io / "in", input);
    std::string command = std::string("'") + ZORVANE_CONVERT + "'";
    // Single quotes keep spaces and $ from the shell, so no argument may hold a single quote
    // itself.
    for (const std::string& a : args) command += " '" + a + "'";
    command += " < '" + (io / "in").string() + "' > '" + (io / "out").string() + "' 2> '" +
               (io / "err").string() + "'";
    const int status = std::system(command.c_str());
    // The outputs are copied into strings here, while io still exists.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes(io / "out"),
            ReadBytes(io / "err")};
}

TEST(ZorvaneConvertDecode, DecodesFilesAndStandardInput) {
    ScratchDir dir;
    WriteBytes(dir / "page.htm", "&#1044;&#1072; &amp; &#9731;\r\n&#1053;&#1077;&#1090;");
    const std::string out = (dir / "text.txt").string();
    const Result toFile = RunDecode({"--decode", "-o", out, (dir / "page.htm").string()}, "");
    EXPECT_EQ(toFile.status, 0) << toFile.err;
    // 9731 is not in Windows-1251 and stays a reference, while the same number becomes a character
    // in the UTF-8 run below. The last line had no end and gets one.
    EXPECT_EQ(Escaped(ReadBytes(out)), Escaped("\xC4\xE0 & &#9731;\r\n\xCD\xE5\xF2\r\n"));
    const Result utf8 = RunDecode({"--decode", "--utf8", "--lf"}, "&#1044;&#1072; &#9731;");
    EXPECT_EQ(utf8.status, 0) << utf8.err;
    EXPECT_EQ(utf8.out, "Да ☃\n");
}

TEST(ZorvaneConvertDecode, RefusesTheOptionsThatShapeHtml) {
    for (const std::string_view option : kHtmlShapingOptions) {
        std::string arg(option);
        // Options that take a value are given one, so that the refusal is about --decode and not
        // about a missing value. The message names the option without it.
        if (arg.ends_with("align")) arg += "=left";
        if (arg == "--list-type") arg += "=ordered";
        if (arg == "--template-dir") arg += "=/tmp";
        SCOPED_TRACE(arg);
        const Result r = RunDecode({"--decode", arg}, "&amp;");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "zorvane-convert: " + std::string(option) +
                             " shapes HTML; it cannot be used with --decode\n"
                             "Try 'zorvane-convert --help' for more information.\n");
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
}  // namespace zorvane::cli
