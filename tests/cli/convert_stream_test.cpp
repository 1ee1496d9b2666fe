// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "cli/chunk_converter.h"
#include "cli/chunk_reader.h"
#include "cli/convert.h"
#include "cli/failure.h"
#include "cli/utf8.h"
#include "engine/run.h"
#include "support/options_fixture.h"
#include "support/string_io.h"
#include "support/template_fixture.h"

namespace zorvane::cli {
namespace {

using zorvane::test::ErrorLog;
using zorvane::test::FakeTemplates;
using zorvane::test::Opts;
using zorvane::test_support::StringSink;
using zorvane::test_support::StringSource;

// The lines as the window's driver would get them, split the plain way.
std::vector<std::string> PlainLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    bool open = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            open = false;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
            open = true;
        }
    }
    if (open) lines.push_back(line);
    return lines;
}

// Fails every read from the given one on.
class FailingSource final : public ByteSource {
public:
    FailingSource(std::string bytes, int goodReads) : in_(std::move(bytes)), left_(goodReads) {}
    std::size_t Read(char* buffer, std::size_t size) override {
        if (left_-- <= 0) throw Failure(kExitFailure, "cannot read the input");
        return in_.Read(buffer, size);
    }

private:
    StringSource in_;
    int left_;
};

// Fails every write from the given one on, and counts the writes tried after.
class FailingSink final : public ByteSink {
public:
    explicit FailingSink(std::size_t goodWrites) : left_(goodWrites) {}
    void Write(std::string_view b) override {
        if (left_ == 0) {
            ++triedAfter;
            throw Failure(kExitFailure, "cannot write the output");
        }
        --left_;
        bytes += b;
    }
    std::string bytes;
    std::size_t triedAfter = 0;

private:
    std::size_t left_;
};

// The message a run fails with, or "" when it does not fail.
template <class Run>
std::string FailureOf(Run run) {
    try {
        run();
    } catch (const Failure& f) {
        EXPECT_EQ(f.status(), kExitFailure);
        return f.what();
    }
    return "";
}

std::string ToUtf8(const std::string& cp1251) { return Cp1251ToUtf8(cp1251); }

Encoding EncodingOf(const Settings& s) { return s.utf8 ? Encoding::Utf8 : Encoding::Windows1251; }

FakeTemplates Templates() {
    FakeTemplates t;
    t.files["beg_ptrn.htm"] = {"<html>", "<body bgcolor=\"white\">", "$a\\b"};
    t.files["end_ptrn.htm"] = {"</body>", "</html>"};
    return t;
}

Frame FrameFor(const Settings& s) {
    ErrorLog log;
    return AssembleFrame(s.conversion, Templates(), log.Sink(), EncodingOf(s));
}

std::string Stream(const std::string& input, const Settings& s, const StreamShape& shape) {
    StringSource in(input);
    StringSink out;
    ConvertStream(in, out, FrameFor(s), s, shape);
    return out.bytes;
}

// The calling thread alone, one worker, and several: cuts land everywhere.
constexpr unsigned kWorkerCounts[] = {0, 1, 3};

// The window's run over the same lines; the input ends at its first NUL.
std::string Expected(const std::string& input, const ConversionOptions& o,
                     Encoding encoding = Encoding::Windows1251) {
    const auto lines = PlainLines(input.substr(0, input.find('\0')));
    ErrorLog log;
    return ConvertText(ViewsOf(lines), o, Templates(), log.Sink(), encoding);
}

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
    "ascii",
    "ascii php inhtml hex",
};

const std::string kInputs[] = {
    "",
    "\r\n",
    "\xC4\xE0\r\n\xCD\xE5\xF2",
    "\xDF"
    "5\n\xC6"
    "b\r$x\\y \"q\" <b>&amp;</b>\r\n\r\n",
    Prose(40) + "\r\n" + Prose(7),
    std::string(300, '\xC6') + "5;5\r\n" + std::string(50, '\xC6'),  // cut between letters
    std::string("a\xC6\0b\r\nc", 7),                                 // the text ends at NUL
    std::string(200, '\xAB') + "5\r\n" + std::string(100, '\xBB'),  // signs, references under ascii
    "&#1046\r\n5&#x41f\r\nb&#12;3&#",               // the input's own references in PHP mode
    "one\r\ntwo\rthree\n\r\n\rfour\r\r\nfive\r\n",  // every break, CR LF across cuts
    "\xC6\xE6 \xC6 ",  // a long last line cut right before the end of the input
};

