// SPDX-License-Identifier: MIT
// zorvane-convert --decode against Python's html.unescape, line by line, on
// generated texts and real Russian documents; and the decoder against what
// headless Chromium shows for the same references.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "clients.h"
#include "engine/decode.h"
#include "engine/encoding.h"
#include "python_lines.h"
#include "support/documents.h"
#include "support/escaped.h"
#include "support/page.h"
#include "support/test_files.h"

namespace zorvane::clients {
namespace {

namespace fs = std::filesystem;
using platform::testing::ReadBytes;
using platform::testing::ScratchDir;
using platform::testing::WriteBytes;
using test_support::Escaped;

// Python's side: each line as html.unescape gives it, in UTF-8.
//
// Where Python departs from the HTML standard, the standard is followed, and
// the script is told so.  There is one such place: a numeric reference to a
// code point of html._invalid_codepoints, which html.unescape drops and the
// standard (and every browser) keeps:
//   - the C0 controls U+0001-U+0008, U+000B, U+000E-U+001F, and U+007F
//     (&#1; &#x1F; &#127;),
//   - the C1 controls the Windows-1252 table leaves as they are, U+0081,
//     U+008D, U+008F, U+0090, U+009D (Python keeps these: they are in its
//     table too; the others of U+0080-U+009F both replace),
//   - the noncharacters U+FDD0-U+FDEF and U+xFFFE, U+xFFFF of every plane
//     (&#xFFFF; &#x10FFFE;).
// Emptying that set makes html.unescape keep them as the standard does.
const std::string kPython =
    PythonLineScript("html._invalid_codepoints = frozenset()\n",
                     R"(html.unescape(line).encode("utf-8", "surrogatepass"))");

// Every named reference with and without its ';', inside words and before
// what may and may not go on a name, the prefixes of names, and numeric
// references at every edge, one case a line; then random lines of them.
std::string GeneratedReferences() {
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < NamedReferenceCount(); ++i) {
        std::string name(NamedReferenceAt(i).name);
        if (name.back() == ';') name.pop_back();
        pieces.push_back("&" + name + ";");
        pieces.push_back("&" + name);
        pieces.push_back("x&" + name + "zz;");
        pieces.push_back("&" + name.substr(0, (name.size() + 1) / 2));
    }
    const char* numeric[] = {
        "&#0",
        "&#0;",
        "&#x0",
        "&#x110000",
        "&#x110000;",
        "&#xD800",
        "&#xDFFF;",
        "&#55296",
        "&#128",
        "&#x80;",
        "&#x9F",
        "&#129;",
        "&#x8D",
        "&#9999999999",
        "&#99999999999999999999;",
        "&#0000065",
        "&#x000041;",
        "&#x",
        "&#x;",
        "&#X",
        "&#",
        "&#;",
        "&#a",
        "&#xg",
        "&#65a",
        "&#x41g;",
        "&#x10FFFF;",
        "&#1114111",
        "&#1114112",
        "&#1;",
        "&#x1F",
        "&#127",
        "&#xFFFE;",
        "&#xFFFF",
        "&#xFDD0;",
        "&#x1FFFF;",
        "&#x10FFFE",
        "&#13;",
        "&#9;",
        "&#32",
        "&#x2603;",
        "&",
        "&;",
        "&&",
        "& amp;",
        "&#&#65",
        "&#1046&#1046;5",
    };
    for (const char* n : numeric) pieces.emplace_back(n);
    for (unsigned v = 0; v < 0x800; v += 7) {
        pieces.push_back("&#" + std::to_string(v));
        char hex[16];
        std::snprintf(hex, sizeof hex, "&#x%X;", v);
        pieces.emplace_back(hex);
    }

    std::string text;
    for (const std::string& piece : pieces) text += piece + "\n";
    // Every case at the end of a line, then lines of random cases and text.
    std::mt19937 random(23);
    const std::string words[] = {" ", "Жёлудь", "a", "1", ";", "x", "F", "«»", "\xE2\x98\x83"};
    for (int line = 0; line < 3000; ++line) {
        const int count = static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) {
            text += random() % 2 ? pieces[random() % pieces.size()]
                                 : words[random() % std::size(words)];
        }
        text += line % 3 == 0 ? "\r\n" : line % 3 == 1 ? "\r" : "\n";
    }
    return text;
}

struct Tally {
    int files = 0;
    std::size_t lines = 0;
    std::size_t bytes = 0;
};

