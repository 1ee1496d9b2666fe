// SPDX-License-Identifier: MIT
// The shipped sample header declares the charset of every output of
// zorvane-convert: headless Chromium shows each document as typed, and reads
// it in the charset the output is in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clients.h"
#include "support/page.h"
#include "support/test_files.h"

namespace zorvane::clients {
namespace {

namespace fs = std::filesystem;
using platform::testing::ScratchDir;
using platform::testing::WriteBytes;

TEST(SampleHeaders, DeclareTheCharsetOfEachOutput) {
    struct Output {
        const char* to;
        const char* reported;  // document.characterSet
    };
    const Output outputs[] = {{"windows-1251", "windows-1251"}, {"utf-8", "UTF-8"}};
    // Characters that stay as they are in the output, beside letters that
    // become references, so that a wrong charset shows.
    const std::string typed = "«Ёлка» — №5 €\n";
    ScratchDir dir;
    const fs::path input = dir / "typed.txt";
    WriteBytes(input, typed);

    std::vector<std::vector<std::string>> conversions;
    for (const Output& o : outputs) {
        conversions.push_back({ZORVANE_CONVERT, "--from=utf-8", std::string("--to=") + o.to,
                               "--html-header", "--template-dir", ZORVANE_SHARE, input.string()});
    }
    const std::vector<Outcome> converted = RunAll(conversions, dir.path());
    std::vector<std::vector<std::string>> shows;
    for (std::size_t i = 0; i < std::size(outputs); ++i) {
        ASSERT_EQ(converted[i].status, 0) << converted[i].err;
        EXPECT_EQ(converted[i].err, "");
        std::string page = converted[i].out;
        const std::size_t body = page.rfind("</body>");
        ASSERT_NE(body, std::string::npos) << page;
        page.insert(body, DocumentScript());
        const fs::path file = dir / (std::string(outputs[i].to) + ".html");
        WriteBytes(file, page);
        shows.push_back(ChromiumDumpDom(file, dir.path()));
    }
    const std::vector<Outcome> rendered = RunAll(shows, dir.path());
    for (std::size_t i = 0; i < std::size(outputs); ++i) {
        SCOPED_TRACE(std::string("--to=") + outputs[i].to);
        ASSERT_EQ(rendered[i].status, 0) << rendered[i].err;
        const std::optional<Shown> shown = ReadShown(rendered[i].out);
        ASSERT_TRUE(shown) << "the page's script left no result:\n" << rendered[i].out;
        EXPECT_EQ(shown->charset, outputs[i].reported);
        ASSERT_TRUE(shown->texts.contains("text"));
        EXPECT_EQ(Utf8(shown->texts.at("text")), "«Ёлка» — №5 €");
        EXPECT_EQ(Utf8(shown->texts.at("title")), "Zorvane");
    }
}

}  // namespace
}  // namespace zorvane::clients