TEST(ConvertStream, GivesConvertTextsBytesForAnyChunkSizeAndThreads) {
    std::vector<StreamShape> shapes;
    for (const std::size_t chunk : {1, 2, 3, 7, 64, 4096}) {
        for (const unsigned workers : kWorkerCounts) shapes.push_back({chunk, workers});
    }
    // Chunks cut by their count of lines.
    for (const std::size_t lines : {1, 2, 5}) {
        for (const unsigned workers : kWorkerCounts) shapes.push_back({4096, workers, lines});
    }
    for (const char* words : kOptionSets) {
        Settings s;
        s.conversion = Opts(words);
        for (const auto& input : kInputs) {
            const std::string expected = Expected(input, s.conversion);
            for (const StreamShape& shape : shapes) {
                SCOPED_TRACE("options '" + std::string(words) + "', chunk " +
                             std::to_string(shape.chunkSize) + " bytes and " +
                             std::to_string(shape.chunkLines) + " lines, " +
                             std::to_string(shape.workers) + " workers, input of " +
                             std::to_string(input.size()) + " bytes");
                EXPECT_EQ(Stream(input, s, shape), expected);
            }
        }
    }
}

TEST(ConvertStream, LfAndUtf8ChangeOnlyTheEncoding) {
    for (const char* words : {"", "php list lalign=2", "html par", "ascii semi"}) {
        for (const auto& input : kInputs) {
            SCOPED_TRACE("options '" + std::string(words) + "'");
            Settings s;
            s.conversion = Opts(words);
            std::string expected = Expected(input, s.conversion);

            std::string lf;
            for (std::size_t i = 0; i < expected.size(); ++i) {
                if (expected.compare(i, 2, "\r\n") == 0) continue;  // keep the LF only
                lf += expected[i];
            }
            for (const unsigned workers : kWorkerCounts) {
                s.utf8 = true;
                s.lf = false;
                EXPECT_EQ(Stream(ToUtf8(input), s, {5, workers}), ToUtf8(expected));
                s.utf8 = false;
                s.lf = true;
                EXPECT_EQ(Stream(input, s, {5, workers}), lf);
            }
        }
    }
}

// Text that Windows-1251 cannot hold, as UTF-8, for any cut and threads.
TEST(ConvertStream, KeepsEveryUnicodeCharacter) {
    std::string line;
    while (line.size() < 3000) line += "中😀5«Ж»\u00A0é\u0301 ≈x ";
    const std::string inputs[] = {line + "\r\n" + line, "😀", "\xEF\xBB\xBF" + line};
    for (const char* words : {"", "semi hex", "ascii", "php inhtml", "list php"}) {
        Settings s;
        s.utf8 = true;
        s.conversion = Opts(words);
        for (const auto& input : inputs) {
            // A byte-order mark says what the text is; it is not converted.
            const std::string text = input.starts_with("\xEF\xBB\xBF") ? input.substr(3) : input;
            const std::string expected = Expected(text, s.conversion, Encoding::Utf8);
            for (const std::size_t chunk : {1, 5, 64, 4096}) {
                for (const unsigned workers : kWorkerCounts) {
                    SCOPED_TRACE("options '" + std::string(words) + "', chunk " +
                                 std::to_string(chunk) + ", " + std::to_string(workers) +
                                 " workers");
                    EXPECT_EQ(Stream(input, s, {chunk, workers}), expected);
                }
            }
        }
    }
}

// A NUL ends a template line, or the input, never the document: the PHP
// script keeps its closing lines and parses.
TEST(ConvertStream, ANulEndsALineNotTheDocument) {
    FakeTemplates templates;
    templates.files["beg_ptrn.htm"] = {"<html>", std::string("<x\0y>", 5), "<body>"};
    templates.files["end_ptrn.htm"] = {"</html>"};
    for (const bool utf8 : {false, true}) {
        Settings s;
        s.utf8 = utf8;
        s.conversion = Opts("html php");
        ErrorLog log;
        const Frame frame = AssembleFrame(s.conversion, templates, log.Sink(), EncodingOf(s));
        const std::string letter = utf8 ? "Ж" : "\xC6";
        StringSource in(letter + std::string("a\0b\r\nc", 6));
        StringSink out;
        ConvertStream(in, out, frame, s);
        EXPECT_EQ(out.bytes,
                  "<?php\r\necho \"<html>\";\r\necho \"<x\";\r\necho \"<body>\";\r\n"
                  "echo \"&#1046a\";\r\necho \"</html>\";\r\n?>\r\n");
    }
}

