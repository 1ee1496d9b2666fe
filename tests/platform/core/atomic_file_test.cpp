#include "platform/core/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "test_files.h"

namespace zorvane::platform {
namespace {

using testing::CountEntries;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

TEST(AtomicFile, ReplacesOnlyAtCommit) {
    ScratchDir dir;
    const auto path = dir / "out.htm";
    WriteBytes(path, "old");
    {
        AtomicFile file((dir / "out.htm").string());
        std::string error;
        ASSERT_TRUE(file.open(&error)) << error;
        ASSERT_TRUE(file.write("new ", &error));
        ASSERT_TRUE(file.write("text", &error));
        EXPECT_EQ(ReadBytes(path), "old");
        ASSERT_TRUE(file.commit(&error)) << error;
    }
    EXPECT_EQ(ReadBytes(path), "new text");
    EXPECT_EQ(CountEntries(dir.path()), 1u);  // no temporary file left behind
}

TEST(AtomicFile, UncommittedFileIsDiscarded) {
    ScratchDir dir;
    WriteBytes(dir / "out.htm", "old");
    {
        AtomicFile file((dir / "out.htm").string());
        ASSERT_TRUE(file.open(nullptr));
        ASSERT_TRUE(file.write("new", nullptr));
    }
    EXPECT_EQ(ReadBytes(dir / "out.htm"), "old");
    EXPECT_EQ(CountEntries(dir.path()), 1u);
    {
        AtomicFile fresh((dir / "fresh.htm").string());
        ASSERT_TRUE(fresh.open(nullptr));
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "fresh.htm"));
}

TEST(AtomicFile, StreamsPiecesOfAnySize) {
    ScratchDir dir;
    std::string expected;
    AtomicFile file((dir / "big.txt").string());
    ASSERT_TRUE(file.open(nullptr));
    for (std::size_t size : {0u, 1u, 100u, 16383u, 16384u, 16385u, 3000000u, 7u}) {
        const std::string piece(size, static_cast<char>('a' + size % 26));
        ASSERT_TRUE(file.write(piece, nullptr));
        expected += piece;
    }
    ASSERT_TRUE(file.commit(nullptr));
    EXPECT_EQ(ReadBytes(dir / "big.txt"), expected);
}

TEST(AtomicFile, RefusesWithoutTouchingAnything) {
    ScratchDir dir;
    WriteBytes(dir / "readonly.htm", "keep");
    ::chmod((dir / "readonly.htm").c_str(), 0444);
    WriteBytes(dir / "groupwritable.htm", "keep");
    ::chmod((dir / "groupwritable.htm").c_str(), 0464);
    std::filesystem::create_directory(dir / "folder.htm");
    std::filesystem::create_symlink(dir / "readonly.htm", dir / "link-to-readonly.htm");

    const QString cases[] = {
        dir.q("readonly.htm"),  // root could write it; the mode bits say no
        dir.q("groupwritable.htm"),
        dir.q("link-to-readonly.htm"),
        dir.q("folder.htm"),
        dir.q("no-such-dir/out.htm"),
        QStringLiteral("/proc/zorvane-out.htm"),  // a folder nobody may create files in
        QString(),
    };
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        AtomicFile file(NativePath(path));
        std::string error;
        EXPECT_FALSE(file.open(&error));
        EXPECT_FALSE(error.empty());
        if (!path.isEmpty()) {
            EXPECT_NE(error.find(path.toStdString()), std::string::npos) << error;
        }
        EXPECT_FALSE(file.write("x", nullptr));
        EXPECT_FALSE(file.commit(nullptr));
    }
    EXPECT_EQ(ReadBytes(dir / "readonly.htm"), "keep");
    EXPECT_EQ(ReadBytes(dir / "groupwritable.htm"), "keep");
    EXPECT_EQ(CountEntries(dir.path()), 4u);
}

TEST(AtomicFile, RefusesAFolderTheUserCannotWrite) {
    ScratchDir dir;
    std::filesystem::create_directory(dir / "locked");
    ::chmod(dir.path().c_str(), 0755);
    ::chmod((dir / "locked").c_str(), 0555);
    const int status = testing::RunInChild([&] {
        if (::geteuid() == 0 && ::setuid(testing::kNobody) != 0) return 2;
        return WriteFileAtomically(dir.q("locked/out.htm"), "x", nullptr) ? 1 : 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(CountEntries(dir / "locked"), 0u);
}

TEST(AtomicFile, FollowsLinksAndKeepsModeAndOwner) {
    ScratchDir dir;
    const auto target = dir / "target.htm";
    WriteBytes(target, "old");
    ::chmod(target.c_str(), 0640);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(target.c_str(), testing::kNobody, testing::kNobody), 0);
    }
    std::filesystem::create_symlink(target, dir / "link.htm");

    std::string error;
    ASSERT_TRUE(WriteFileAtomically(dir.q("link.htm"), "new", &error)) << error;
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.htm"));
    EXPECT_EQ(ReadBytes(target), "new");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, testing::kNobody);
        EXPECT_EQ(st.st_gid, testing::kNobody);
    }
}

