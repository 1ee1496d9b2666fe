// SPDX-License-Identifier: MIT
// The PHP-mode output of every text, run by the real php: it must print the
// HTML-mode document of the same options; and, shown by Chromium, the text as typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clients.h"
#include "engine/assembler.h"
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

// Between two documents of one script; php copies it, and no text holds it.
constexpr std::string_view kSeparator = "\x1F\n";

constexpr int kAligns[] = {AlignNone, AlignLeft, AlignCenter, AlignRight, AlignJustify};
constexpr int kListTypes[] = {ListNone, ListUnordered, ListOrdered};

// The selections change from text to text, so that every alignment and list
// type, "Justify" and no selection included, meets every option set.
ConversionOptions ForText(ConversionOptions o, std::size_t i) {
    o.LAlignBox = kAligns[i % 5];
    o.PAlignBox = kAligns[(i / 5) % 5];
    o.LTypeBox = kListTypes[i % 3];
    return o;
}

// Lists and paragraphs alternate on a printed page, so both kinds of line
// ending meet the next line.
ConversionOptions ForPageItem(const ConversionOptions& page, std::size_t i) {
    ConversionOptions o = ForText(page, i);
    o.ListBox = i % 2;
    o.ParBox = (i / 2) % 2;
    return o;
}

// Templates with what PHP would read as escapes, variables or a string's end.
void WriteTemplates(const fs::path& dir) {
    WriteBytes(dir / "beg_ptrn.htm",
               "<!DOCTYPE html>\r\n"
               "<html><head><title>\"Zorvane\" $title C:\\dir\\</title></head>\r\n"
               "\r\n"
               "<body bgcolor=\"white\"> {$x} \\$y \\\" \\n\r\n");
    WriteBytes(dir / "end_ptrn.htm", "</body>\r\n</html>");
}

class Php : public testing::Test {
protected:
    Php() { WriteTemplates(dir_.path()); }

    std::string Convert(const Text& t, const ConversionOptions& o) const {
        return ConvertText(ViewsOf(t.lines), o, templates_, failOnError_, Encoding::Windows1251);
    }

    // The HTML-mode document with its line breaks gone, plus the ';' that PHP
    // mode puts after a body line ending in an open reference, where echo would
    // otherwise run it into the next line.
    std::string ExpectedPrint(const Text& t, ConversionOptions o) const {
        o.PhpBox = false;
        const std::string doc = Convert(t, o);
        const std::size_t firstBody =
            AssembleFrame(o, templates_, failOnError_, Encoding::Windows1251).head.size();
        const bool openAtEnd = !o.SemiBox && !o.ListBox;
        std::string out;
        std::size_t index = 0;
        for (std::size_t pos = 0; pos < doc.size(); ++index) {
            const std::size_t end = doc.find("\r\n", pos);
            out.append(doc, pos, end - pos);
            if (index >= firstBody && index - firstBody < t.lines.size()) {
                const std::string& typed = t.lines[index - firstBody];
                if (openAtEnd && !typed.empty() && IsRussianLetter(typed.back())) out += ';';
            }
            pos = end + 2;
        }
        return out;
    }

    ScratchDir dir_;
    const platform::TemplateDirectory templates_{dir_.path()};
    const ErrorSink failOnError_ = [](const std::string& m) { ADD_FAILURE() << m; };
};