TEST(ConvertStream, WritesAChunkAtATime) {
    // 10 000 lines of 7 bytes in chunks of 4 KiB: one write a chunk, neither
    // one a line nor all at the end.
    std::string input;
    for (int i = 0; i < 10000; ++i) input += "\xC6\xE6 \xDF\r\n";
    Settings s;
    for (const unsigned workers : kWorkerCounts) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        StringSource in(input);
        StringSink out;
        ConvertStream(in, out, {}, s, {4096, workers});
        EXPECT_EQ(out.bytes.size(), 10000u * 21);
        EXPECT_GE(out.writes, input.size() / 4096);
        EXPECT_LE(out.writes, input.size() / 4090 + 1);
    }
}

TEST(ConvertStream, AReadErrorEndsTheRunAfterWhatCameBefore) {
    std::string input;
    for (int i = 0; i < 3000; ++i) input += "\xC6\xE6 \xDF\r\n";
    Settings s;
    s.conversion = Opts("html");
    std::string first;
    for (const unsigned workers : kWorkerCounts) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        FailingSource in(input, 10);
        StringSink out;
        EXPECT_EQ(FailureOf([&] {
                      ConvertStream(in, out, FrameFor(s), s, {256, workers});
                  }),
                  "cannot read the input");
        // Every chunk read before the failure, whatever the threads, and no tail.
        if (workers == 0) first = out.bytes;
        EXPECT_EQ(out.bytes, first);
        EXPECT_GT(out.bytes.size(), 9 * 256u);
        EXPECT_TRUE(Expected(input, s.conversion).starts_with(out.bytes));
        EXPECT_EQ(out.bytes.find("</html>"), std::string::npos);
    }
}

TEST(ConvertStream, AWriteErrorStopsTheWriting) {
    std::string input;
    for (int i = 0; i < 3000; ++i) input += "\xC6\xE6 \xDF\r\n";
    Settings s;
    std::string first;
    for (const unsigned workers : kWorkerCounts) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        StringSource in(input);
        FailingSink out(3);
        EXPECT_EQ(FailureOf([&] {
                      ConvertStream(in, out, {}, s, {256, workers});
                  }),
                  "cannot write the output");
        EXPECT_EQ(out.triedAfter, 1u);
        // The first three chunks, whatever the threads.
        if (workers == 0) first = out.bytes;
        EXPECT_EQ(out.bytes, first);
        EXPECT_GT(out.bytes.size(), 2 * 256u);
        EXPECT_TRUE(Expected(input, s.conversion).starts_with(out.bytes));
    }
}

TEST(ConvertStream, NamesTheLineOfABadByteFarIntoTheInput) {
    std::string input;
    for (int i = 0; i < 5000; ++i) input += i % 2 ? "Да 中\r\n" : "нет\n";
    input += "абв \xED\xA0\x80";
    Settings s;
    s.utf8 = true;
    for (const unsigned workers : kWorkerCounts) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        EXPECT_EQ(FailureOf([&] {
                      Stream(input, s, {100, workers});
                  }),
                  "line 5001, column 5: invalid UTF-8");
    }
}

// The inputs, in both encodings, under each set of options, in small chunks
// on any threads, give what the window's run gives.
void ExpectChunksGiveTheWhole(const std::vector<std::string>& inputs,
                              std::initializer_list<const char*> optionSets) {
    for (const char* words : optionSets) {
        for (const bool utf8 : {false, true}) {
            Settings s;
            s.conversion = Opts(words);
            s.utf8 = utf8;
            const Encoding encoding = EncodingOf(s);
            for (const std::string& input : inputs) {
                const std::string text = utf8 ? ToUtf8(input) : input;
                const std::string expected = Expected(text, s.conversion, encoding);
                for (const std::size_t chunk : {1, 2, 3, 7, 64}) {
                    for (const unsigned workers : kWorkerCounts) {
                        SCOPED_TRACE("options '" + std::string(words) + "'" +
                                     (utf8 ? ", UTF-8" : "") + ", chunk " + std::to_string(chunk) +
                                     ", " + std::to_string(workers) + " workers, input " +
                                     input.substr(0, 20) + "... of " +
                                     std::to_string(input.size()) + " bytes");
                        EXPECT_EQ(Stream(text, s, {chunk, workers}), expected);
                    }
                }
            }
        }
    }
}

