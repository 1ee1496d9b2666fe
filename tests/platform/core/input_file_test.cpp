// SPDX-License-Identifier: MIT
#include "platform/core/input_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "support/test_files.h"

namespace zorvane::platform {
namespace {

using Status = LoadedFile::Status;
using testing::ScratchDir;
using testing::WriteBytes;

TEST(ReadInputFile, EveryByte) {
    struct Case {
        const char* name;
        std::string bytes;
        Status status;
        std::string text;
    };
    // The case labelled as larger than one read is 200002 bytes here: this run, then a NUL and an
    // 'x', so a loader that stops at a NUL or after its first chunk loses the tail.
    const std::string big(200000, '\xC6');
    const Case cases[] = {
        {"empty", "", Status::Empty, ""},
        {"plain", "\xC4\xE0\r\nline 2\n", Status::Loaded, "\xC4\xE0\r\nline 2\n"},
        {"zero first", std::string("\0abc", 4), Status::Loaded, std::string("\0abc", 4)},
        {"larger than one read", big + std::string("\0x", 2), Status::Loaded,
         big + std::string("\0x", 2)},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir / "in.txt", c.bytes);
        const LoadedFile file = ReadInputFile(dir.q("in.txt"));
        EXPECT_EQ(file.status, c.status);
        EXPECT_EQ(file.bytes, c.text);
    }

    ::chmod((dir / "in.txt").c_str(), 0444);  // a read-only file loads like any other
    // The file still holds the last case's 200002 bytes. Loading must ask for read access only,
    // since an owner without root rights may not open a 0444 file for writing.
    EXPECT_EQ(ReadInputFile(dir.q("in.txt")).status, Status::Loaded);
}

TEST(ReadInputFile, CannotOpen) {
    ScratchDir dir;
    std::filesystem::create_directory(dir / "folder");
    // A folder can be opened read-only on Linux, so a successful open alone does not prove there
    // is a file to load. In the last path a C string call would stop at the NUL and look for "in".
    const QString cases[] = {
        dir.q("missing.txt"),
        dir.q("folder"),
        QString(),
        dir.q("in") + QChar(u'\0') + QStringLiteral(".txt"),
    };
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(ReadInputFile(path).status, Status::CannotOpen);
    }

    WriteBytes(dir / "secret.txt", "x");
    ::chmod(dir.path().c_str(), 0755);
    ::chmod((dir / "secret.txt").c_str(), 0600);
    // Root ignores mode bits, so the read runs as another user. The change happens in a child
    // because setuid would take root from the rest of the tests too. Result 2 means the user could
    // not be changed, 1 that the load gave a wrong status.
    const int status = testing::RunInChild([&] {
        if (::geteuid() == 0 && ::setuid(testing::kNobody) != 0) return 2;
        return ReadInputFile(dir.q("secret.txt")).status == Status::CannotOpen ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
}

// A FIFO would hold the open up and /dev/zero never end: neither is opened.
TEST(ReadInputFile, OnlyRegularFilesAndNoMoreThanTheLimit) {
    ScratchDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    // The link checks that the type of the target counts, not that of the name in the folder.
    std::filesystem::create_symlink("/dev/zero", dir / "zero.txt");
    EXPECT_EQ(ReadInputFile(dir.q("fifo")).status, Status::CannotOpen);
    EXPECT_EQ(ReadInputFile(dir.q("zero.txt")).status, Status::CannotOpen);
    EXPECT_EQ(ReadInputFile(QStringLiteral("/dev/zero")).status, Status::CannotOpen);

    WriteBytes(dir / "in.txt", "12345");
    // The limit is inclusive: five bytes are too many for a limit of 4 and load whole with a limit
    // of 5.
    EXPECT_EQ(ReadInputFile(dir.q("in.txt"), 4).status, Status::TooLarge);
    EXPECT_EQ(ReadInputFile(dir.q("in.txt"), 5).bytes, "12345");
    // Files under /proc report a size of 0: the bytes are counted as they come.
    const LoadedFile maps = ReadInputFile(QStringLiteral("/proc/self/maps"), 10);
    EXPECT_EQ(maps.status, Status::TooLarge);
    // The bytes read before the limit was passed are dropped, so a cut file cannot be taken for a
    // whole one.
    EXPECT_EQ(maps.bytes, "");
}

// A failure after the open is an exception, not a Status, so a caller has to handle both.
TEST(ReadInputFile, ReadErrorAfterOpeningThrows) {
    // Opens fine, then reading at offset 0 fails with EIO.
    EXPECT_THROW(ReadInputFile(QStringLiteral("/proc/self/mem")), std::runtime_error);
}

}  // namespace
}  // namespace zorvane::platform
