// SPDX-License-Identifier: MIT
// The HTML 5 openings: style="text-align:..." where the other documents
// write align=, with the same alignment by index in both modes, and a <div>
// for a paragraph that holds a list.
#include <gtest/gtest.h>

#include "engine/assembler.h"
#include "engine/convert_line.h"
#include "engine/converted_lines.h"
#include "engine/run.h"
#include "support/options_fixture.h"
#include "support/template_fixture.h"

namespace zorvane {
namespace {

using test::FakeTemplates;
using test::Opts;
using Lines = std::vector<std::string>;

// Converts the input under the given options and splits the result into lines without their CR LF,
// so that a test can compare whole documents line by line. Both templates are on hand, but their
// text shows up only where the options include html. The text must end in CR LF, since each step
// goes two bytes past the break it found.
Lines Document(const Lines& input, const std::string& options) {
    FakeTemplates templates;
    templates.files["beg_ptrn.htm"] = {"<body>"};
    templates.files["end_ptrn.htm"] = {"</body>"};
    // The views point into input, which outlives the conversion.
    const std::vector<std::string_view> views(input.begin(), input.end());
    const std::string text = ConvertText(
        views, Opts(options), templates, [](const std::string&) {}, Encoding::Windows1251);
    Lines lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

TEST(Html5, OpeningsByIndexInBothModes) {
    struct Row {
        int index;
        const char* list;  // the unordered list's and the items' alignment
        const char* ordered;
        const char* paragraph;
    };
    // An index outside 0 to 3, such as -1 or 7, falls back to left. Index 3 sets an ordered list
    // apart: its opening gets left, where the unordered list and the paragraph get justify.
    const Row rows[] = {{0, "left", "left", "left"},    {1, "center", "center", "center"},
                        {2, "right", "right", "right"}, {3, "justify", "left", "justify"},
                        {-1, "left", "left", "left"},   {7, "left", "left", "left"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        ConversionOptions o = Opts("html5");
        o.LAlignBox = o.PAlignBox = r.index;
        const std::string style = std::string(R"( style="text-align:)");
        EXPECT_EQ(ListOpening(o), "<ul" + style + r.list + R"(">)");
        EXPECT_EQ(ParagraphOpening(o), "<p" + style + r.paragraph + R"(">)");
        o.LTypeBox = ListOrdered;
        EXPECT_EQ(ListOpening(o), "<ol" + style + r.ordered + R"(">)");
        // Back to the unordered list, so that the items below are checked under the list type that
        // r.list describes.
        o.LTypeBox = ListUnordered;
        o.ListBox = true;
        // Byte C6 is U+0416 in Windows-1251, hence 1046. An item carries the list's alignment on
        // its inner <p>, not on the <li>.
        EXPECT_EQ(ConvertLine("\xC6", o, Encoding::Windows1251),
                  "<li><p" + style + r.list + R"(">&#1046</p></li>)");
        o.PhpBox = true;
        // The script prints the HTML mode's line.
        EXPECT_EQ(ConvertLine("\xC6", o, Encoding::Windows1251),
                  std::string(R"(echo "<li><p style=\"text-align:)") + r.list +
                      R"(\">&#1046</p></li>";)");
    }
}

TEST(Html5, WholeDocuments) {
    // Bytes C4 and E0 are U+0414 and U+0430, so 1044 and 1072; semi adds the closing semicolons.
    // Without a list the paragraph stays a <p>, and without html no template lines appear.
    EXPECT_EQ(Document({"\xC4\xE0"}, "html5 par palign=1 semi"),
              (Lines{R"(<p style="text-align:center">)", "&#1044;&#1072;", "</p>"}));
    // No list may stand in a <p>: the paragraph around it is a <div>.
    EXPECT_EQ(
        Document({"\xC4\xE0", "5"}, "html5 par list lalign=2 palign=3 html"),
        (Lines{"<body>", R"(<div style="text-align:justify">)", R"(<ul style="text-align:right">)",
               R"(<li><p style="text-align:right">&#1044&#1072</p></li>)",
               R"(<li><p style="text-align:right">5</p></li>)", "</ul>", "</div>", "</body>"}));
    // With lalign=3 the ordered list's opening falls back to left while its items keep justify. No
    // palign is given, so the <div> is left.
    EXPECT_EQ(Document({"\xC4"}, "html5 php par list ltype=1 lalign=3"),
              (Lines{"<?php", R"(echo "<div style=\"text-align:left\">";)",
                     R"(echo "<ol style=\"text-align:left\">";)",
                     R"(echo "<li><p style=\"text-align:justify\">&#1044</p></li>";)",
                     R"(echo "</ol>";)", R"(echo "</div>";)", "?>"}));
    // Without HTML 5 the openings are as they always were.
    EXPECT_EQ(Document({"x"}, "par list"),
              (Lines{R"(<p align="left">)", R"(<ul align="left">)",
                     R"(<li><p align="left">x</p></li>)", "</ul>", "</p>"}));
}

TEST(Html5, KeptLinesAreConvertedAgainWhenItChangesAListItem) {
    const std::vector<std::string> lines = {"a", "b"};
    ConvertedLines converted;
    converted.Update(lines, {}, Opts("list"), Encoding::Utf8);
    const std::vector<LineKey> keys = {1, 2};
    converted.Update(lines, keys, Opts("list"), Encoding::Utf8);
    converted.Update(lines, keys, Opts("list html5"), Encoding::Utf8);
    // Lines and keys are the same as in the call before; html5 alone changed. Both lines still had
    // to be converted again, because each holds its item's opening.
    EXPECT_EQ(converted.LastConverted(), 2u);
    EXPECT_EQ(converted.Lines()[0], R"(<li><p style="text-align:left">a</p></li>)");
    // Without a list the lines do not depend on it.
    converted.Update(lines, keys, Opts("par"), Encoding::Utf8);
    converted.Update(lines, keys, Opts("par html5"), Encoding::Utf8);
    // The paragraph's opening stands on a line of its own, outside the converted lines, so both
    // can be kept.
    EXPECT_EQ(converted.LastConverted(), 0u);
}

}  // namespace
}  // namespace zorvane
