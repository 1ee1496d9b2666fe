// SPDX-License-Identifier: MIT
// Runs the real zorvane-convert binary.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/run.h"
#include "support/run_program.h"
#include "support/options_fixture.h"
#include "support/template_fixture.h"
#include "support/test_files.h"

namespace zorvane::cli {
namespace {

namespace fs = std::filesystem;
using zorvane::platform::testing::CountEntries;
using zorvane::platform::testing::ReadBytes;
using zorvane::platform::testing::ScratchDir;
using zorvane::platform::testing::WriteBytes;

// The worked example's templates.
void WriteTemplates(const fs::path& dir) {
    // Both templates are two lines ending in CR LF. In the PHP output below each of those lines
    // becomes an echo of its own, with the quotes around white escaped.
    WriteBytes(dir / "beg_ptrn.htm", "<html>\r\n<body bgcolor=\"white\">\r\n");
    WriteBytes(dir / "end_ptrn.htm", "</body>\r\n</html>\r\n");
}

// The bytes are Windows-1251, where 0xC0 to 0xFF stand for U+0410 onwards: 0xC4 is U+0414, hence
// &#1044 below. The second line has no break after it, yet the output still ends it with CR LF.
const std::string kYesNo = "\xC4\xE0\r\n\xCD\xE5\xF2";  // Да, Нет

TEST(ZorvaneConvert, BuildsTheWorkedExampleInBothModes) {
    ScratchDir dir;
    WriteTemplates(dir.path());
    // Shared by the two runs, so that --php is the one difference between them. --paragraph comes
    // without an alignment, which shows its default, left, in the output.
    const std::vector<std::string> common{"--list",        "--paragraph",    "--list-align=center",
                                          "--html-header", "--template-dir", dir.path().string()};

    auto php = common;
    php.push_back("--php");
    const Result p = RunProgram(php, kYesNo);
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.err, "");
    EXPECT_EQ(p.out,
              "<?php\r\n"
              "echo \"<html>\";\r\n"
              "echo \"<body bgcolor=\\\"white\\\">\";\r\n"
              "echo \"<p align=\\\"left\\\">\";\r\n"
              "echo \"<ul align=\\\"center\\\">\";\r\n"
              "echo \"<li><p align=\\\"center\\\">&#1044&#1072</p></li>\";\r\n"
              "echo \"<li><p align=\\\"center\\\">&#1053&#1077&#1090</p></li>\";\r\n"
              "echo \"</ul>\";\r\n"
              "echo \"</p>\";\r\n"
              "echo \"</body>\";\r\n"
              "echo \"</html>\";\r\n"
              "?>\r\n");