Tally ExpectSameAsPython(const std::vector<fs::path>& files, const fs::path& scratch) {
    const std::vector<BesidePython> runs =
        RunBesidePython(files, kPython, {"--decode", "--utf8"}, scratch);
    Tally tally;
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].string());
        const Outcome& python = runs[i].python;
        if (!ExpectSameAsPrinted(runs[i])) continue;
        ++tally.files;
        tally.lines += std::count(python.out.begin(), python.out.end(), '\n');
        tally.bytes += fs::file_size(files[i]);
    }
    return tally;
}

void Print(const char* what, const Tally& t) {
    std::printf("%s: %d files, %zu lines, %zu bytes compared with html.unescape\n", what, t.files,
                t.lines, t.bytes);
}

TEST(PythonDecode, GivesWhatHtmlUnescapeGivesForGeneratedReferences) {
    ScratchDir dir;
    const std::string text = GeneratedReferences();
    std::vector<fs::path> files;
    for (const std::string& bytes : {text, "\xEF\xBB\xBF" + text, text.substr(0, 5000) + "&am"}) {
        files.push_back(dir / ("refs-" + std::to_string(files.size()) + ".txt"));
        WriteBytes(files.back(), bytes);
    }
    const Tally tally = ExpectSameAsPython(files, dir.path());
    EXPECT_EQ(tally.files, 3);
    Print("generated", tally);
}

TEST(PythonDecode, GivesWhatHtmlUnescapeGivesForRussianDocuments) {
    const Documents docs = FindDocuments();
    if (docs.dir.empty()) GTEST_SKIP() << MissingDocuments();
    ASSERT_FALSE(docs.pages.empty()) << docs.dir;
    std::vector<fs::path> files = docs.pages;
    files.insert(files.end(), docs.texts.begin(), docs.texts.end());
    ScratchDir dir;
    // And the converter's own output of them, which is nearly all references.
    for (const fs::path& text : docs.texts) {
        files.push_back(dir / (text.filename().string() + ".htm"));
        const Outcome converted = RunAll(
            {{ZORVANE_CONVERT, "--utf8", "--ascii", "-o", files.back().string(), text.string()}},
            dir.path())[0];
        ASSERT_EQ(converted.status, 0) << converted.err;
    }
    const Tally tally = ExpectSameAsPython(files, dir.path());
    EXPECT_EQ(tally.files, static_cast<int>(files.size()));
    Print("documents", tally);
}

// A page of one item per case, in UTF-8: what Chromium's parser makes of the
// references in each is what the decoder gives.
TEST(BrowserDecode, ShowsWhatTheDecoderGives) {
    std::vector<std::string> cases;
    std::string line;
    const std::string text = GeneratedReferences();
    for (const char c : text) {
        if (c == '\r' || c == '\n') {
            // No markup in the cases: a '<' would start a tag.
            if (!line.empty()) cases.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    ScratchDir dir;
    std::string items;
    for (std::size_t i = 0; i < cases.size(); ++i)
        items += PageItem("d" + std::to_string(i), cases[i]);
    const fs::path page = dir / "decode.html";
    WriteBytes(page, PageHead("utf-8") + items + PageTail());
    const std::vector<Outcome> rendered = RunAll({ChromiumDumpDom(page, dir.path())}, dir.path());
    ASSERT_EQ(rendered[0].status, 0) << rendered[0].err;
    const std::optional<Shown> shown = ReadShown(rendered[0].out);
    ASSERT_TRUE(shown) << "the page's script left no result";
    EXPECT_EQ(shown->charset, "UTF-8");
    int different = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string decoded = DecodeReferences(cases[i]);
        std::u32string expected;
        for (std::size_t at = 0; at < decoded.size();) {
            const Utf8Char c = DecodeUtf8(std::string_view(decoded).substr(at));
            ASSERT_GT(c.length, 0u);
            expected += c.cp;
            at += c.length;
        }
        const auto it = shown->texts.find("d" + std::to_string(i));
        ASSERT_NE(it, shown->texts.end()) << i;
        if (it->second != expected && ++different <= 10) {
            ADD_FAILURE() << Escaped(cases[i]) << ": Chromium shows " << Utf8(it->second)
                          << ", the decoder gives " << Escaped(decoded);
        }
    }
    EXPECT_EQ(different, 0);
    std::printf("%zu cases shown by Chromium as decoded\n", cases.size());
}

}  // namespace
}  // namespace zorvane::clients