// Lines of letters, and of letters and what follows them, in every length
// around the chunk sizes: cut between two letters, each part converts as in
// the whole line, in PHP mode too, where the line's end gets its ';'.
TEST(ConvertStream, CutsLinesOfLettersAnywhere) {
    std::vector<std::string> inputs;
    for (const std::size_t n : {1, 2, 3, 7, 8, 63, 64, 65, 300}) {
        inputs.push_back(std::string(n, '\xC6'));                     // Ж...Ж
        inputs.push_back(std::string(n, '\xE6') + "5\r\n" + "\xC6");  // ж...ж5, Ж
        inputs.push_back("5" + std::string(n, '\xA8') + "b;\r\n");    // 5Ё...Ёb;
        std::string mixed;
        while (mixed.size() < n) mixed += "\xC6\xE6\xB8\xA8\xDF";
        inputs.push_back(mixed + "\r\n" + mixed + "&#1");
    }
    ExpectChunksGiveTheWhole(inputs, {"", "semi", "hex", "php", "php hex", "php semi", "php inhtml",
                                      "list php", "ascii php"});
}

// Lines where a cut falls inside what the line's end looks back over (runs of
// digits and of "x" in PHP mode, the input's own open references), in lengths
// around the chunk sizes: the state carried across each cut keeps it, and the
// line's end still gets the ';' that the whole line gets.
TEST(ConvertStream, CutsLinesWithNoSafePlace) {
    std::vector<std::string> inputs;
    for (const std::size_t n : {1, 2, 3, 7, 8, 63, 64, 65, 300}) {
        const std::string digits(n, '5');
        inputs.push_back(digits);
        inputs.push_back("&#" + digits);
        inputs.push_back("&#x" + digits + "aB" + digits);
        inputs.push_back("&#" + digits + "a");
        inputs.push_back("\xC6" + digits + "\r\n" + "\xE6" + digits + "f");
        inputs.push_back(std::string(n, 'x') + "&#x" + std::string(n, 'f'));
        std::string mixed;
        while (mixed.size() < n) mixed += "#x&#";
        inputs.push_back(mixed + digits);
    }
    ExpectChunksGiveTheWhole(inputs,
                             {"php", "php inhtml", "php hex", "php inhtml hex", "php semi inhtml",
                              "php ascii inhtml", "inhtml", "list php inhtml"});
}

// Every chunk a reader gives, put together, and the size of the longest.
struct ChunksRead {
    std::string joined;
    std::size_t longest = 0;
};

ChunksRead ReadChunks(ChunkReader& reader) {
    ChunksRead read;
    Chunk chunk;
    while (reader.Next(chunk)) {
        read.joined += chunk.text;
        read.longest = std::max(read.longest, chunk.text.size());
    }
    return read;
}

// A megabyte without a break: memory is bounded only if it is cut like any
// other long line, of letters and of what a PHP line's end looks back over.
TEST(ChunkReader, CutsLongLinesOfAnyBytesIntoChunksOfItsSize) {
    std::string noSafePlace;  // digits and "x" in PHP mode
    while (noSafePlace.size() < kChunkOutput) noSafePlace += "0123456789abcdefxxxx";
    const struct {
        std::string line;
        std::vector<const char*> optionSets;
    } cases[] = {
        {std::string(kChunkOutput, '\xC6'), {"", "php", "semi hex", "php inhtml", "ascii"}},
        {noSafePlace, {"php", "php hex", "php inhtml"}},
    };
    for (const auto& c : cases) {
        for (const char* words : c.optionSets) {
            for (const bool utf8 : {false, true}) {
                SCOPED_TRACE(std::string(words) + (utf8 ? ", UTF-8" : ""));
                const std::string input = utf8 ? ToUtf8(c.line) : c.line;
                StringSource in(input);
                Utf8Validator validator;
                ChunkReader reader(in, utf8 ? &validator : nullptr, Opts(words), 64);
                const ChunksRead chunks = ReadChunks(reader);
                EXPECT_EQ(chunks.joined, input);
                EXPECT_LE(chunks.longest, 64u);
            }
        }
    }
}