    // The same document without --php: the opening and closing script lines and the echo wrapping
    // go, and the quotes are no longer escaped. The references stay without ';' in both runs,
    // since no digit follows them and --semicolon is not given.
    const Result h = RunProgram(common, kYesNo);
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(
        h.out,
        "<html>\r\n<body bgcolor=\"white\">\r\n<p align=\"left\">\r\n<ul align=\"center\">\r\n"
        "<li><p align=\"center\">&#1044&#1072</p></li>\r\n"
        "<li><p align=\"center\">&#1053&#1077&#1090</p></li>\r\n"
        "</ul>\r\n</p>\r\n</body>\r\n</html>\r\n");
}

TEST(ZorvaneConvert, OptionsReachTheEngine) {
    // One sample that every option changes.
    const std::string input =
        "<b>\xC6"
        "b5 $x \"q\"</b>\r\n\xC4\xE0\xAB";
    // The input split by hand, because ConvertText takes lines while the program takes bytes. The
    // two must be changed together. The literals are broken after \xC6 because a hex escape takes
    // in the hex digits that follow it, and b5 would become part of the number.
    const std::vector<std::string> lines{
        "<b>\xC6"
        "b5 $x \"q\"</b>",
        "\xC4\xE0\xAB"};
    struct Case {
        std::vector<std::string> args;
        // The same settings as args, in the words that test::Opts reads. The two columns have to
        // agree, since one drives the program and the other the engine called in this process.
        // Empty means the defaults.
        const char* options;
    };
    const Case cases[] = {
        {{}, ""},
        {{"--in-html"}, "inhtml"},
        {{"--php"}, "php"},
        {{"--semicolon", "--hex"}, "semi hex"},
        {{"--paragraph", "--paragraph-align=justify"}, "par palign=3"},
        {{"--paragraph", "--paragraph-align", "right"}, "par palign=2"},
        {{"--list"}, "list"},
        {{"--list", "--list-align=right", "--list-type=ordered"}, "list lalign=2 ltype=1"},
        {{"--list", "--list-type", "unordered", "--list-align", "justify"}, "list lalign=3"},
        {{"--ascii"}, "ascii"},
    };
    // No case asks for the header, so an empty set of templates is enough.
    const test::FakeTemplates none;
    test::ErrorLog log;
    const auto cp1251 = Encoding::Windows1251;
    // The result under default options, kept as the baseline that the other cases must differ
    // from.
    const std::string plain = ConvertText(ViewsOf(lines), {}, none, log.Sink(), cp1251);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const std::string expected =
            ConvertText(ViewsOf(lines), test::Opts(c.options), none, log.Sink(), cp1251);
        // If an option left the sample unchanged, the comparison with the program would pass even
        // when the option was dropped on the way. The case without options equals the baseline by
        // definition and is left out.
        if (*c.options) {
            EXPECT_NE(expected, plain);
        }
        // No file is named in args, so the sample goes in through standard input. With no charset
        // option the program has to read it as Windows-1251, as the expected text was made.
        const Result r = RunProgram(c.args, input);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, expected);
    }
}

TEST(ZorvaneConvert, ReadsAFileOrStandardInputAndEncodesAsAsked) {
    ScratchDir dir;
    WriteBytes(dir / "in.txt",
               "\xDF"
               "5\r\n\xA8");
    // 0xDF is U+042F, 1071. A digit follows it, so the reference gets a ';', or it would read as
    // &#10715. 0xA8, U+0401, ends its line and goes without one.
    EXPECT_EQ(RunProgram({(dir / "in.txt").string()}).out, "&#1071;5\r\n&#1025\r\n");
    // A lone LF in the input still comes out as CR LF. The next check is the reverse: --lf turns
    // CR LF into LF and ends the unterminated last line with LF too.
    EXPECT_EQ(RunProgram({"-"}, "\xDF\n").out, "&#1071\r\n");
    EXPECT_EQ(RunProgram({"--lf"}, "\xDF\r\n\xDF").out, "&#1071\n&#1071\n");
    // Template lines go out in UTF-8 too.
    WriteBytes(dir / "beg_ptrn.htm", "<title>\xCC\xE8\xF0</title>\n");
    // An empty footer is a template that exists but adds no lines, so the run succeeds and the
    // output ends with the text.
    WriteBytes(dir / "end_ptrn.htm", "");
    // With --utf8 the input is UTF-8, while the header on disk is Windows-1251. Letters of the
    // text become references, but those of the template are only re-encoded, and № is passed
    // through as it is.
    const Result u =
        RunProgram({"--utf8", "--html-header", "--template-dir", dir.path().string()}, "Мир №1\n");
    EXPECT_EQ(u.status, 0);
    EXPECT_EQ(u.out, "<title>Мир</title>\r\n&#1052&#1080&#1088 №1\r\n");
}

