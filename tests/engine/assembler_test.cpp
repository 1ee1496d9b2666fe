// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "engine/assembler.h"
#include "engine/convert_line.h"
#include "support/options_fixture.h"
#include "support/template_fixture.h"

namespace zorvane {
namespace {

using test::ErrorLog;
using test::FakeTemplates;
using test::Opts;
using Lines = std::vector<std::string>;

// The body is taken by value so its lines can be moved into the buffer, which CheckBoxes then
// frames in place. The default encoding is Windows-1251, under which template bytes reach the
// output undecoded.
Lines Assemble(Lines body, const ConversionOptions& options, const TemplateSource& templates,
               ErrorLog& log, Encoding encoding = Encoding::Windows1251) {
    LineBuffer out;
    for (auto& line : body) out.Append(std::move(line));
    CheckBoxes(out, options, templates, log.Sink(), encoding);
    return out.Lines();
}

// Shorthand for cases that read no template. There are no files behind it and a logged message
// fails the test, so the "html" option cannot be used here.
Lines Assemble(Lines body, const char* options) {
    FakeTemplates none;
    ErrorLog log;
    Lines result = Assemble(std::move(body), Opts(options), none, log);
    EXPECT_TRUE(log.messages.empty());
    return result;
}

TEST(CheckBoxes, NoOptionLeavesLinesAsTheyCame) {
    EXPECT_EQ(Assemble({"a", "", "b"}, ""), (Lines{"a", "", "b"}));
    EXPECT_EQ(Assemble({}, ""), Lines{});
}

TEST(CheckBoxes, AroundAnEmptyText) {
    // Opening and closing lines come out even with no body line between them.
    EXPECT_EQ(Assemble({}, "list"), (Lines{R"(<ul align="left">)", "</ul>"}));
    EXPECT_EQ(Assemble({}, "php"), (Lines{"<?php", "?>"}));
    // Markup lines are echoed with their quotes escaped, while "<?php" and "?>" stay bare because
    // they delimit the code itself.
    EXPECT_EQ(Assemble({}, "php par"),
              (Lines{"<?php", R"(echo "<p align=\"left\">";)", R"(echo "</p>";)", "?>"}));
    // A list type of -1 is accepted and gives the ordered list.
    EXPECT_EQ(Assemble({}, "list ltype=-1"), (Lines{R"(<ol align="left">)", "</ol>"}));
}

TEST(CheckBoxes, ParagraphEnclosesList) {
    // The two alignments differ so that a mix-up would show: palign=2 puts "right" on the
    // paragraph, lalign=1 puts "center" on the list. The paragraph opens first and closes last,
    // which keeps the nesting valid.
    EXPECT_EQ(Assemble({"x"}, "list par lalign=1 palign=2 ltype=1"),
              (Lines{R"(<p align="right">)", R"(<ol align="center">)", "x", "</ol>", "</p>"}));
}

// Each opening by index; PHP mode prints exactly the HTML opening of the same index.
TEST(CheckBoxes, OpeningsByIndex) {
    struct Row {
        int index;
        const char* ul;
        const char* ol;
        const char* p;
    };
    // Index 3 is where the columns part: "justify" for ul and p, but "left" for ol. The indexes
    // just outside the range, -1 and 4, fall back to "left" everywhere.
    const Row rows[] = {
        {0, "left", "left", "left"},    {1, "center", "center", "center"},
        {2, "right", "right", "right"}, {3, "justify", "left", "justify"},
        {-1, "left", "left", "left"},   {4, "left", "left", "left"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        ConversionOptions o;
        // Both boxes get the same index, so one row checks the list and the paragraph openings
        // together.
        o.LAlignBox = r.index;
        o.PAlignBox = r.index;
        o.LTypeBox = ListUnordered;
        EXPECT_EQ(ListOpening(o), std::string("<ul align=\"") + r.ul + "\">");
        o.LTypeBox = ListOrdered;
        EXPECT_EQ(ListOpening(o), std::string("<ol align=\"") + r.ol + "\">");
        EXPECT_EQ(ParagraphOpening(o), std::string("<p align=\"") + r.p + "\">");

        for (const int type : {ListUnordered, ListOrdered}) {
            o.LTypeBox = type;
            o.ListBox = o.ParBox = true;
            o.PhpBox = false;
            ErrorLog log;
            const Lines html = Assemble({}, o, FakeTemplates{}, log);
            o.PhpBox = true;
            const Lines php = Assemble({}, o, FakeTemplates{}, log);
            // PHP mode adds just "<?php" and "?>": four HTML lines (p, list and their closings)
            // become six. This has to be an ASSERT, since the loop below would index past the end
            // of a shorter result.
            ASSERT_EQ(php.size(), html.size() + 2);
            // The offset of one skips "<?php".
            for (std::size_t i = 0; i < html.size(); ++i) EXPECT_EQ(php[i + 1], PhpEcho(html[i]));
        }
    }
}

TEST(CheckBoxes, PhpEchoEscapesQuotesDollarsBackslashes) {
    // Quotes, dollars and backslashes each get one backslash in front, so PHP prints the text
    // unchanged instead of ending the string or expanding a variable.
    EXPECT_EQ(PhpEcho(R"(<a href="$x">C:\dir</a>)"), R"(echo "<a href=\"\$x\">C:\\dir</a>";)");
    // An empty line still yields an echo statement.
    EXPECT_EQ(PhpEcho(""), R"(echo "";)");
    // Two backslashes and a quote are escaped one by one, so three characters become six.
    EXPECT_EQ(PhpEcho(R"(\\")"), R"(echo "\\\\\"";)");
}

// Fixture with a two-line header and a two-line footer. GoogleTest builds a new object for each
// test, so a test may replace or erase template files without affecting the others.
class WorkedExample : public testing::Test {
protected:
    FakeTemplates templates;
    ErrorLog log;
    void SetUp() override {
        templates.files["beg_ptrn.htm"] = {"<html>", R"(<body bgcolor="white">)"};
        templates.files["end_ptrn.htm"] = {"</body>", "</html>"};
    }
    // Takes the two stages in order with the same options: ConvertLine turns each input into a
    // finished line, then CheckBoxes puts the frame around them. CheckBoxes does not echo or
    // escape body lines, so they must be converted beforehand.
    Lines Run(const char* options) {
        ConversionOptions o = Opts(options);
        Lines body;
        // Bytes from C0 up map to code points from 1040: C4 is 1040 + 4 = 1044 and E0 is 1040 + 32
        // = 1072, the references expected in the first item.
        for (const char* input : {"\xC4\xE0", "\xCD\xE5\xF2"})
            body.push_back(ConvertLine(input, o, Encoding::Windows1251));
        return Assemble(body, o, templates, log);
    }
};

TEST_F(WorkedExample, PhpMode) {
    // lalign=1 centers both the list and the paragraph inside each item, while palign=0 governs
    // the outer paragraph alone. The template lines lie outside the paragraph and list but inside
    // the PHP tags.
    EXPECT_EQ(Run("php list par html ltype=0 lalign=1 palign=0"),
              (Lines{
                  "<?php",
                  R"(echo "<html>";)",
                  R"(echo "<body bgcolor=\"white\">";)",
                  R"(echo "<p align=\"left\">";)",
                  R"(echo "<ul align=\"center\">";)",
                  R"(echo "<li><p align=\"center\">&#1044&#1072</p></li>";)",
                  R"(echo "<li><p align=\"center\">&#1053&#1077&#1090</p></li>";)",
                  R"(echo "</ul>";)",
                  R"(echo "</p>";)",
                  R"(echo "</body>";)",
                  R"(echo "</html>";)",
                  "?>",
              }));
    EXPECT_TRUE(log.messages.empty());
    // The header is opened before the footer, and each only once.
    EXPECT_EQ(templates.opened, (Lines{"beg_ptrn.htm", "end_ptrn.htm"}));
}

TEST_F(WorkedExample, HtmlMode) {
    EXPECT_EQ(Run("list par html ltype=0 lalign=1 palign=0"),
              (Lines{
                  "<html>",
                  R"(<body bgcolor="white">)",
                  R"(<p align="left">)",
                  R"(<ul align="center">)",
                  R"(<li><p align="center">&#1044&#1072</p></li>)",
                  R"(<li><p align="center">&#1053&#1077&#1090</p></li>)",
                  "</ul>",
                  "</p>",
                  "</body>",
                  "</html>",
              }));
}

// Template files are Windows-1251: their lines go in as they are, decoded
// for UTF-8 output, and under MPAscii with references for all but ASCII.
TEST_F(WorkedExample, TemplateLinesAreTakenAsTheyAre) {
    templates.files["beg_ptrn.htm"] = {"\xC6 $a", ""};
    // The literals are split because a hex escape takes in every hex digit that follows: written
    // together, AB and 5 would be read as one escape.
    templates.files["end_ptrn.htm"] = {
        "\xAB"
        "5\xBB"};
    EXPECT_EQ(Assemble({"x"}, Opts("html"), templates, log), (Lines{"\xC6 $a", "", "x",
                                                                    "\xAB"
                                                                    "5\xBB"}));
    // The dollar is escaped for PHP, but the byte C6 stays as it is and the empty line keeps its
    // own echo.
    EXPECT_EQ(Assemble({}, Opts("html php"), templates, log),
              (Lines{"<?php", "echo \"\xC6 \\$a\";", R"(echo "";)",
                     "echo \"\xAB"
                     "5\xBB\";",
                     "?>"}));
    EXPECT_EQ(Assemble({"x"}, Opts("html"), templates, log, Encoding::Utf8),
              (Lines{"Ж $a", "", "x", "«5»"}));
    for (const Encoding e : {Encoding::Utf8, Encoding::Windows1251}) {
        // The reference 171 is closed because the 5 after it would be read as part of the number.
        // The final 187 stays open, as nothing follows it and HTML mode does not close line ends.
        EXPECT_EQ(Assemble({"x"}, Opts("html ascii"), templates, log, e),
                  (Lines{"&#1046 $a", "", "x", "&#171;5&#187"}));
        EXPECT_EQ(Assemble({"x"}, Opts("html ascii hex semi"), templates, log, e),
                  (Lines{"&#x416; $a", "", "x", "&#xAB;5&#xBB;"}));
    }
}

// echo prints the next line right after a template line: one that ends in an
// open numeric reference gets its ';' so that a digit cannot run into it.
TEST_F(WorkedExample, PhpTemplateLineEndingInReferenceIsClosed) {
    // One line for each case: an open decimal reference, an open hex one, a named one that is left
    // alone, and a letter that turns into a reference only under MPAscii.
    templates.files["beg_ptrn.htm"] = {"<b>&#1046", "&#x41F", "&amp", "\xC6"};
    templates.files["end_ptrn.htm"] = {};
    EXPECT_EQ(Assemble({}, Opts("html php"), templates, log),
              (Lines{"<?php", R"(echo "<b>&#1046;";)", R"(echo "&#x41F;";)", R"(echo "&amp";)",
                     "echo \"\xC6\";", "?>"}));
    // Index 4 is the fourth template line, after "<?php". Its byte C6 becomes a reference first
    // and is closed afterwards, so the check for an open end must see the converted text.
    EXPECT_EQ(Assemble({}, Opts("html php ascii"), templates, log)[4], R"(echo "&#1046;";)");
}

TEST_F(WorkedExample, MissingHeaderStopsBeforeAnyTemplateLine) {
    templates.files.erase("beg_ptrn.htm");
    // Without the header the PHP tags are dropped too, but the paragraph and the body remain.
    EXPECT_EQ(Assemble({"x"}, Opts("php html par"), templates, log),
              (Lines{R"(echo "<p align=\"left\">";)", "x", R"(echo "</p>";)"}));
    EXPECT_EQ(log.messages, Lines{"Файл beg_ptrn.htm не найден!"});
    // The footer is not even tried once the header is missing.
    EXPECT_EQ(templates.opened, Lines{"beg_ptrn.htm"});
}

TEST_F(WorkedExample, MissingFooterKeepsHeader) {
    templates.files.erase("end_ptrn.htm");
    // The header lines were already taken and stay, still echoed, but both PHP tags are dropped.
    EXPECT_EQ(Assemble({"x"}, Opts("php html"), templates, log),
              (Lines{R"(echo "<html>";)", R"(echo "<body bgcolor=\"white\">";)", "x"}));
    EXPECT_EQ(log.messages, Lines{"Файл end_ptrn.htm не найден!"});
    EXPECT_EQ(Assemble({}, Opts("html list"), templates, log),
              (Lines{"<html>", R"(<body bgcolor="white">)", R"(<ul align="left">)", "</ul>"}));
}

TEST_F(WorkedExample, ReadErrorEndsTheAssembly) {
    templates.failReads = true;
    LineBuffer out;
    // A failed read leaves CheckBoxes as an exception and logs nothing, unlike a missing file,
    // which is logged and lets assembly return.
    EXPECT_THROW(CheckBoxes(out, Opts("html"), templates, log.Sink()), std::runtime_error);
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(WorkedExample, FrameDoesNotDependOnTheLines) {
    // AssembleFrame is given no body, so head and tail can be worked out before any line is
    // converted. A missing footer shows in the complete flag.
    const Frame frame = AssembleFrame(Opts("php html list"), templates, log.Sink());
    EXPECT_TRUE(frame.complete);
    EXPECT_EQ(frame.head.front(), "<?php");
    EXPECT_EQ(frame.tail.back(), "?>");
    templates.files.erase("end_ptrn.htm");
    EXPECT_FALSE(AssembleFrame(Opts("html"), templates, log.Sink()).complete);
}

// A template line streamed in pieces, cut anywhere, gives what the whole line
// gives in the frame: the ';' for a reference left open, the NUL that ends
// the line, the rules' state across the cuts under MPAscii.
TEST(TemplateLineConverter, PiecesGiveTheWholeLine) {
    // The long digit runs outlast the largest piece, so an open reference must be remembered over
    // several cuts. In the line with a NUL, the explicit length 6 keeps the bytes after it; the
    // result must be "a" alone, with no ';' for the dropped "&#12".
    const std::string lines[] = {
        "<p>\xC6\xE8\xE2\xEE\xE9 $5 C:\\dir \"q\"</p>",
        "&#1046",
        std::string("&#") + std::string(200, '5'),
        std::string("&#x") + std::string(100, '4') + "b" + std::string(100, '1'),
        std::string("x&#") + std::string(100, '1') + "a",
        std::string(150, 'a') + "&#12",
        std::string("a\0&#12", 6),
        "\xAB"
        "5\xBB;\xC6"
        "b" +
            std::string(70, '\xC6') + "9",
    };
    for (const char* words :
         {"html", "html php", "html ascii", "html ascii php semi", "html hex ascii"}) {
        for (const Encoding encoding : {Encoding::Windows1251, Encoding::Utf8}) {
            const ConversionOptions o = Opts(words);
            for (const std::string& line : lines) {
                FakeTemplates templates;
                templates.files["beg_ptrn.htm"] = {line};
                templates.files["end_ptrn.htm"] = {};
                ErrorLog log;
                const Frame frame = AssembleFrame(o, templates, log.Sink(), encoding);
                // With a single template line, headerAt must be the last index of head: 1 in PHP
                // mode, after "<?php". The ASSERT guards the indexing below.
                ASSERT_EQ(frame.head.size(), frame.headerAt + 1);
                const std::string& whole = frame.head[frame.headerAt];
                // The line up to its NUL, in the output's form, echoed in PHP mode.
                std::string text = line.substr(0, line.find('\0'));
                // MPAscii is tested first because AsciiOnly takes the Windows-1251 bytes
                // themselves; its ASCII result needs no decoding for UTF-8.
                if (o.MPAscii) {
                    text = AsciiOnly(text, o);
                } else if (encoding == Encoding::Utf8) {
                    text = Cp1251ToUtf8(text);
                }
                EXPECT_EQ(whole, o.PhpBox ? PhpEcho(text) : text);
                // Size 1 cuts between every two bytes, so "&#1046" arrives as six pieces and End
                // alone must know that a reference is open.
                for (const std::size_t piece : {1, 2, 3, 7, 64}) {
                    SCOPED_TRACE(std::string(words) + ", pieces of " + std::to_string(piece) +
                                 ", line of " + std::to_string(line.size()));
                    // A new converter for each size, so no state from the previous run can carry
                    // over.
                    TemplateLineConverter converter(o, encoding);
                    std::string out;
                    converter.Begin(out);
                    for (std::size_t at = 0; at < line.size(); at += piece)
                        converter.Piece(std::string_view(line).substr(at, piece), out);
                    converter.End(out);
                    EXPECT_EQ(out, whole);
                }
            }
        }
    }
}

}  // namespace
}  // namespace zorvane
