/*
 * Checks that converting a text block by block gives the same bytes as converting its lines all at
 * once. Expected splits the input into lines and passes them to ConvertText; Stream first
 * assembles the frame from the same templates, then runs ConvertStream from a source in memory to
 * a sink in memory. The two results must match for a grid of options, inputs and block sizes. The
 * UTF-8 and LF checks derive their expected bytes from that same ConvertText result. The last
 * tests look at a NUL in a template and at how large the writes are.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/convert.h"
#include "cli/utf8.h"
#include "engine/options_fixture.h"
#include "engine/run.h"
#include "engine/template_fixture.h"

namespace zorvane::cli {
namespace {

using zorvane::test::ErrorLog;
using zorvane::test::FakeTemplates;
using zorvane::test::Opts;

class StringSource final : public ByteSource {
public:
    explicit StringSource(std::string bytes) : bytes_(std::move(bytes)) {}
    std::size_t Read(char* buffer, std::size_t size) override {
        // at_ never passes the size, so the subtraction cannot wrap. At the end n is 0, which
        // tells the reader that the input is over; a count below size comes only with the last
        // bytes.
        const std::size_t n = std::min(size, bytes_.size() - at_);
        bytes_.copy(buffer, n, at_);
        at_ += n;
        return n;
    }

private:
    std::string bytes_;
    std::size_t at_ = 0;
};

class StringSink final : public ByteSink {
public:
    std::string bytes;
    // Counts the calls, so a test can tell large blocks from many small writes that give the same
    // bytes.
    std::size_t writes = 0;
    void Write(std::string_view b) override {
        bytes += b;
        ++writes;
    }
};

// The lines as the window's driver would get them, split the plain way.
std::vector<std::string> PlainLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    bool open = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            open = false;
            // CR LF is one end: the LF is skipped here, or "a\r\nb" would give an empty line
            // between a and b.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
            open = true;
        }
    }
    // Only a last line without an end is still open here, so "a" and "a\r\n" both give one line
    // and "" gives none.
    if (open) lines.push_back(line);
    return lines;
}

// Uses the converter's own Utf8Output, for the input as well as for the expected bytes.
std::string ToUtf8(const std::string& cp1251) {
    StringSink sink;
    Utf8Output(sink).Write(cp1251);
    return sink.bytes;
}

FakeTemplates Templates() {
    FakeTemplates t;
    // The $ and the backslash are special inside PHP strings, which matters to the option sets
    // that join html with php.
    t.files["beg_ptrn.htm"] = {"<html>", "<body bgcolor=\"white\">", "$a\\b"};
    t.files["end_ptrn.htm"] = {"</body>", "</html>"};
    return t;
}

std::string Stream(const std::string& input, const Settings& s, std::size_t blockSize) {
    const FakeTemplates templates = Templates();
    ErrorLog log;
    const Frame frame = AssembleFrame(s.conversion, templates, log.Sink());
    StringSource in(input);
    StringSink out;
    ConvertStream(in, out, frame, s, blockSize);
    return out.bytes;
}

// lines is a named local so that it outlives the views passed to ConvertText.
std::string Expected(const std::string& input, const ConversionOptions& o) {
    const auto lines = PlainLines(input);
    ErrorLog log;
    return ConvertText(ViewsOf(lines), o, Templates(), log.Sink());
}

// Word i is sample i % 9 and a space, so 40 words are four full rounds and the first four samples
// again. The literals with a letter after \xC6 are split because "\xC6b" would be read as one hex
// escape.
std::string Prose(int words) {
    // "Привет мир 5;" and kin: letters, spaces, digits right after letters.
    const std::string samples[] = {"\xCF\xF0\xE8\xE2\xE5\xF2",
                                   "\xEC\xE8\xF0",
                                   "5;",
                                   "\xC6"
                                   "b",
                                   "\xDF$5",
                                   "<b>&amp;</b>",
                                   "\"q\"",
                                   "\\",
                                   "abc"};
    std::string text;
    for (int i = 0; i < words; ++i) {
        text += samples[i % std::size(samples)];
        text += ' ';
    }
    return text;
}

const char* const kOptionSets[] = {
    "",
    "semi",
    "hex",
    "semi hex",
    "inhtml",
    "php",
    "php inhtml",
    "php hex",
    "list lalign=1",
    "list php lalign=3",
    "par palign=2 list ltype=1",
    "html",
    "html php par list",
};

const std::string kInputs[] = {
    "",
    "\r\n",
    "\xC4\xE0\r\n\xCD\xE5\xF2",
    "\xDF"
    "5\n\xC6"
    "b\r$x\\y \"q\" <b>&amp;</b>\r\n\r\n",
    Prose(40) + "\r\n" + Prose(7),
    std::string(300, '\xC6') + "5;5\r\n" + std::string(50, '\xC6'),  // no place to cut
    std::string("a\xC6\0b\r\nc", 7),                                 // the text ends at NUL
};

// 13 option sets, 7 inputs and 6 block sizes make 546 runs. The expected text is made once for
// each input and option set, since the block size has no part in it.
TEST(ConvertStream, GivesConvertTextsBytesForAnyBlockSize) {
    for (const char* words : kOptionSets) {
        Settings s;
        s.conversion = Opts(words);
        for (const auto& input : kInputs) {
            const std::string expected = Expected(input, s.conversion);
            for (const std::size_t block : {1, 2, 3, 7, 64, 4096}) {
                SCOPED_TRACE("options '" + std::string(words) + "', block " +
                             std::to_string(block) + ", input of " + std::to_string(input.size()) +
                             " bytes");
                EXPECT_EQ(Stream(input, s, block), expected);
            }
        }
    }
}

TEST(ConvertStream, LfAndUtf8ChangeOnlyTheEncoding) {
    for (const char* words : {"", "php list lalign=2", "html par"}) {
        for (const auto& input : kInputs) {
            SCOPED_TRACE("options '" + std::string(words) + "'");
            Settings s;
            s.conversion = Opts(words);
            std::string expected = Expected(input, s.conversion);

            s.utf8 = true;
            // Blocks of 5 can end between the two bytes of a Cyrillic letter, which must still be
            // read as one character.
            EXPECT_EQ(Stream(ToUtf8(input), s, 5), ToUtf8(expected));

            // utf8 is turned off again so that lf is tested by itself.
            s.utf8 = false;
            s.lf = true;
            std::string lf;
            for (std::size_t i = 0; i < expected.size(); ++i) {
                // Skips the CR of a pair and lets the next turn add its LF, so "a\r\nb" becomes
                // "a\nb".
                if (expected.compare(i, 2, "\r\n") == 0) continue;  // keep the LF only
                lf += expected[i];
            }
            EXPECT_EQ(Stream(input, s, 5), lf);
        }
    }
}

TEST(ConvertStream, StopsAtATemplateNul) {
    FakeTemplates templates;
    templates.files["beg_ptrn.htm"] = {"<html>", std::string("<x\0y>", 5), "<body>"};
    templates.files["end_ptrn.htm"] = {"</html>"};
    Settings s;
    s.conversion = Opts("html");
    ErrorLog log;
    const Frame frame = AssembleFrame(s.conversion, templates, log.Sink());
    StringSource in("\xC6\r\n");
    StringSink out;
    ConvertStream(in, out, frame, s);
    // The NUL ends the whole output, not just its line: no CR LF, no text and no closing template
    // follow "<x".
    EXPECT_EQ(out.bytes, "<html>\r\n<x");
}

TEST(ConvertStream, WritesInLargeBlocks) {
    // 10 000 lines out in blocks of about 4 KiB, not one write a line.
    std::string input;
    for (int i = 0; i < 10000; ++i) input += "\xC6\xE6 \xDF\r\n";
    Settings s;
    const FakeTemplates templates;
    ErrorLog log;
    StringSource in(input);
    StringSink out;
    ConvertStream(in, out, AssembleFrame(s.conversion, templates, log.Sink()), s, 4096);
    // Each input line gives "&#1046&#1078 &#1071" and CR LF: 6 + 6 + 1 + 6 + 2 = 21 bytes.
    EXPECT_EQ(out.bytes.size(), 10000u * 21);
    // For 210 000 bytes the two bounds allow from 42 to 52 writes, an average of roughly 4 to 5 KB
    // each.
    EXPECT_GE(out.writes, out.bytes.size() / 5000);
    EXPECT_LE(out.writes, out.bytes.size() / 4096 + 1);
}

}  // namespace
}  // namespace zorvane::cli