// The program is copied to <root>/bin, as if installed there; the templates
// come from beside it only in a portable copy, else from the user's config
// folder, else from the installed data folders, each file on its own.
TEST(ZorvaneConvert, FindsTemplatesWhereTheWindowDoes) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> files;  // path under root, content
        std::string out;  // empty: status 1 and the message that names the missing file
        // The default lets the cases that succeed leave this out.
        const char* missing = "";
    };
    // Most cases put a decoy in a folder that must not be used, with text of its own, so the
    // output shows which file was read. In the XDG_DATA_DIRS case the footer exists in both places
    // and the near one wins, while the header, found only in the far one, still comes from there.
    const Case cases[] = {
        {"portable copy: beside the program and nowhere else",
         {{"bin/Zorvane.ini", ""},
          {"bin/beg_ptrn.htm", "<portable>"},
          {"bin/end_ptrn.htm", "</portable>"},
          {"config/zorvane/beg_ptrn.htm", "<config>"}},
         "<portable>\r\n&#1071\r\n</portable>\r\n"},
        {"portable copy without a footer is not helped by the config folder",
         {{"bin/Zorvane.ini", ""},
          {"bin/beg_ptrn.htm", "<portable>"},
          {"config/zorvane/end_ptrn.htm", "</config>"}},
         "",
         "end_ptrn.htm"},
        {"without Zorvane.ini the templates beside the program are not read",
         {{"bin/beg_ptrn.htm", "<beside>"},
          {"bin/end_ptrn.htm", "</beside>"},
          {"share/zorvane/beg_ptrn.htm", "<sample>"},
          {"share/zorvane/end_ptrn.htm", "</sample>"}},
         "<sample>\r\n&#1071\r\n</sample>\r\n"},
        {"config folder first, then share/zorvane beside bin, file by file",
         {{"config/zorvane/beg_ptrn.htm", "<mine>"},
          {"share/zorvane/beg_ptrn.htm", "<sample>"},
          {"share/zorvane/end_ptrn.htm", "</sample>"}},
         "<mine>\r\n&#1071\r\n</sample>\r\n"},
        {"XDG_DATA_DIRS after share/zorvane beside bin",
         {{"share/zorvane/end_ptrn.htm", "</near>"},
          {"data-dirs/zorvane/beg_ptrn.htm", "<far>"},
          {"data-dirs/zorvane/end_ptrn.htm", "</far>"}},
         "<far>\r\n&#1071\r\n</near>\r\n"},
        {"nowhere", {{"bin/end_ptrn.htm", "</beside>"}}, "", "beg_ptrn.htm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new root for each case, so that templates written for one cannot satisfy the next.
        ScratchDir root;
        // The cases count on config and data-dirs under root being the folders searched, so this
        // has to stay alive until RunProgram returns.
        const platform::testing::ScopedXdgHome xdg(root.path());
        fs::create_directories(root / "bin");
        // The search starts from where the program itself lies, so the copy has to be run rather
        // than the built binary, whose neighbours the test does not control.
        fs::copy_file(ZORVANE_CONVERT, root / "bin/zorvane-convert");
        for (const auto& [name, content] : c.files) {
            fs::create_directories((root / name).parent_path());
            WriteBytes(root / name, content);
        }
        const Result r =
            RunProgram({"--html-header"}, "\xDF", (root / "bin/zorvane-convert").string());
        EXPECT_EQ(r.out, c.out);
        // An empty expected output marks a failing case; the comparison above has by then checked
        // that nothing was printed.
        if (c.out.empty()) {
            EXPECT_EQ(r.status, 1);
            // Where it looked: the folders of the case, nearest first.
            EXPECT_TRUE(r.err.starts_with(std::string("zorvane-convert: template ") + c.missing +
                                          " not found in " + root.path().string()))
                << r.err;
            // One newline means the message stays a single line, however many folders it lists.
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        } else {
            EXPECT_EQ(r.status, 0) << r.err;
        }
    }
}

