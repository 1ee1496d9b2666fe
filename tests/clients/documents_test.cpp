// SPDX-License-Identifier: MIT
// Real Russian documents converted to pure ASCII (HTML pages with --in-html,
// plain texts as they are) and shown by headless Chromium in pages declared in
// five code pages: each must show exactly what its original shows as UTF-8,
// its title, rendered text and attribute values compared code point by code
// point.  The one difference allowed: a C1 control (U+0080-U+009F) in the
// original, shown as itself there, becomes a reference that browsers read as
// a Windows-1252 character.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "clients.h"
#include "show.h"
#include "support/corpus.h"
#include "support/documents.h"
#include "support/page.h"
#include "support/test_files.h"

namespace zorvane::clients {
namespace {

namespace fs = std::filesystem;
using platform::testing::ReadBytes;
using platform::testing::ScratchDir;
using platform::testing::WriteBytes;

// What the document script reports of a whole page.
constexpr const char* kRows[] = {"title", "text", "attributes"};

// The page with its charset declaration naming charset instead; nothing when
// it declares none where a browser looks for one (its first 1024 bytes).
std::optional<std::string> Redeclared(std::string page, std::string_view charset) {
    std::string head = page.substr(0, 1024);
    std::transform(head.begin(), head.end(), head.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::size_t at = head.find("charset=");
    if (at == std::string::npos) return std::nullopt;
    at += 8;
    if (page[at] == '"' || page[at] == '\'') ++at;
    const std::size_t end = page.find_first_of("\"'; />", at);
    page.replace(at, end - at, charset);
    return page;
}

// The page with the document script before its </body>.
std::optional<std::string> WithScript(std::string page) {
    const std::size_t at = page.rfind("</body>");
    if (at == std::string::npos) return std::nullopt;
    return page.insert(at, DocumentScript());
}

// A plain text as a <div> shows it: every line ended by LF, since the parser
// reads CR LF as LF.
std::u32string AsShown(const std::string& utf8) {
    std::u32string text = QString::fromUtf8(utf8).toStdU32String();
    std::u32string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U'\r') {
            shown += U'\n';
            if (i + 1 < text.size() && text[i + 1] == U'\n') ++i;
        } else {
            shown += text[i];
        }
    }
    if (!shown.empty() && shown.back() != U'\n') shown += U'\n';
    return shown;
}

// Reports the first few differences in full, and counts the rest.
class Differences {
public:
    Differences() = default;
    Differences(const Differences&) = delete;
    Differences& operator=(const Differences&) = delete;
    ~Differences() {
        if (count_ > kInFull) ADD_FAILURE() << count_ << " texts differ, " << kInFull << " shown";
    }