// The threads follow the cores the process may run on, as taskset narrows
// them, not the machine's count: a worker for each but the calling thread's.
TEST(DefaultShape, FollowsTheCoresTheProcessMayRunOn) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &all)) cpus.push_back(cpu);
    }
    struct Case {
        std::size_t cores;
        unsigned workers;
    };
    for (const Case c : {Case{1, 0}, Case{2, 1}, Case{3, 2}}) {
        if (cpus.size() < c.cores) continue;  // a machine with fewer cores
        cpu_set_t some;
        CPU_ZERO(&some);
        for (std::size_t i = 0; i < c.cores; ++i) CPU_SET(cpus[i], &some);
        ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
        const unsigned workers = DefaultShape().workers;
        ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
        EXPECT_EQ(workers, c.workers) << c.cores << " cores";
    }
}

TEST(ChunkReader, KeepsToItsCountOfLines) {
    // Empty lines give the most output a byte: they are cut by their count.
    const std::string input = std::string(1000, '\n') + "\r\n\r\n\r\r\n";
    StringSource in(input);
    ChunkReader reader(in, nullptr, {}, 4096, 7);
    Chunk chunk;
    std::string joined;
    while (reader.Next(chunk)) {
        EXPECT_LE(PlainLines(chunk.text).size(), 7u);
        joined += chunk.text;
    }
    EXPECT_EQ(joined, input);
}

TEST(ChunkReader, CutsLongLinesWhereTheyMayBeCut) {
    // Lines of 100 KB in chunks of at most 64 bytes, as long as they have
    // places to cut; the chunks put together are the input.
    std::string line;
    while (line.size() < 100'000) line += "\xCF\xF0\xE8\xE2\xE5\xF2 5;";
    const std::string input = line + "\n" + line;
    StringSource in(input);
    ChunkReader reader(in, nullptr, {}, 64);
    const ChunksRead chunks = ReadChunks(reader);
    EXPECT_EQ(chunks.joined, input);
    EXPECT_LE(chunks.longest, 64u);
}

// The chunks of long lines converted last to first, each by a converter of
// its own: all a chunk needs of the line before it is the state the reader
// gave it.  UTF-8 that no validator checks may hold any bytes: a line is
// cut between two characters as the converter reads them, by a run of
// continuation bytes and a lead byte without its continuation too.
TEST(ChunkReader, ChunksConvertInAnyOrder) {
    const std::vector<std::string> lines = {
        "\xD0\x96" + std::string(9, '\x80') + "5\xD0\x96;a",
        "\xD0\x96\xE2\x82"
        "5\xF0\x9F\x98\x80"
        "5&#12345\xD0",
        "&#x" + std::string(20, 'f') +
            "\xD0\x96"
            "7\xD0\x96",
        "5\xC6"
        "5\xC6;\xDF"
        "b\\$\"<b>&#" +
            std::string(15, '1') + "\xC6",
        "12\xF0\x9F\x98",
    };
    std::string input;
    for (const std::string& line : lines) input += line + "\n";
    for (const char* words :
         {"", "php", "hex", "semi", "php hex inhtml", "list php", "ascii php"}) {
        const ConversionOptions o = Opts(words);
        for (const Encoding encoding : {Encoding::Windows1251, Encoding::Utf8}) {
            std::string expected;
            for (const std::string& line : lines) expected += ConvertLine(line, o, encoding) + "\n";
            for (const std::size_t size : {1, 2, 3, 5, 7, 64}) {
                SCOPED_TRACE(std::string(words) +
                             (encoding == Encoding::Utf8 ? ", UTF-8" : ", Windows-1251") +
                             ", chunks of " + std::to_string(size));
                StringSource in(input);
                ChunkReader reader(in, encoding, nullptr, o, size,
                                   std::numeric_limits<std::size_t>::max());
                std::vector<Chunk> chunks(1);
                while (reader.Next(chunks.back())) chunks.emplace_back();
                chunks.pop_back();
                std::vector<std::string> outputs(chunks.size());
                for (std::size_t k = chunks.size(); k-- > 0;) {
                    ByteBuffer out;
                    ChunkConverter(o, encoding, true).Convert(chunks[k], out);
                    outputs[k] = out.View();
                }
                std::string joined;
                for (const std::string& output : outputs) joined += output;
                EXPECT_EQ(joined, expected);
            }
        }
    }
}

}  // namespace
}  // namespace zorvane::cli