TEST(ZorvaneConvert, ExitStatusSaysWhatWentWrong) {
    ScratchDir dir;
    // Only the header is written here: the missing footer case needs the search for the header to
    // succeed first.
    WriteBytes(dir / "beg_ptrn.htm", "<html>\n");
    // A folder that stays empty. It serves as a template folder without templates, as an output
    // folder, and as an input that is a directory.
    const std::string empty = (dir / "none").string();
    fs::create_directory(empty);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string err;  // the whole of standard error, or its start ending in "..."
    };
    // Status 1 is a template not found; 2 covers bad options, inputs that cannot be read and
    // malformed text. Positions are line:column, counted from 1 in characters, not bytes: after
    // "нет " the bad bytes are at column 5, though seven bytes precede them. A byte-order mark
    // takes no column. The UTF-16 inputs pass their length because they contain NULs, where a
    // plain literal would end.
    const Case cases[] = {
        {"help", {"--help"}, "", 0, ""},
        {"missing header",
         {"--html-header", "--template-dir", empty},
         "\xDF",
         1,
         "zorvane-convert: template beg_ptrn.htm not found in " + empty + "\n"},
        {"missing footer",
         {"--html-header", "--php", "--template-dir", dir.path().string()},
         "\xDF",
         1,
         "zorvane-convert: template end_ptrn.htm not found in " + dir.path().string() + "\n"},
        {"missing header for UTF-8 output: the utf-8 subfolder first",
         {"--html-header", "--to=utf-8", "--template-dir", empty},
         "\xDF",
         1,
         "zorvane-convert: template beg_ptrn.htm not found in " + ProgramPath(empty, "utf-8") +
             ", " + empty + "\n"},
        {"unknown option", {"--bold"}, "", 2, "zorvane-convert: ..."},
        {"bad alignment", {"--list-align=middle"}, "", 2, "zorvane-convert: ..."},
        {"a second file that cannot be opened, before any output",
         {"-", (dir / "nothing.txt").string()},
         "\xDF",
         2,
         "zorvane-convert: cannot open " + (dir / "nothing.txt").string() + ": ..."},
        {"output-dir and output",
         {"--output-dir", empty, "-o", "x", "a"},
         "",
         2,
         "zorvane-convert: ..."},
        {"output-dir without files",
         {"--output-dir", empty},
         "",
         2,
         "zorvane-convert: --output-dir needs FILEs to convert\n"
         "Try 'zorvane-convert --help' for more information.\n"},
        {"utf8 and from", {"--utf8", "--from=koi8-r"}, "", 2, "zorvane-convert: ..."},
        {"unknown charset", {"--from=latin-1"}, "", 2, "zorvane-convert: ..."},
        {"no such output charset", {"--to=koi8-r"}, "", 2, "zorvane-convert: ..."},
        {"missing input",
         {(dir / "nothing.txt").string()},
         "",
         2,
         "zorvane-convert: cannot open " + (dir / "nothing.txt").string() + ": ..."},
        {"input is a directory", {empty}, "", 2, "zorvane-convert: cannot read " + empty + ": ..."},
        {"lone surrogate",
         {"--utf8"},
         "Да 中\r\nнет \xED\xB0\x80\r\n",
         2,
         "zorvane-convert: standard input:2:5: invalid UTF-8\n"},
        {"overlong form",
         {"--from=utf-8"},
         "😀\xC1\xBF",
         2,
         "zorvane-convert: standard input:1:2: invalid UTF-8\n"},
        {"invalid UTF-8",
         {"--utf8"},
         "a\n\xC3(",
         2,
         "zorvane-convert: standard input:2:1: invalid UTF-8\n"},
        {"UTF-8 cut off at the end",
         {"--from=utf-8", "--to=windows-1251"},
         "a\r\nb\xD0",
         2,
         "zorvane-convert: standard input:2:2: invalid UTF-8: the input ends inside a character\n"},
        {"lone low surrogate in UTF-16",
         {"--from=utf-16"},
         std::string("\xFF\xFE"
                     "a\0\n\0b\0\x00\xDC",
                     10),
         2,
         "zorvane-convert: standard input:2:2: invalid UTF-16\n"},
        {"high surrogate without its low half in UTF-16BE",
         {"--from=utf-16"},
         std::string("\xFE\xFF\0a\xD8\x00\0b", 8),
         2,
         "zorvane-convert: standard input:1:2: invalid UTF-16\n"},
        {"UTF-16 of an odd length",
         {"--from=utf-16"},
         std::string("a\0b", 3),
         2,
         "zorvane-convert: standard input:1:2: invalid UTF-16: the input ends inside a "
         "character\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = RunProgram(c.args, c.input);
        EXPECT_EQ(r.status, c.status);
        if (c.status == 1) {
            EXPECT_EQ(r.out, "");
        }
        // The three dots are cut off and the rest compared as a prefix, for messages whose ending
        // is not pinned down here. Without them the whole of standard error must match, so an
        // empty err requires silence.
        if (c.err.ends_with("...")) {
            EXPECT_TRUE(r.err.starts_with(c.err.substr(0, c.err.size() - 3))) << r.err;
        } else {
            EXPECT_EQ(r.err, c.err);
        }
    }
    for (const char* flag : {"--version", "-V"}) {
        const Result version = RunProgram({flag});
        EXPECT_EQ(version.status, 0);
        // Adjacent literals are joined at compile time, so the macro has to expand to a string
        // literal.
        EXPECT_EQ(version.out, "zorvane-convert " ZORVANE_PROJECT_VERSION "\n");  // from project()
    }
}

