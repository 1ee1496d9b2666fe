#include "platform/core/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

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
        AtomicFile file(dir.q("out.htm"));
        QString error;
        ASSERT_TRUE(file.open(&error)) << error.toStdString();
        ASSERT_TRUE(file.write("new ", &error));
        ASSERT_TRUE(file.write("text", &error));
        EXPECT_EQ(ReadBytes(path), "old");
        ASSERT_TRUE(file.commit(&error)) << error.toStdString();
    }
    EXPECT_EQ(ReadBytes(path), "new text");
    EXPECT_EQ(CountEntries(dir.path()), 1u);  // no temporary file left behind
}

TEST(AtomicFile, UncommittedFileIsDiscarded) {
    ScratchDir dir;
    WriteBytes(dir / "out.htm", "old");
    {
        AtomicFile file(dir.q("out.htm"));
        ASSERT_TRUE(file.open(nullptr));
        ASSERT_TRUE(file.write("new", nullptr));
    }
    EXPECT_EQ(ReadBytes(dir / "out.htm"), "old");
    EXPECT_EQ(CountEntries(dir.path()), 1u);
    {
        AtomicFile fresh(dir.q("fresh.htm"));
        ASSERT_TRUE(fresh.open(nullptr));
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "fresh.htm"));
}

TEST(AtomicFile, StreamsPiecesOfAnySize) {
    ScratchDir dir;
    std::string expected;
    AtomicFile file(dir.q("big.txt"));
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
        AtomicFile file(path);
        QString error;
        EXPECT_FALSE(file.open(&error));
        EXPECT_FALSE(error.isEmpty());
        if (!path.isEmpty()) {
            EXPECT_TRUE(error.contains(path)) << error.toStdString();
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

    QString error;
    ASSERT_TRUE(WriteFileAtomically(dir.q("link.htm"), "new", &error)) << error.toStdString();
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
        AtomicFile file(dir.q("out.htm"));
        QString error;
        if (!file.open(&error)) return 2;
        const std::string piece(1000, 'x');
        bool ok = true;
        for (int i = 0; i < 10 && ok; ++i) ok = file.write(piece, &error);
        if (ok) ok = file.commit(&error);
        if (ok) return 1;
        return error.contains(dir.q("out.htm")) ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadBytes(dir / "out.htm"), "old");
    EXPECT_EQ(CountEntries(dir.path()), 1u);
}

}  // namespace
}  // namespace zorvane::platform
