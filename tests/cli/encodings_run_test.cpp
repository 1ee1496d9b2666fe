// SPDX-License-Identifier: MIT
// zorvane-convert's charsets, several inputs, --output-dir and the header's
// declaration, run as a user runs them.  glibc's iconv makes the inputs.
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/charset_declaration.h"
#include "engine/run.h"
#include "support/run_program.h"
#include "support/template_fixture.h"
#include "support/test_files.h"

namespace zorvane::cli {
namespace {

namespace fs = std::filesystem;
using platform::testing::CountEntries;
using platform::testing::ReadBytes;
using platform::testing::ScratchDir;
using platform::testing::WriteBytes;

// Turns UTF-8 into the charset named by to, and fails the running test if the charset is unknown
// or lacks one of the characters. The UTF-16LE and UTF-16BE names write no byte order mark, so a
// caller that wants one adds it.
std::string Iconv(const std::string& utf8, const char* to) {
    const iconv_t cd = ::iconv_open(to, "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << to;
    // Four bytes for each input byte and 16 to spare is room enough for the charsets used here, so
    // one call of iconv does it all.
    std::string out(utf8.size() * 4 + 16, '\0');
    // iconv takes a pointer to non-const char but does not change the input through it.
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* at = out.data();
    std::size_t outLeft = out.size();
    const std::size_t done = ::iconv(cd, &in, &inLeft, &at, &outLeft);
    EXPECT_NE(done, static_cast<std::size_t>(-1)) << "not in " << to << ": " << utf8;
    ::iconv_close(cd);
    // Cuts off what iconv left unused. One Cyrillic letter is 2 bytes in, so the buffer is 24
    // bytes; in CP1251 23 are left and the size becomes 1.
    out.resize(out.size() - outLeft);
    return out;
}

// What the window gives for text typed in, in the output's charset; lines
// end in CR LF, LF or CR.
std::string Expected(const std::string& utf8, bool utf8Out, const ConversionOptions& o = {}) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // Looking at single bytes is enough in UTF-8, where CR and LF never occur inside a longer
        // character.
        if (utf8[i] == '\r' || utf8[i] == '\n') {
            lines.push_back(line);
            line.clear();
            if (utf8.compare(i, 2, "\r\n") == 0) ++i;
        } else {
            line += utf8[i];
        }
    }
    // A text that ends in a line end adds no empty line after it.
    if (!line.empty()) lines.push_back(line);
    test::ErrorLog log;
    const std::string out =
        ConvertText(ViewsOf(lines), o, test::FakeTemplates{}, log.Sink(), Encoding::Utf8);
    // Characters that Windows-1251 lacks must have left ConvertText as references, or Iconv's own
    // check fails here.
    return utf8Out ? out : Iconv(out, "CP1251");
}

// These letters are in all the charsets of the table below, so one text serves for them. The digit
// and the angle brackets add characters outside the alphabet.
const std::string kText = "Ёж и ЁЛКА: ёлка <5>\n";

TEST(ZorvaneConvertCharsets, ReadsEachCharsetFromAFileAndFromStandardInput) {
    struct Case {
        const char* from;
        const char* iconvName;
        std::string extra;  // characters of that charset beyond the common text
        // Put before the encoded text as raw bytes. The expected output is made from the text
        // alone, so the mark must not show up in it.
        std::string mark;
        // The name the -v message must give. For UTF-16 it also tells which byte order was found,
        // with a mark or without one.
        const char* readAs;
    };
    const Case cases[] = {
        {"windows-1251", "CP1251", "№ «» €", "", "Windows-1251"},
        {"koi8-r", "KOI8-R", "═ ° ÷", "", "KOI8-R"},
        {"koi8-u", "KOI8-U", "Ґ ї є", "", "KOI8-U"},
        {"ibm866", "IBM866", "░ √ №", "", "IBM866"},
        {"iso-8859-5", "ISO-8859-5", "§ № ђ", "", "ISO-8859-5"},
        {"utf-8", "UTF-8", "中 😀 €", "", "UTF-8"},
        {"utf-8", "UTF-8", "中", "\xEF\xBB\xBF", "UTF-8"},
        {"utf-16", "UTF-16LE", "中 😀", "\xFF\xFE", "UTF-16LE"},
        {"utf-16", "UTF-16BE", "中 😀", "\xFE\xFF", "UTF-16BE"},
        {"utf-16", "UTF-16LE", "中 😀", "", "UTF-16LE"},
        {"utf-16", "UTF-16BE", "中 😀", "", "UTF-16BE"},
        {"auto", "CP1251", "№ «» €", "", "Windows-1251"},
        {"auto", "UTF-8", "中 😀 €", "", "UTF-8"},
        {"auto", "UTF-8", "中", "\xEF\xBB\xBF", "UTF-8"},
        {"auto", "UTF-8", "", "", "ASCII"},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        // The ASCII case needs a text of its own: a single Cyrillic letter would make the input
        // read as UTF-8.
        const std::string text = std::string(c.readAs) == "ASCII" ? "plain <5>\n" : kText + c.extra;
        const std::string input = c.mark + Iconv(text, c.iconvName);
        WriteBytes(dir / "notes.txt", input);
        // Each of the 15 cases runs four times, for two output charsets and two ways in, with the
        // same input bytes.
        for (const bool utf8Out : {false, true}) {
            for (const bool fromFile : {false, true}) {
                SCOPED_TRACE(std::string("--from=") + c.from + " of " + c.iconvName +
                             (c.mark.empty() ? "" : " with its mark") +
                             (utf8Out ? " to UTF-8" : " to Windows-1251") +
                             (fromFile ? " from a file" : " from standard input"));
                std::vector<std::string> args{std::string("--from=") + c.from, "-v",
                                              utf8Out ? "--to=utf-8" : "--to=windows-1251"};
                if (fromFile) args.push_back((dir / "notes.txt").string());
                // Standard input is empty when a file is named, so the output can have come only
                // from the file.
                const Result r = RunProgram(args, fromFile ? "" : input);
                EXPECT_EQ(r.status, 0);
                EXPECT_EQ(r.out, Expected(text, utf8Out));
                // All of standard error is compared, so an extra warning would fail the test too.
                EXPECT_EQ(r.err, "zorvane-convert: " +
                                     (fromFile ? (dir / "notes.txt").string() : "standard input") +
                                     ": read as " + c.readAs + "\n");
            }
        }
    }
    // --utf8 is --from=utf-8 --to=utf-8, and the charset has other names.
    EXPECT_EQ(RunProgram({"--utf8"}, "中Ж").out, Expected("中Ж", true));
    // 0xEB is U+041A in KOI8-R, which is 1050 in decimal. The name is given here without its
    // hyphens.
    EXPECT_EQ(RunProgram({"--from=KOI8R"}, "\xEB").out, "&#1050\r\n");
}

// The FILEs are one text, as cat gives it: a character or a CR LF split
// between two files is one, and standard input takes its place among them.
TEST(ZorvaneConvertInputs, SeveralFilesAreOneInput) {
    ScratchDir dir;
    const std::string whole = "Привет, мир\r\nДа\n";
    // The cuts are in bytes. The first letter takes bytes 0 and 1, so the cut at 3 parts the
    // second letter. The CR is byte 20, the last of middle, and its LF begins last.
    const std::string first = whole.substr(0, 3), middle = whole.substr(3, 18),
                      last = whole.substr(21);
    // Guards the offsets above: if the text is edited and the CR moves, the test stops here
    // instead of passing without a split CR LF.
    ASSERT_EQ(middle.back(), '\r');
    WriteBytes(dir / "a.txt", first);
    WriteBytes(dir / "c.txt", last);
    WriteBytes(dir / "empty.txt", "");
    // The empty file stands between the CR from standard input and the LF in c.txt, and must not
    // part the pair.
    const Result r = RunProgram({"--from=utf-8", (dir / "a.txt").string(), "-",
                                 (dir / "empty.txt").string(), (dir / "c.txt").string()},
                                middle);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, Expected(whole, false));