TEST(ZorvaneConvert, OutputFileIsReplacedOnlyBySuccess) {
    ScratchDir dir;
    const fs::path target = dir / "out.htm";
    const std::string to = target.string();
    // An empty folder for the missing template case. It also counts as an entry of dir, which with
    // out.htm makes the 2 expected below.
    const std::string none = (dir / "none").string();
    fs::create_directory(none);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        int status;
    };
    std::string manyLines;  // enough for several blocks to reach the file first
    // 300,000 lines of 5 bytes make 1.5 MB ahead of the invalid byte, so the failure comes when
    // much of the text has already been converted.
    for (int i = 0; i < 300'000; ++i) manyLines += "line\n";
    const Case failing[] = {
        {"invalid UTF-8 late in the input", {"--utf8"}, manyLines + "中\xFF", 2},
        {"missing template", {"--html-header", "--template-dir", none}, "\xDF", 1},
        {"invalid option", {"--hex=9"}, "\xDF", 2},
    };
    for (const auto& c : failing) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, so that damage done by one does not show up in the next.
        WriteBytes(target, "old");
        auto args = c.args;
        args.insert(args.end(), {"-o", to});
        const Result r = RunProgram(args, c.input);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadBytes(target), "old");
        EXPECT_EQ(CountEntries(dir.path()), 2u) << "a temporary file was left behind";
    }

    // The target still holds "old" from the last failing case, so this also shows that an existing
    // file is replaced whole.
    const Result ok = RunProgram({"-o", to}, "\xDF\n");
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, "");
    EXPECT_EQ(ReadBytes(target), "&#1071\r\n");

    // Refused even for root, and nothing is written anywhere.
    WriteBytes(target, "old");
    // Root may open a read-only file for writing, and renaming over a file needs rights on its
    // folder only, so the file system alone would not ensure this refusal.
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read);
    const Result ro = RunProgram({"-o", to}, "\xDF\n");
    EXPECT_EQ(ro.status, 2);
    EXPECT_EQ(ro.out, "");
    EXPECT_TRUE(ro.err.starts_with("zorvane-convert: ")) << ro.err;
    EXPECT_EQ(ReadBytes(target), "old");

    const Result noDir = RunProgram({"-o", (dir / "no" / "such.htm").string()}, "\xDF\n");
    EXPECT_EQ(noDir.status, 2);
    // Still out.htm and none: the absent folder "no" was not created for the output.
    EXPECT_EQ(CountEntries(dir.path()), 2u);
}

}  // namespace
}  // namespace zorvane::cli
