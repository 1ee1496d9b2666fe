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
#include "python_lines.h"
#include "support/corpus.h"
#include "support/documents.h"
#include "support/escaped.h"
#include "support/test_files.h"

namespace zorvane::clients {
namespace {

namespace fs = std::filesystem;
using platform::testing::ReadBytes;
using platform::testing::ScratchDir;
using platform::testing::WriteBytes;

// Python's side: each line as html.escape gives it, with " too, encoded to
// ASCII with xmlcharrefreplace.
const std::string kPython = PythonLineScript(
    "",
    R"(html.escape(line, quote=False).replace('"', "&quot;").encode("ascii", "xmlcharrefreplace"))");

struct Tally {
    int files = 0;
    int notUtf8 = 0;
    std::size_t lines = 0;
    std::size_t bytes = 0;
};

// Converts every file with both and compares.  A file that is not UTF-8 is not
// compared: zorvane-convert must refuse it, naming where, and write nothing.
Tally ExpectSameAsPython(const std::vector<fs::path>& files, const fs::path& scratch) {
    const std::vector<BesidePython> runs =
        RunBesidePython(files, kPython, {"--utf8", "--ascii", "--semicolon"}, scratch);
    Tally tally;
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].string());
        const Outcome& python = runs[i].python;
        const Outcome& convert = runs[i].convert;
        ++tally.files;
        if (python.status == kPythonNotUtf8) {
            ++tally.notUtf8;
            EXPECT_EQ(convert.status, 2);
            EXPECT_THAT(convert.err, testing::MatchesRegex(
                                         "zorvane-convert: .*:[0-9]+:[0-9]+: invalid UTF-8.*\n"));
            EXPECT_FALSE(fs::exists(runs[i].output));
            continue;
        }
        if (!ExpectSameAsPrinted(runs[i])) continue;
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
