// SPDX-License-Identifier: MIT
#include "platform/core/template_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace zorvane::platform {
namespace {

using Lines = std::vector<std::string>;
using testing::ScratchDir;
using testing::WriteBytes;

// Checks how bytes are cut into template lines and how such lines are loaded from a named file in
// a directory. One table drives both the one-call split and the splitter fed block by block, and
// the two must agree. The directory tests then keep three outcomes apart: no value when the file
// is not opened as a template, a list that may be empty when it is read, and an exception when it
// is too large or the read fails.
TEST(SplitTemplateLines, LineRules) {
    struct Case {
        std::string bytes;
        Lines lines;
    };
    // LF ends a line and 0x1A at the start of a line ends the whole text. In "a\n\r" the LF ends
    // "a", and the CR, though dropped, has begun a second, empty line; "a\n" alone gives just one.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\n", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"a\rb\r\n", {"ab"}},  // a lone CR is dropped, the line goes on
        {"a\r", {"a"}},
        {"\r", {""}},
        {"a\r\r\nb", {"a", "b"}},  // the first CR is lone, the second ends the line
        {"a\n\r", {"a", ""}},
        {"\x1A"
         "abc\n",
         {}},
        {"a\n\x1A"
         "b\nc",
         {"a"}},
        {"a\x1A"
         "b\n",
         {"a\x1A"
          "b"}},  // only at the start of a line
        {std::string("a\0b\n\0", 5), {std::string("a\0b", 3), std::string("\0", 1)}},
        {"\xC6\xE5\n<p>\"$x\"\\", {"\xC6\xE5", "<p>\"$x\"\\"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        EXPECT_EQ(SplitTemplateLines(c.bytes), c.lines);
        // Fed in blocks of any size, as a streaming reader feeds it.
        for (const std::size_t block : {1, 2, 3}) {
            // Blocks of one byte put a CR and its LF into different calls, so the splitter has to
            // carry its state from one Feed to the next.
            Lines lines;
            std::string line;
            const TemplateLineSplitter::Sink collect = [&](std::string_view piece, bool ends) {
                // A line may arrive in several pieces, and the flag marks its last one, so pieces
                // are joined until then. The clear() gives the moved-from string a known empty
                // state.
                line += piece;
                if (ends) lines.push_back(std::move(line)), line.clear();
            };
            TemplateLineSplitter splitter;
            // Feeding stops once the splitter has met its end mark; substr shortens the last block
            // to what is left.
            for (std::size_t at = 0; at < c.bytes.size() && !splitter.Ended(); at += block)
                splitter.Feed(std::string_view(c.bytes).substr(at, block), collect);
            // That a last line without LF is complete can be known only now, when no more bytes
            // will come.
            splitter.Finish(collect);
            EXPECT_EQ(lines, c.lines) << "in blocks of " << block;
        }
    }
}

TEST(SplitTemplateLines, LongLineStaysWhole) {
    const std::string line(1 << 20, 'x');
    EXPECT_EQ(SplitTemplateLines(line + "\r\n"), Lines{line});
}

TEST(TemplateDirectory, ReadsTheNamedFileAfreshEachTime) {
    ScratchDir dir;
    WriteBytes(dir / "beg_ptrn.htm", "<html>\r\n<body bgcolor=\"white\">\r\n");
    const TemplateDirectory templates(dir.path());
    EXPECT_EQ(templates.ReadLines("beg_ptrn.htm"), (Lines{"<html>", "<body bgcolor=\"white\">"}));

    WriteBytes(dir / "beg_ptrn.htm", "changed");
    // The same object reads again, so lines kept from the first call would show up here.
    EXPECT_EQ(templates.ReadLines("beg_ptrn.htm"), Lines{"changed"});

    WriteBytes(dir / "empty.htm", "");
    // An empty file is a list of no lines, which differs from the nullopt of a file that was not
    // opened.
    EXPECT_EQ(templates.ReadLines("empty.htm"), Lines{});
}

TEST(TemplateDirectory, NothingWhenTheFileCannotBeOpened) {
    ScratchDir dir;
    std::filesystem::create_directory(dir / "sub.htm");
    std::filesystem::create_symlink(dir / "gone.htm", dir / "dangling.htm");
    const TemplateDirectory templates(dir.path());
    EXPECT_EQ(templates.ReadLines("missing.htm"), std::nullopt);
    EXPECT_EQ(templates.ReadLines("sub.htm"), std::nullopt);
    EXPECT_EQ(templates.ReadLines("dangling.htm"), std::nullopt);
    EXPECT_EQ(templates.ReadLines(""), std::nullopt);
    EXPECT_EQ(TemplateDirectory(dir / "no-such-dir").ReadLines("beg_ptrn.htm"), std::nullopt);
}

// A FIFO would hold the read up, a device never end: neither is a template.
TEST(TemplateDirectory, NothingButRegularFilesOfBoundedSize) {
    ScratchDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo.htm").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "zero.htm");
    std::filesystem::create_symlink("/dev/urandom", dir / "random.htm");
    WriteBytes(dir / "big.htm", std::string(1000, 'x'));
    // The limit of 999 is one byte less than big.htm holds; at 1000, checked at the end, the file
    // just fits.
    const TemplateDirectory templates(dir.path(), 999);
    for (const char* name : {"fifo.htm", "zero.htm", "random.htm"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(templates.ReadLines(name), std::nullopt);
    }
    // Caught by hand because the message has to name the file, which EXPECT_THROW would not check.
    try {
        templates.ReadLines("big.htm");
        ADD_FAILURE() << "a template over the limit was read";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("big.htm"), std::string::npos) << e.what();
    }
    EXPECT_EQ(TemplateDirectory(dir.path(), 1000).ReadLines("big.htm"),
              Lines{std::string(1000, 'x')});
}

TEST(TemplateDirectory, NothingWithoutReadPermission) {
    ScratchDir dir;
    WriteBytes(dir / "secret.htm", "x\n");
    ::chmod(dir.path().c_str(), 0755);
    ::chmod((dir / "secret.htm").c_str(), 0600);
    // Root reads everything, so the check runs as an unprivileged user.
    const int status = testing::RunInChild([&] {
        // Giving up root cannot be taken back, hence the child process. Exit code 2 keeps a failed
        // switch of user apart from 1, a file that was read after all.
        if (::geteuid() == 0 && ::setuid(testing::kNobody) != 0) return 2;
        const TemplateDirectory templates(dir.path());
        return templates.ReadLines("secret.htm") == std::nullopt ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
}

TEST(TemplateDirectory, ReadErrorAfterOpeningThrows) {
    // Reading a process's memory at offset 0 opens fine and then fails with EIO.
    const TemplateDirectory proc("/proc/self");
    EXPECT_THROW(proc.ReadLines("mem"), std::runtime_error);
}

}  // namespace
}  // namespace zorvane::platform