    WriteBytes(dir / "a.txt", "\xDF\r");
    WriteBytes(dir / "c.txt", "\n\xDF");
    // One line end between the two letters, not two: a CR and an LF counted apart would give an
    // empty line.
    EXPECT_EQ(RunProgram({(dir / "a.txt").string(), (dir / "c.txt").string()}).out,
              "&#1071\r\n&#1071\r\n");

    // A FIFO among them is opened once: its writer is not lost.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    // Opening a FIFO to write waits until someone opens it to read, so the writer needs its own
    // thread while the program runs in this one.
    std::thread writer([&] { WriteBytes(dir / "pipe", "\n\xC6"); });
    EXPECT_EQ(RunProgram({(dir / "a.txt").string(), (dir / "pipe").string()}).out,
              "&#1071\r\n&#1046\r\n");
    // A std::thread still joinable when it is destroyed ends the process, so the join has to come
    // before the end of the test.
    writer.join();
}

// An invalid byte is named by the file it is in and its line and column
// there, wherever the files part; nothing is written to the target.
TEST(ZorvaneConvertInputs, NamesTheFileLineAndColumnOfAnInvalidByte) {
    struct Case {
        const char* name;
        const char* from;
        std::string a, b;
        std::string where;  // file:line:column: message
    };
    // A bad character is placed where it began. In the first case the 0xD0 that ends a.txt is
    // followed by a byte that cannot continue it, so the place is a.txt 2:2. In the second 0x96
    // completes it, and that byte takes no column in b.txt: the next 0xD0 is at 1:1. The 70 000
    // letters put the 0xFF beyond the first 65 536 bytes. The UTF-16 strings are given their
    // lengths because they hold NULs.
    const Case cases[] = {
        {"begun in a, ended badly in b", "utf-8", "ab\nc\xD0", "\xD0x", "a.txt:2:2: invalid UTF-8"},
        {"in b, after a character that a began", "utf-8", "ab\nc\xD0", "\x96\xD0x",
         "b.txt:1:1: invalid UTF-8"},
        {"on b's second line", "utf-8", "ok\n", "x\n\xFF", "b.txt:2:1: invalid UTF-8"},
        {"past a first 64 KiB that reads as UTF-8", "auto", "Ж\n",
         std::string(70'000, 'x') + "\n\xFF",
         "b.txt:2:1: invalid UTF-8 (the start of the input read as UTF-8; --from names its "
         "charset)"},
        {"b ends inside a character", "utf-8", "ab\nc", "\xD0\x96\xD0",
         "b.txt:1:2: invalid UTF-8: the input ends inside a character"},
        {"a lone low surrogate in b", "utf-16",
         std::string("\xFF\xFE"
                     "a\0\n\0",
                     6),
         std::string("b\0\0\xDC", 4), "b.txt:1:2: invalid UTF-16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that an out.htm cannot be left over from the case before.
        ScratchDir dir;
        WriteBytes(dir / "a.txt", c.a);
        WriteBytes(dir / "b.txt", c.b);
        const Result r =
            RunProgram({std::string("--from=") + c.from, "-o", (dir / "out.htm").string(),
                        (dir / "a.txt").string(), (dir / "b.txt").string()});
        EXPECT_EQ(r.status, 2);
        // Joining dir and where just puts the folder in front of the file name; the position and
        // message ride along as part of the last path component.
        EXPECT_EQ(r.err, "zorvane-convert: " + (dir / c.where).string() + "\n");
        EXPECT_FALSE(fs::exists(dir / "out.htm"));
    }
}

TEST(ZorvaneConvertOutputDir, ConvertsEachFileOnItsOwn) {
    ScratchDir dir;
    const fs::path out = dir / "out";
    fs::create_directories(out);
    fs::create_directories(dir / "sub");
    WriteBytes(dir / "one.txt", "\xDF\n");
    WriteBytes(dir / "two.md", "中Ж\n");  // UTF-8, found so
    WriteBytes(dir / "bad.txt", "ok\n\xFF");
    WriteBytes(dir / "sub/one.text", "x");
    // Arguments and messages need the full path as a string, and this keeps the two spelled alike.
    const auto path = [&](const char* name) { return (dir / name).string(); };

    Result r = RunProgram({"--output-dir=" + out.string(), path("one.txt"), path("two.md")});
    EXPECT_EQ(r.status, 0) << r.err;
    // The count shows that nothing besides the two targets, such as a temporary file, is left in
    // the folder.
    EXPECT_EQ(CountEntries(out), 2u);
    EXPECT_EQ(ReadBytes(out / "one.htm"), "&#1071\r\n");
    // Without --from the charset is found for each file separately: one.txt is read as
    // Windows-1251 and two.md as UTF-8 in the same run.
    EXPECT_EQ(ReadBytes(out / "two.htm"), Expected("中Ж\n", false));

    r = RunProgram({"--php", "--output-dir", out.string(), path("one.txt")});
    EXPECT_EQ(r.status, 0) << r.err;
    // With --php the target's name ends in .php, and its bytes are those the same text gives
    // through standard input.
    EXPECT_EQ(ReadBytes(out / "one.php"), RunProgram({"--php"}, "\xDF\n").out);

    // The worst status of all; the others are converted, the bad one's target
    // is not made.
    fs::remove_all(out);
    fs::create_directories(out);
    // With --from=utf-8 the 0xDF in one.txt is invalid as well, so two of the three files fail.
    // Their messages come in the order of the arguments, and two.md is still converted after them.
    r = RunProgram({"--from=utf-8", "--output-dir=" + out.string(), path("one.txt"),
                    path("bad.txt"), path("two.md")});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "zorvane-convert: " + path("one.txt") + ":1:1: invalid UTF-8\n" +
                         "zorvane-convert: " + path("bad.txt") + ":2:1: invalid UTF-8\n");
    EXPECT_EQ(CountEntries(out), 1u);
    EXPECT_TRUE(fs::exists(out / "two.htm"));

    // Two files for one name: nothing at all is written.
    fs::remove_all(out);
    fs::create_directories(out);
    // one.txt and sub/one.text both lead to one.htm, since neither the folder nor the old ending
    // is kept. The clash is found before the first write, so two.md is not converted either.
    r = RunProgram(
        {"--output-dir=" + out.string(), path("one.txt"), path("two.md"), path("sub/one.text")});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "zorvane-convert: " + path("sub/one.text") + " and " + path("one.txt") +
                         " would both be written to " + ProgramPath(out, "one.htm") + "\n");
    EXPECT_EQ(CountEntries(out), 0u);

    // The folder has to exist already; the program does not make it.
    r = RunProgram({"--output-dir=" + path("none"), path("one.txt")});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "zorvane-convert: " + path("none") + " is no folder to write to\n");

    // A missing template: status 1, nothing written.
    r = RunProgram({"--html-header", "--template-dir", path("sub"), "--output-dir=" + out.string(),
                    path("one.txt")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(CountEntries(out), 0u);
}

// The shipped header declares the charset of each output; a user's own that
// declares another is kept as it is, with a warning.
TEST(ZorvaneConvertHeader, DeclaresTheOutputsCharset) {
    for (const bool utf8Out : {false, true}) {
        SCOPED_TRACE(utf8Out ? "to UTF-8" : "to Windows-1251");
        // The input is one Cyrillic letter in Windows-1251 quotation marks. No --from is given, so
        // its charset is found from the bytes.
        const Result r = RunProgram({"--html-header", "--template-dir", ZORVANE_SHARE,
                                     utf8Out ? "--to=utf-8" : "--to=windows-1251"},
                                    "\xAB\xC6\xBB\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        const auto declared = FindCharsetDeclaration(r.out);
        // ASSERT, because the label is read from declared in the next check and there would be
        // none to read.
        ASSERT_TRUE(declared);
        // Compared by the charset the label names, so the header is free to use another spelling
        // of it.
        EXPECT_TRUE(LabelNames(declared->label, utf8Out ? Encoding::Utf8 : Encoding::Windows1251))
            << declared->label;
        // The quotation marks stay characters in the output's charset, one byte each in
        // Windows-1251 and two in UTF-8, while the letter becomes a reference in both.
        EXPECT_NE(r.out.find(utf8Out ? "«&#1046»" : "\xAB&#1046\xBB"), std::string::npos) << r.out;
    }

    ScratchDir dir;
    const std::string header = "<html><head>\r\n<meta charset=\"koi8-r\">\r\n";
    WriteBytes(dir / "beg_ptrn.htm", header);
    WriteBytes(dir / "end_ptrn.htm", "</html>\r\n");
    const std::vector<std::string> mine{"--html-header", "--template-dir", dir.path().string()};
    const Result r = RunProgram(mine, "\xC6");
    EXPECT_EQ(r.status, 0);
    // The header comes through byte for byte with its koi8-r label, and the status stays 0: the
    // mismatch is a warning, not an error.
    EXPECT_EQ(r.out, header + "&#1046\r\n</html>\r\n");
    // 2:16 is the label itself: on the second line <meta takes columns 1 to 5, charset= takes 7 to
    // 14 and the quote 15.
    EXPECT_EQ(r.err, "zorvane-convert: " + ProgramPath(dir.path(), "beg_ptrn.htm") +
                         ":2:16: warning: the template declares charset koi8-r, the output is "
                         "windows-1251; the template is used as it is\n");
    // No warning where the declaration is true, or where there is none.
    WriteBytes(dir / "beg_ptrn.htm", "<meta charset=CP1251>\n");
    // CP1251 is another name for windows-1251, so a different spelling alone must not bring the
    // warning.
    EXPECT_EQ(RunProgram(mine, "\xC6").err, "");
    WriteBytes(dir / "beg_ptrn.htm", "<html>\n");
    EXPECT_EQ(RunProgram(mine, "\xC6").err, "");
}

TEST(ZorvaneConvertHelp, IsInTheGnuStyle) {
    const Result r = RunProgram({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with("Usage: zorvane-convert [OPTION]... [FILE]...\n")) << r.out;
    // The line breaks and spaces at the start pin an option to the start of its line with its
    // exact indent, not just to some place in the text.
    for (const char* line :
         {"\n      --paragraph-align=ALIGN\n", "\n  -V, --version ", "\n  -o, --output=FILE ",
          "\nALIGN is left (the default), center, "
          "right or justify.\n",
          "\nExit status:\n"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
    }
    // These must occur nowhere in the help, not even inside a longer word; the search minds upper
    // and lower case.
    for (const char* gone : {"TEXT", "{", "cannot hold"}) {
        EXPECT_EQ(r.out.find(gone), std::string::npos) << gone;
    }
}

}  // namespace
}  // namespace zorvane::cli
