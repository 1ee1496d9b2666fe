// SPDX-License-Identifier: MIT
#include "page_session.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/decode.h"
#include "engine/encoding.h"
#include "engine/run.h"
#include "platform/core/template_reader.h"
#include "platform/files/save_name.h"
#include "samples.h"

namespace zorvane::web {
namespace {

// The lines as zorvane-convert reads them: CR LF, LF or a lone CR ends one.
std::vector<std::string> SplitLines(std::string_view text) {
    // Empty text gives no lines, and a break at the very end opens no further empty line:
    // "a\r\n\nb" gives "a", "" and "b", while "a\n" gives just "a".
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(at, end - at));
        // The bound is tested first, so text[end] is not read when end is the size. A CR in last
        // place counts as a one-byte break. Without a final break, at becomes the size plus one,
        // which also ends the loop.
        at = end + ((end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

// Gives a full run the sample templates, to match a session in which none was chosen. A name other
// than the header's gets the footer, so no template is reported as absent.
class Samples final : public TemplateSource {
public:
    std::optional<std::vector<std::string>> ReadLines(std::string_view name) const override {
        return platform::SplitTemplateLines(name == kHeaderTemplate ? kSampleHeader
                                                                    : kSampleFooter);
    }
};

// The sink drops messages, so a failure shows up only as a difference in the text returned.
std::string FullRun(std::string_view text, const ConversionOptions& options) {
    const std::vector<std::string> lines = SplitLines(text);
    return ConvertText(ViewsOf(lines), options, Samples(), [](const std::string&) {});
}

// "Из HTML в текст" as zorvane-convert --decode --utf8 gives it: the text up
// to its first NUL decoded as a whole, the last line ended too.
std::string DecodedRun(std::string_view text, DecodeCharset charset = DecodeCharset::Utf8()) {
    // Without a NUL, find gives npos and substr keeps the whole text.
    text = text.substr(0, text.find('\0'));
    // The two extra bytes are room for the CR LF that may be added after decoding.
    std::string out(DecodedRoom(text.size()) + 2, '\0');
    char* end = DecodeText(text, charset, LineEnds::CrLf, out.data());
    // Testing for empty output first keeps end[-1] inside the buffer, and leaves empty output
    // empty instead of turning it into one blank line.
    if (end != out.data() && end[-1] != '\n') end = std::copy_n("\r\n", 2, end);
    out.resize(static_cast<std::size_t>(end - out.data()));
    return out;
}

// Random edits of every kind a pane sees (typing, deleting, pasting breaks of
// every form, a NUL) and random option changes: after each, the session's
// output is a full run's, and its edit turns the lines shown before into
// the lines it shows now.
TEST(PageSession, EveryEditGivesAFullRunsOutputAndTheEditOfItsLines) {
    // Lone CR and LF pieces can land side by side or be parted again, so an edit may join or split
    // a CR LF. The unfinished references can be completed or changed by what is later put after
    // them. The NUL needs the counted constructor, as a plain literal would end at it.
    const std::vector<std::string> pieces = {"Ж",
                                             "я",
                                             "a",
                                             "f",
                                             "5",
                                             ";",
                                             " ",
                                             "\n",
                                             "\r",
                                             "\r\n",
                                             "\n\n",
                                             "<",
                                             "\"",
                                             "&",
                                             "😀",
                                             "«",
                                             std::string(1, '\0'),
                                             "&amp",
                                             "&#1046",
                                             "&#x",
                                             "&copy;",
                                             "Привет 12\n"};
    // The fixed seed repeats the same edits on each run, so the step number in a failure's trace
    // is enough to find it again.
    std::mt19937 random(25);
    std::u32string model;  // characters, so that edits fall between them
    PageSession session;
    std::vector<std::string> shown;
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        // Kinds 0 to 4 insert, 5 to 7 delete, and 8 changes options. Otherwise the text is cleared
        // one time in 50 or left alone, so Update is also called with nothing changed.
        const unsigned kind = random() % 10;
        if (kind < 5) {
            std::string piece = pieces[random() % pieces.size()];
            std::u32string chars;
            for (std::size_t i = 0; i < piece.size();) {
                // A length of 0 is taken as a one-byte NUL, which also keeps the loop moving.
                const Utf8Char c = DecodeUtf8(std::string_view(piece).substr(i));
                chars += c.length ? c.cp : U'\0';
                i += c.length ? c.length : 1;
            }
            model.insert(random() % (model.size() + 1), chars);
        } else if (kind < 8 && !model.empty()) {
            const std::size_t at = random() % model.size();
            // Removes 1 to 8 characters without running past the end: with 10 characters and at 7,
            // the count is 1 to 3. As at is below the size, the divisor is at least 1.
            model.erase(at, 1 + random() % std::min<std::size_t>(8, model.size() - at));
        } else if (kind == 8) {
            // The options are changed in place, and the text stays the same in this step, so the
            // next Update has to notice the change by itself.
            ConversionOptions& o = session.options();
            bool* flags[] = {&o.InHtmlBox, &o.PhpBox, &o.HTMLBox, &o.SemiBox,
                             &o.HexBox,    &o.ParBox, &o.ListBox, &o.MPAscii};
            bool* flag = flags[random() % std::size(flags)];
            *flag = !*flag;
            o.LAlignBox = static_cast<int>(random() % 4);
            if (random() % 3 == 0) session.decoding() = !session.decoding();
        } else if (random() % 50 == 0) {
            model.clear();
        }
        std::string text;
        for (const char32_t c : model) AppendUtf8(text, c);

        const LineEdit edit = session.Update(text);
        ASSERT_EQ(session.Text(),
                  session.decoding() ? DecodedRun(text) : FullRun(text, session.options()));
        // These assertions end the test on failure, so the erase below stays within shown.
        ASSERT_LE(edit.from + edit.removed, shown.size());
        ASSERT_EQ(edit.count, shown.size() - edit.removed + edit.inserted);
        // Line by line: a decoded line may hold a break (&#10;).
        const auto linesOf = [&](std::size_t from, std::size_t to) {
            std::vector<std::string> lines;
            for (std::size_t i = from; i < to; ++i) {
                // Only the LF is taken off; a CR before it stays and is compared too.
                std::string line = session.Lines(i, i + 1);
                EXPECT_TRUE(line.ends_with('\n'));
                line.pop_back();
                lines.push_back(std::move(line));
            }
            return lines;
        };
        const std::vector<std::string> inserted = linesOf(edit.from, edit.from + edit.inserted);
        shown.erase(shown.begin() + static_cast<std::ptrdiff_t>(edit.from),
                    shown.begin() + static_cast<std::ptrdiff_t>(edit.from + edit.removed));
        shown.insert(shown.begin() + static_cast<std::ptrdiff_t>(edit.from), inserted.begin(),
                     inserted.end());
        // Reading all the lines again also catches a line that changed outside the range the edit
        // named.
        ASSERT_EQ(shown, linesOf(0, session.LineCount()));
    }
}

TEST(PageSession, AKeystrokeReplacesOnlyItsLine) {
    PageSession session;
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "Строка " + std::to_string(i) + "\n";
    session.Update(text);
    // No number below 500 contains these digits, so the first match is in the line with index 500,
    // counting from 0.
    text.insert(text.find("500"), "Ж");
    const LineEdit edit = session.Update(text);
    EXPECT_EQ(edit.from, 500u);
    EXPECT_EQ(edit.removed, 1u);
    EXPECT_EQ(edit.inserted, 1u);
}

TEST(PageSession, TheDownloadIsWhatTheWindowsCodePageRunGives) {
    PageSession session;
    session.options().HTMLBox = true;
    session.options().SemiBox = true;
    // The literal is split because the 5 would otherwise be read as part of the hex escape before
    // it. The last line has no break.
    const std::string cp1251 =
        "\xC6\xF3\xEA \xAB\xEC\xE8\xF0\xBB \xB9"
        "5\r\n\xA8\xB8";
    session.Update(Cp1251ToUtf8(cp1251));
    const std::vector<std::string> lines = SplitLines(cp1251);
    EXPECT_EQ(session.Windows1251(), ConvertText(
                                         ViewsOf(lines), session.options(), Samples(),
                                         [](const std::string&) {}, Encoding::Windows1251));
}

// Decoded, the download is zorvane-convert --decode's for the Windows-1251
// text; what the code page lacks stays a reference, whether the input held
// the reference or the character itself.
TEST(PageSession, TheDecodedDownloadKeepsWhatTheCodePageLacks) {
    PageSession session;
    session.decoding() = true;
    const std::string cp1251 = "&#1046;&lt;\xC6&#x2603;&hearts;&#128\r\n&notin &not &#0;\n\n&am";
    session.Update(Cp1251ToUtf8(cp1251));
    EXPECT_EQ(session.Windows1251(), DecodedRun(cp1251, DecodeCharset::Windows1251()));
    // 0x2603 is 9731, so the character and its decimal reference must come out alike, while the
    // last letter fits in one byte.
    session.Update("\xE2\x98\x83 &#9731; \xD0\x96\n");
    EXPECT_EQ(session.Windows1251(), "&#9731; &#9731; \xC6\r\n");
}

TEST(PageSession, ChosenTemplatesStandInForTheSamples) {
    PageSession session;
    session.options().HTMLBox = true;
    // The text after \x1A must not reach the output. The literal is split there because "af" would
    // continue the hex escape.
    session.templates().Choose(kHeaderTemplate,
                               "<h1>\r\n\x1A"
                               "after");
    session.Update("\xD0\x96");  // Ж
    EXPECT_EQ(session.Text(), "<h1>\r\n&#1046\r\n</body>\r\n</html>\r\n");
    // Taking the choice back restores the sample, and the same text is sent again, so only the
    // template differs.
    session.templates().Choose(kHeaderTemplate, std::nullopt);
    session.Update("\xD0\x96");
    EXPECT_TRUE(session.Text().starts_with("<!DOCTYPE html>\r\n"));
}

TEST(PageSaveName, KnownEndingsStayOtherwiseTheTypeDecides) {
    // Entry 1 adds no ending. Endings are matched by case, so "page.HTM" gains ".htm", and a bare
    // "htm" without a dot counts as a name.
    const struct {
        const char* chosen;
        int entry;
        const char* name;
    } cases[] = {{"page", 1, "page"},
                 {"page", 2, "page.htm"},
                 {"page", 3, "page.txt"},
                 {"page", 4, "page.php"},
                 {"page.html", 3, "page.html"},
                 {"page.txt", 2, "page.txt"},
                 {"page.HTM", 2, "page.HTM.htm"},
                 {"page.doc", 3, "page.doc.txt"},
                 {"htm", 2, "htm.htm"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.chosen) + " " + std::to_string(c.entry));
        EXPECT_EQ(platform::SaveTargetName(c.chosen, c.entry), c.name);
    }
}

TEST(OpenFileBytes, DecodesWhatTheDetectorFindsUpToTheFirstNul) {
    // The byte order mark is not part of the text, plain ASCII is reported as Windows-1251, and
    // line breaks stay as they were. The explicit length 5 keeps the bytes after the NUL in the
    // input, so that the cut is really tested.
    const struct {
        std::string bytes;
        std::string text;
        std::string encoding;
    } cases[] = {
        {"\xC6\xF3\xEA", "Жук", "Windows-1251"},
        {"\xEF\xBB\xBF\xD0\x96\xF0\x9F\x98\x80", "Ж😀", "UTF-8"},
        {std::string("\xE4\xEE\0\xEF\xEE", 5), "до", "Windows-1251"},
        {"plain\r\nascii", "plain\r\nascii", "Windows-1251"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const OpenedText opened = OpenFileBytes(c.bytes);
        EXPECT_EQ(opened.text, c.text);
        EXPECT_EQ(opened.encoding, c.encoding);
    }
}

}  // namespace
}  // namespace zorvane::web