TEST_F(Php, PrintsTheHtmlDocumentOfTheSameOptions) {
    const std::vector<Text> texts = MakeTexts();

    // InHtmlBox, HTMLBox, SemiBox, HexBox, ParBox, ListBox: every combination.
    constexpr int kOptionSets = 1 << 6;
    std::vector<ConversionOptions> sets;
    std::vector<std::vector<std::string>> docs(kOptionSets);
    std::vector<std::vector<std::string>> commands;
    for (int bits = 0; bits < kOptionSets; ++bits) {
        ConversionOptions o;
        o.PhpBox = true;
        o.InHtmlBox = bits & 1;
        o.HTMLBox = bits & 2;
        o.SemiBox = bits & 4;
        o.HexBox = bits & 8;
        o.ParBox = bits & 16;
        o.ListBox = bits & 32;
        sets.push_back(o);
        std::string script;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            docs[bits].push_back(Convert(texts[i], ForText(o, i)));
            script += docs[bits].back();
            script += kSeparator;
        }
        const fs::path file = dir_ / ("set" + std::to_string(bits) + ".php");
        WriteBytes(file, script);
        commands.push_back(PhpRun(file));
    }
    const std::vector<Outcome> runs = RunAll(commands, dir_.path());

    int checked = 0;
    for (int bits = 0; bits < kOptionSets; ++bits) {
        SCOPED_TRACE("option set " + DescribeOptions(sets[bits], false));
        std::vector<std::string> printed;
        for (std::size_t pos = 0; pos < runs[bits].out.size();) {
            const std::size_t end = runs[bits].out.find(kSeparator, pos);
            if (end == std::string::npos) break;
            printed.push_back(runs[bits].out.substr(pos, end - pos));
            pos = end + kSeparator.size();
        }
        if (runs[bits].status != 0 || printed.size() != texts.size()) {
            // One broken document spoils the script: run each alone to name it.
            ADD_FAILURE() << "php exit status " << runs[bits].status << ", " << printed.size()
                          << " documents printed\n"
                          << runs[bits].err;
            std::vector<std::vector<std::string>> single;
            for (std::size_t i = 0; i < texts.size(); ++i) {
                const fs::path file = dir_ / ("single" + std::to_string(i) + ".php");
                WriteBytes(file, docs[bits][i]);
                single.push_back(PhpRun(file));
            }
            const std::vector<Outcome> alone = RunAll(single, dir_.path());
            printed.clear();
            for (const Outcome& run : alone) {
                printed.push_back(run.status == 0 ? run.out : "php failed: " + run.err);
            }
        }
        Mismatches mismatches;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const ConversionOptions o = ForText(sets[bits], i);
            mismatches.Compare(printed[i], ExpectedPrint(texts[i], o), texts[i], o);
            ++checked;
        }
    }
    std::printf("php printed %zu texts x %d option sets (%d documents)\n", texts.size(),
                kOptionSets, checked);
}

// Chromium shows what the script prints: the lines with nothing between them,
// so a reference open at the end of a line would swallow the next line's start.
TEST_F(Php, PrintedPageShowsTheTextAsTyped) {
    const std::vector<Text> all = MakeTexts();
    std::vector<Text> texts;
    for (const Text& t : all) {
        for (std::size_t l = 0; l + 1 < t.lines.size(); ++l) {
            if (!t.lines[l].empty() && IsRussianLetter(t.lines[l].back())) {
                texts.push_back(t);
                break;
            }
        }
        if (texts.size() == 80) break;
    }
    constexpr const char* kCharsets[] = {"windows-1251", "koi8-r", "utf-8", "iso-8859-1"};

    std::vector<ConversionOptions> pages;
    std::vector<std::vector<std::string>> scripts;
    for (const bool semi : {false, true}) {
        for (const bool hex : {false, true}) {
            ConversionOptions o;
            o.PhpBox = true;
            o.SemiBox = semi;
            o.HexBox = hex;
            std::string script = PageHead(kCharsets[pages.size()]);
            for (std::size_t i = 0; i < texts.size(); ++i) {
                script += ItemOpening("t" + std::to_string(i)) +
                          Convert(texts[i], ForPageItem(o, i)) + ItemClosing();
            }
            script += PageTail();
            const fs::path file = dir_ / ("page" + std::to_string(pages.size()) + ".php");
            WriteBytes(file, script);
            scripts.push_back(PhpRun(file));
            pages.push_back(o);
        }
    }
    const std::vector<Outcome> printed = RunAll(scripts, dir_.path());

    std::vector<std::vector<std::string>> renders;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        ASSERT_EQ(printed[p].status, 0) << printed[p].err;
        EXPECT_TRUE(IsAscii(printed[p].out));
        const fs::path file = dir_ / ("page" + std::to_string(p) + ".html");
        WriteBytes(file, printed[p].out);
        renders.push_back(ChromiumDumpDom(file, dir_.path()));
    }
    const std::vector<Outcome> rendered = RunAll(renders, dir_.path());

    int checked = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(std::string("page declared ") + kCharsets[p] + ", " +
                     DescribeOptions(pages[p]));
        ASSERT_EQ(rendered[p].status, 0) << rendered[p].err;
        const std::optional<Shown> shown = ReadShown(rendered[p].out);
        ASSERT_TRUE(shown) << "the page's script left no result:\n" << rendered[p].out;
        Mismatches mismatches;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const ConversionOptions item = ForPageItem(pages[p], i);
            mismatches.Check(*shown, "t" + std::to_string(i), Decoded(texts[i].Joined("")),
                             texts[i], item, Convert(texts[i], item));
            ++checked;
        }
    }
    std::printf("Chromium showed %zu printed texts x %zu pages (%d checks)\n", texts.size(),
                pages.size(), checked);
}

}  // namespace
}  // namespace zorvane::clients