// A file-size limit makes the write fail part-way, as a full disk would.
TEST(AtomicFile, FailedWriteKeepsTheOldFile) {
    ScratchDir dir;
    WriteBytes(dir / "out.htm", "old");
    const int status = testing::RunInChild([&] {
        testing::LimitFileSize(4096);
        AtomicFile file((dir / "out.htm").string());
        std::string error;
        if (!file.open(&error)) return 2;
        const std::string piece(1000, 'x');
        bool ok = true;
        for (int i = 0; i < 10 && ok; ++i) ok = file.write(piece, &error);
        if (ok) ok = file.commit(&error);
        if (ok) return 1;
        return error.find((dir / "out.htm").string()) != std::string::npos ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadBytes(dir / "out.htm"), "old");
    EXPECT_EQ(CountEntries(dir.path()), 1u);
}

// A device or a FIFO is written as a shell redirect writes it: it stays what
// it is, and nothing appears beside it.
TEST(AtomicFile, WritesDevicesAndFifosInPlace) {
    ScratchDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    std::string fromFifo;
    std::thread reader([&] { fromFifo = ReadBytes(dir / "fifo"); });
    std::string error;
    EXPECT_TRUE(WriteFileAtomically(dir.q("fifo"), "through the pipe", &error)) << error;
    reader.join();
    EXPECT_EQ(fromFifo, "through the pipe");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // A device of our own, so that a fault cannot replace the system's /dev/null.
    const bool device = ::mknod((dir / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    if (device) {
        EXPECT_TRUE(WriteFileAtomically(dir.q("null"), "gone", &error)) << error;
        ASSERT_EQ(::stat((dir / "null").c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    EXPECT_EQ(CountEntries(dir.path()), device ? 2u : 1u);
}

TEST(AtomicFile, ALoopOfLinksIsAnErrorNamingTheFile) {
    ScratchDir dir;
    std::filesystem::create_symlink(dir / "b.htm", dir / "a.htm");
    std::filesystem::create_symlink(dir / "a.htm", dir / "b.htm");
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(dir.q("a.htm"), "x", &error));
    EXPECT_NE(error.find((dir / "a.htm").string()), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "a.htm"));
    EXPECT_EQ(CountEntries(dir.path()), 2u);
}

// Where the folder may not be written but the file may, the file is written
// in place; a new file there still cannot be made.
TEST(AtomicFile, WritesAWritableFileInALockedFolderInPlace) {
    ScratchDir dir;
    std::filesystem::create_directory(dir / "locked");
    WriteBytes(dir / "locked/out.htm", "old old old");
    ::chmod(dir.path().c_str(), 0755);
    ::chmod((dir / "locked/out.htm").c_str(), 0666);
    ::chmod((dir / "locked").c_str(), 0555);
    const int status = testing::RunInChild([&] {
        if (::geteuid() == 0 && ::setuid(testing::kNobody) != 0) return 2;
        AtomicFile file((dir / "locked/out.htm").string());
        std::string error;
        if (!file.open(&error) || !file.write("new", &error) || !file.commit(&error)) return 1;
        return file.inPlace() ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadBytes(dir / "locked/out.htm"), "new");
    EXPECT_EQ(CountEntries(dir / "locked"), 1u);
}

// A name is the system's bytes, UTF-8 or not.
TEST(AtomicFile, PassesTheNameByteForByte) {
    ScratchDir dir;
    const std::string name = (dir / "\xF1\xF2\xF0\xE0\xED\xE8\xF6\xE0.htm").string();
    AtomicFile file(name);
    std::string error;
    ASSERT_TRUE(file.open(&error) && file.write("x", &error) && file.commit(&error)) << error;
    EXPECT_EQ(ReadBytes(name), "x");
    EXPECT_EQ(CountEntries(dir.path()), 1u);
}

}  // namespace
}  // namespace zorvane::platform
