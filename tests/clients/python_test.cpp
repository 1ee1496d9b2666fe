// SPDX-License-Identifier: MIT
// zorvane-convert --utf8 --ascii --semicolon against Python 3: every line must
// come out as html.escape(line, quote=False).replace('"', '&quot;') encoded to
// ASCII with xmlcharrefreplace, byte for byte, for generated texts of all of
// Unicode and for real Russian documents.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "clients.h"
#include "corpus.h"
#include "documents.h"
#include "platform/core/test_files.h"
#include "support/escaped.h"

namespace zorvane::clients {
namespace {

namespace fs = std::filesystem;
using platform::testing::ReadBytes;
using platform::testing::ScratchDir;
using platform::testing::WriteBytes;
using test_support::Escaped;

// Python's side, for the file named by its argument, under zorvane-convert's
// input rules: a leading byte-order mark is dropped, the input ends at its
// first NUL, lines end at CR LF, LF or a lone CR, a final break makes no extra
// line, and every output line ends with CR LF.  A file that is not UTF-8 (for
// Python's strict decoder) ends it with kNotUtf8.
constexpr const char* kPython = R"(
import html, re, sys
try:
    text = open(sys.argv[1], "rb").read().decode("utf-8-sig")
except UnicodeDecodeError:
    sys.exit(3)
lines = re.split("\r\n|\r|\n", text.split("\0", 1)[0])
if lines[-1] == "":
    lines.pop()
out = sys.stdout.buffer
for line in lines:
    escaped = html.escape(line, quote=False).replace('"', "&quot;")
    out.write(escaped.encode("ascii", "xmlcharrefreplace") + b"\r\n")
)";
constexpr int kNotUtf8 = 3;

// The first line where the two outputs part, around the first differing byte.
std::string FirstDifferentLine(const std::string& printed, const std::string& expected) {
    const auto [p, e] =
        std::mismatch(printed.begin(), printed.end(), expected.begin(), expected.end());
    const auto at = static_cast<std::size_t>(p - printed.begin());
    const std::size_t line = std::count(expected.begin(), e, '\n') + 1;
    const std::size_t from = at < 60 ? 0 : at - 60;
    return "output line " + std::to_string(line) + ", byte " + std::to_string(at) +
           ":\n  printed:  ..." + Escaped(printed.substr(from, 120)) + "\n  expected: ..." +
           Escaped(expected.substr(from, 120));
}

struct Tally {
    int files = 0;
    int notUtf8 = 0;
    std::size_t lines = 0;
    std::size_t bytes = 0;
};

// Converts every file with both and compares.  A file that is not UTF-8 is not
// compared: zorvane-convert must refuse it, naming where, and write nothing.
Tally ExpectSameAsPython(const std::vector<fs::path>& files, const fs::path& scratch) {
    std::vector<std::vector<std::string>> commands;
    std::vector<fs::path> outputs;
    for (std::size_t i = 0; i < files.size(); ++i) {
        outputs.push_back(scratch / ("converted-" + std::to_string(i)));
        commands.push_back({FindOnPath("python3").string(), "-c", kPython, files[i].string()});
        commands.push_back({ZORVANE_CONVERT, "--utf8", "--ascii", "--semicolon", "-o",
                            outputs[i].string(), files[i].string()});
    }
    const std::vector<Outcome> runs = RunAll(commands, scratch);

    Tally tally;
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].string());
        const Outcome& python = runs[2 * i];
        const Outcome& convert = runs[2 * i + 1];
        ++tally.files;
        if (python.status == kNotUtf8) {
            ++tally.notUtf8;
            EXPECT_EQ(convert.status, 2);
            EXPECT_THAT(convert.err, testing::MatchesRegex(
                                         "zorvane-convert: .*:[0-9]+:[0-9]+: invalid UTF-8.*\n"));
            EXPECT_FALSE(fs::exists(outputs[i]));
            continue;
        }
        if (python.status != 0 || convert.status != 0) {
            ADD_FAILURE() << "python: " << python.status << " " << python.err
                          << "\nzorvane-convert: " << convert.status << " " << convert.err;
            continue;
        }
        const std::string printed = ReadBytes(outputs[i]);
        if (printed != python.out) ADD_FAILURE() << FirstDifferentLine(printed, python.out);
        tally.lines += std::count(python.out.begin(), python.out.end(), '\n');
        tally.bytes += fs::file_size(files[i]);
    }
    return tally;
}

void Print(const char* what, const Tally& t) {
    std::printf("%s: %d files, %zu lines, %zu bytes compared; %d not UTF-8, refused\n", what,
                t.files, t.lines, t.bytes, t.notUtf8);
}

TEST(Python, GivesWhatPythonGivesForAnyText) {
    ScratchDir dir;
    const std::string text = WithEveryBreak(MakeUnicodeLines());
    std::string unbroken = text;
    while (unbroken.back() == '\n' || unbroken.back() == '\r') unbroken.pop_back();
    // Lines of the text, then "Ж" and what makes it invalid: a lone surrogate,
    // an overlong form, a code point past U+10FFFF, a sequence cut short.
    const std::string lines = text.substr(0, text.find('\n', 5000) + 1) + "\xD0\x96";
    const std::string invalid[] = {"\xED\xA0\x80", "\xC0\xAF", "\xF4\x90\x80\x80", "\xE2\x82"};
    std::vector<fs::path> files;
    auto add = [&](const std::string& bytes) {
        files.push_back(dir / ("text-" + std::to_string(files.size()) + ".txt"));
        WriteBytes(files.back(), bytes);
    };
    add(text);
    add("\xEF\xBB\xBF" + unbroken);
    add(MakeLongUnicodeLine());
    for (const std::string& bad : invalid) add(lines + bad);

    const Tally tally = ExpectSameAsPython(files, dir.path());
    EXPECT_EQ(tally.notUtf8, int(std::size(invalid)));
    Print("generated", tally);
}

TEST(Python, GivesWhatPythonGivesForRussianDocuments) {
    const Documents docs = FindDocuments();
    if (docs.dir.empty()) GTEST_SKIP() << MissingDocuments();
    ASSERT_FALSE(docs.pages.empty()) << docs.dir;
    ASSERT_FALSE(docs.texts.empty()) << docs.dir;
    std::vector<fs::path> files = docs.pages;
    files.insert(files.end(), docs.texts.begin(), docs.texts.end());

    ScratchDir dir;
    Print("documents", ExpectSameAsPython(files, dir.path()));
}

}  // namespace
}  // namespace zorvane::clients
