// SPDX-License-Identifier: MIT
// The HTML-mode output of every text, in pages declared in five code pages,
// shown by headless Chromium.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clients.h"
#include "engine/run.h"
#include "platform/core/template_reader.h"
#include "show.h"
#include "support/corpus.h"
#include "support/page.h"
#include "support/test_files.h"

namespace zorvane::clients {
namespace {

namespace fs = std::filesystem;
using platform::testing::ScratchDir;
using platform::testing::WriteBytes;

// Converts each text under the four settings of SemiBox and HexBox, puts the results into pages
// that differ in their declared charset, and compares what the browser shows with what was typed.
// The work goes in three passes: write the pages, run the browser on them as one batch, then read
// the dumped DOMs. The vectors pages, commands and rendered share one index, and the pages of an
// option set lie next to each other, so the last pass can find the converted texts again.
TEST(Browser, ShowsEveryTextAsTypedInEveryCharset) {
    const std::vector<Text> texts = MakeTexts();
    ScratchDir dir;
    const platform::TemplateDirectory templates(dir.path());
    // A message from the conversion fails the test but does not stop it, so the remaining texts
    // are still converted.
    const ErrorSink failOnError = [](const std::string& m) { ADD_FAILURE() << m; };

    struct Page {
        ConversionOptions options;
        Charset charset;
        fs::path file;
    };
    std::vector<Page> pages;
    std::vector<std::vector<std::string>> outputs;  // [option set][text]
    for (const bool semi : {false, true}) {
        for (const bool hex : {false, true}) {
            ConversionOptions o;
            o.SemiBox = semi;
            o.HexBox = hex;
            // This reference stays valid only until outputs grows again, which happens at the next
            // option set, after its last use.
            std::vector<std::string>& converted = outputs.emplace_back();
            std::string items;
            for (std::size_t i = 0; i < texts.size(); ++i) {
                converted.push_back(ConvertText(ViewsOf(texts[i].lines), o, templates, failOnError,
                                                Encoding::Windows1251));
                // The point: the page is ASCII, so its code page cannot matter.
                EXPECT_TRUE(IsAscii(converted.back())) << Describe(texts[i], o);
                // The id built from the text's index is the key under which the last loop looks
                // the shown text up again; the two must be built alike.
                items += PageItem("t" + std::to_string(i), converted.back());
            }
            // The same items go into each page of this option set, so a difference between these
            // pages can come only from the declared charset.
            for (const Charset& charset : kCharsets) {
                const fs::path file = dir / ("page" + std::to_string(pages.size()) + ".html");
                WriteBytes(file, PageHead(charset.declared) + items + PageTail());
                pages.push_back({o, charset, file});
            }
        }
    }

    std::vector<std::vector<std::string>> commands;
    for (const Page& page : pages) commands.push_back(ChromiumDumpDom(page.file, dir.path()));
    const std::vector<Outcome> rendered = RunAll(commands, dir.path());

    int checked = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const Page& page = pages[p];
        SCOPED_TRACE(std::string("page declared ") + page.charset.declared + ", " +
                     DescribeOptions(page.options));
        // Checked before the output is parsed, so that a browser that failed is reported with its
        // own error text.
        ASSERT_EQ(rendered[p].status, 0) << rendered[p].err;
        const std::optional<Shown> shown = ReadShown(rendered[p].out);
        ASSERT_TRUE(shown) << "the page's script left no result:\n" << rendered[p].out;
        // Without this a browser that ignored the declaration would pass, and the charsets would
        // not really have been tried.
        EXPECT_EQ(shown->charset, page.charset.reported);
        // Undoes the nesting of the loops that filled pages: with five charsets, pages 0 to 4 use
        // outputs[0] and pages 5 to 9 use outputs[1].
        const std::vector<std::string>& converted = outputs[p / std::size(kCharsets)];
        Mismatches mismatches;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // The parser turns each CR LF into one LF.
            const std::string typed = texts[i].Joined("\n") + (texts[i].lines.empty() ? "" : "\n");
            mismatches.Check(*shown, "t" + std::to_string(i), Decoded(typed), texts[i],
                             page.options, converted[i]);
            ++checked;
        }
    }
    std::printf("Chromium showed %zu texts x %zu pages (%d checks)\n", texts.size(), pages.size(),
                checked);
}

}  // namespace
}  // namespace zorvane::clients