    void Check(const Shown& shown, const std::string& id, const std::u32string& expected);

private:
    static constexpr int kInFull = 5;
    int count_ = 0;
};

void Differences::Check(const Shown& shown, const std::string& id, const std::u32string& expected) {
    const auto it = shown.texts.find(id);
    if (it != shown.texts.end() && it->second == expected) return;
    if (++count_ > kInFull) return;
    if (it == shown.texts.end()) {
        ADD_FAILURE() << id << " was not shown";
    } else {
        const std::u32string& actual = it->second;
        const std::size_t at = FirstDifferenceAt(expected, actual);
        const std::size_t from = at < 40 ? 0 : at - 40;
        ADD_FAILURE() << id << ": " << FirstDifference(expected, actual) << "\nexpected: ..."
                      << Utf8(expected.substr(from, 80)) << "\nshown:    ..."
                      << Utf8(actual.substr(from, 80));
    }
}

TEST(Documents, ShowAsTheirOriginalInEveryCharset) {
    const Documents docs = FindDocuments();
    if (docs.dir.empty()) GTEST_SKIP() << MissingDocuments();
    const std::vector<fs::path>& pages = docs.pages;
    ASSERT_FALSE(pages.empty()) << docs.dir;
    ASSERT_FALSE(docs.texts.empty()) << docs.dir;

    ScratchDir dir;
    std::vector<fs::path> texts = docs.texts;
    texts.push_back(dir / "unicode.txt");
    WriteBytes(texts.back(), WithEveryBreak(MakeUnicodeLines()));

    std::vector<std::vector<std::string>> conversions;
    for (const fs::path& page : pages) {
        conversions.push_back({ZORVANE_CONVERT, "--utf8", "--ascii", "--in-html", page.string()});
    }
    for (const fs::path& text : texts) {
        conversions.push_back({ZORVANE_CONVERT, "--utf8", "--ascii", text.string()});
    }
    const std::vector<Outcome> converted = RunAll(conversions, dir.path());
    for (std::size_t i = 0; i < converted.size(); ++i) {
        ASSERT_EQ(converted[i].status, 0) << conversions[i].back() << ": " << converted[i].err;
        // The point: the page is ASCII, so its code page cannot matter.
        EXPECT_TRUE(IsAscii(converted[i].out)) << conversions[i].back();
    }

    // Each HTML page as it is, in one browser; then in one browser for each
    // charset, every page converted and the plain texts converted.  Originals
    // and conversions alike are in the scratch folder, where none of the
    // package's style sheets and scripts is found.
    auto write = [&](const std::string& name, const std::string& bytes) {
        WriteBytes(dir / name, bytes);
        return dir / name;
    };
    std::vector<std::vector<fs::path>> frames(1 + std::size(kCharsets));
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(pages[i].string());
        const std::optional<std::string> original = WithScript(ReadBytes(pages[i]));
        ASSERT_TRUE(original) << "no </body>";
        frames[0].push_back(write("original-" + std::to_string(i) + ".html", *original));
        for (std::size_t c = 0; c < std::size(kCharsets); ++c) {
            const std::optional<std::string> page =
                Redeclared(converted[i].out, kCharsets[c].declared);
            ASSERT_TRUE(page) << "no charset declared";
            frames[1 + c].push_back(
                write("page-" + std::to_string(i) + "-" + std::to_string(c) + ".html",
                      *WithScript(*page)));
        }
    }
    for (std::size_t c = 0; c < std::size(kCharsets); ++c) {
        std::string page = PageHead(kCharsets[c].declared);
        for (std::size_t t = 0; t < texts.size(); ++t) {
            page += PageItem("t" + std::to_string(t), converted[pages.size() + t].out);
        }
        frames[1 + c].push_back(write("texts-" + std::to_string(c) + ".html", page + PageTail()));
    }

    std::vector<std::vector<std::string>> commands;
    for (std::size_t b = 0; b < frames.size(); ++b) {
        const fs::path page = write("frames-" + std::to_string(b) + ".html", FramesPage(frames[b]));
        commands.push_back(ChromiumDumpDom(page, dir.path()));
    }
    const std::vector<Outcome> rendered = RunAll(commands, dir.path());
    std::vector<Shown> shown;
    for (std::size_t b = 0; b < frames.size(); ++b) {
        ASSERT_EQ(rendered[b].status, 0) << rendered[b].err;
        const std::optional<Shown> s = ReadShown(rendered[b].out);
        ASSERT_TRUE(s) << "the page's script left no result:\n" << rendered[b].out;
        shown.push_back(*s);
    }

    Differences differences;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const Shown original = Frame(shown[0], i);
        EXPECT_EQ(original.charset, "UTF-8") << pages[i];
        ASSERT_TRUE(original.texts.contains("text")) << pages[i] << " was not shown";
        EXPECT_FALSE(IsAscii(Utf8(original.texts.at("text")))) << pages[i] << " shows no Russian";
        for (std::size_t c = 0; c < std::size(kCharsets); ++c) {
            SCOPED_TRACE(pages[i].string() + " converted, declared " + kCharsets[c].declared);
            const Shown s = Frame(shown[1 + c], i);
            EXPECT_EQ(s.charset, kCharsets[c].reported);
            for (const char* row : kRows) {
                differences.Check(s, row, ShownAsReferences(original.texts.at(row)));
                characters += original.texts.at(row).size();
            }
        }
    }
    for (std::size_t c = 0; c < std::size(kCharsets); ++c) {
        const Shown s = Frame(shown[1 + c], pages.size());
        EXPECT_EQ(s.charset, kCharsets[c].reported);
        for (std::size_t t = 0; t < texts.size(); ++t) {
            SCOPED_TRACE(texts[t].string() + " converted, declared " + kCharsets[c].declared);
            const std::u32string expected = ShownAsReferences(AsShown(ReadBytes(texts[t])));
            differences.Check(s, "t" + std::to_string(t), expected);
            characters += expected.size();
        }
    }
    std::printf(
        "Chromium showed %zu HTML pages and %zu plain texts in %zu charsets "
        "(%zu characters compared)\n",
        pages.size(), texts.size(), std::size(kCharsets), characters);
}

}  // namespace
}  // namespace zorvane::clients
