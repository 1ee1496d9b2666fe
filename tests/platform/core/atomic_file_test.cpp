// SPDX-License-Identifier: MIT
#include "platform/core/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "support/test_files.h"

namespace zorvane::platform {
namespace {

using testing::CountEntries;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// Exercises the life of an atomic save: Open, then Write as often as needed, then Commit, with the
// target unchanged until the last step. WriteFileAtomically is used where a test needs no step
// between these. The tests compare the target's bytes and count the folder's entries, so a stray
// temporary file fails them as surely as wrong content. Those that need another user or a process
// limit run in a child, because neither change can be counted on to be undone in the test process;
// the child's status tells which step went wrong.
TEST(AtomicFile, ReplacesOnlyAtCommit) {
    ScratchDir dir;
    const auto path = dir / "out.htm";
    WriteBytes(path, "old");
    {
        AtomicFile file((dir / "out.htm").string());
        std::string error;
        ASSERT_TRUE(file.Open(&error)) << error;
        ASSERT_TRUE(file.Write("new ", &error));
        ASSERT_TRUE(file.Write("text", &error));
        // Both writes have succeeded by now, yet a reader of the path still gets the old page.
        EXPECT_EQ(ReadBytes(path), "old");
        ASSERT_TRUE(file.Commit(&error)) << error;
    }
    EXPECT_EQ(ReadBytes(path), "new text");
    EXPECT_EQ(CountEntries(dir.path()), 1u);  // no temporary file left behind
}

TEST(AtomicFile, UncommittedFileIsDiscarded) {
    ScratchDir dir;
    WriteBytes(dir / "out.htm", "old");
    {
        // The inner scope ends without a Commit, so the destructor has to discard the new bytes
        // before the checks below. The null error pointer is allowed throughout.
        AtomicFile file((dir / "out.htm").string());
        ASSERT_TRUE(file.Open(nullptr));
        ASSERT_TRUE(file.Write("new", nullptr));
    }
    EXPECT_EQ(ReadBytes(dir / "out.htm"), "old");
    EXPECT_EQ(CountEntries(dir.path()), 1u);
    {
        // With no old file to keep, an abandoned save must not leave even an empty one.
        AtomicFile fresh((dir / "fresh.htm").string());
        ASSERT_TRUE(fresh.Open(nullptr));
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "fresh.htm"));
}

TEST(AtomicFile, StreamsPiecesOfAnySize) {
    ScratchDir dir;
    std::string expected;
    AtomicFile file((dir / "big.txt").string());
    ASSERT_TRUE(file.Open(nullptr));
    // The sizes take in an empty piece, one byte, and the values on both sides of 16384, then a
    // small piece after a very large one to show that order is kept.
    for (std::size_t size : {0u, 1u, 100u, 16383u, 16384u, 16385u, 3000000u, 7u}) {
        // The letter follows from the size, so a lost or swapped piece changes the text: 100 % 26
        // is 22, which gives 'w', and 7 gives 'h'.
        const std::string piece(size, static_cast<char>('a' + size % 26));
        ASSERT_TRUE(file.Write(piece, nullptr));
        expected += piece;
    }
    ASSERT_TRUE(file.Commit(nullptr));
    EXPECT_EQ(ReadBytes(dir / "big.txt"), expected);
}

TEST(AtomicFile, RefusesWithoutTouchingAnything) {
    ScratchDir dir;
    WriteBytes(dir / "readonly.htm", "keep");
    ::chmod((dir / "readonly.htm").c_str(), 0444);
    // Mode 0464 lets the group write but not the owner, so a check that accepts any write bit
    // would wrongly let this file through.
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
        EXPECT_FALSE(file.Open(&error));
        EXPECT_FALSE(error.empty());
        // Searching for an empty name finds it in any text, so the check would prove nothing for
        // the empty path.
        if (!path.isEmpty()) {
            EXPECT_NE(error.find(path.toStdString()), std::string::npos) << error;
        }
        // After a failed Open, the later calls must report failure too.
        EXPECT_FALSE(file.Write("x", nullptr));
        EXPECT_FALSE(file.Commit(nullptr));
    }
    EXPECT_EQ(ReadBytes(dir / "readonly.htm"), "keep");
    EXPECT_EQ(ReadBytes(dir / "groupwritable.htm"), "keep");
    // The two files, the folder and the link; a fifth entry would be a leftover of a refused save.
    EXPECT_EQ(CountEntries(dir.path()), 4u);
}

TEST(AtomicFile, RefusesAFolderTheUserCannotWrite) {
    ScratchDir dir;
    std::filesystem::create_directory(dir / "locked");
    ::chmod(dir.path().c_str(), 0755);
    ::chmod((dir / "locked").c_str(), 0555);
    // Giving up root cannot be undone, so it happens in a child. Its status is 0 when the save is
    // refused, 1 when it wrongly succeeds and 2 when the user cannot be switched.
    const int status = testing::RunInChild([&] {
        // Root passes over the folder's mode bits. A test run that is not root needs no switch, as
        // 0555 already denies the folder's owner.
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
    // Only root may give a file away, so the ownership checks are made only then.
    if (root) {
        ASSERT_EQ(::chown(target.c_str(), testing::kNobody, testing::kNobody), 0);
    }
    std::filesystem::create_symlink(target, dir / "link.htm");

    std::string error;
    ASSERT_TRUE(WriteFileAtomically(dir.q("link.htm"), "new", &error)) << error;
    // The save must go through the link to its target; renaming over the link itself would leave a
    // plain file here and the old text in the target.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.htm"));
    EXPECT_EQ(ReadBytes(target), "new");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions with the setuid, setgid and
    // sticky bits.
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
        // The limit would stay with the process and hit later tests, hence the child.
        testing::LimitFileSize(4096);
        AtomicFile file((dir / "out.htm").string());
        std::string error;
        if (!file.Open(&error)) return 2;
        const std::string piece(1000, 'x');
        bool ok = true;
        // Ten pieces make 10000 bytes against a limit of 4096. The failure may come from a Write,
        // at the earliest on the fifth piece with 5000 bytes, or from Commit if bytes are still
        // buffered; either is accepted.
        for (int i = 0; i < 10 && ok; ++i) ok = file.Write(piece, &error);
        if (ok) ok = file.Commit(&error);
        if (ok) return 1;
        // Status 3 means the save failed as wanted but its message does not name the target.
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
    // Opening a FIFO for writing waits for a reader, so one has to be running on another thread
    // before the save starts.
    std::thread reader([&] { fromFifo = ReadBytes(dir / "fifo"); });
    std::string error;
    // EXPECT rather than ASSERT: returning here would destroy a thread not yet joined, which ends
    // the whole program.
    EXPECT_TRUE(WriteFileAtomically(dir.q("fifo"), "through the pipe", &error)) << error;
    // The join comes before fromFifo is read, as the reader thread writes it.
    reader.join();
    EXPECT_EQ(fromFifo, "through the pipe");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // A device of our own, so that a fault cannot replace the system's /dev/null.
    const bool device = ::mknod((dir / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    // Making a device node needs privileges; without them this half is skipped and the count below
    // expects only the FIFO.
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
    // The link must survive as a link: replacing it with a regular file would break the loop but
    // also lose what the user had.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "a.htm"));
    EXPECT_EQ(CountEntries(dir.path()), 2u);
}

// Where the folder may not be written but the file may, the file is written
// in place; a new file there still cannot be made.
TEST(AtomicFile, WritesAWritableFileInALockedFolderInPlace) {
    ScratchDir dir;
    std::filesystem::create_directory(dir / "locked");
    // The old text is longer than the new, so a missing truncation shows: writing "new" over the
    // start would leave "new old old".
    WriteBytes(dir / "locked/out.htm", "old old old");
    ::chmod(dir.path().c_str(), 0755);
    ::chmod((dir / "locked/out.htm").c_str(), 0666);
    ::chmod((dir / "locked").c_str(), 0555);
    const int status = testing::RunInChild([&] {
        if (::geteuid() == 0 && ::setuid(testing::kNobody) != 0) return 2;
        AtomicFile file((dir / "locked/out.htm").string());
        std::string error;
        if (!file.Open(&error) || !file.Write("new", &error) || !file.Commit(&error)) return 1;
        // The right bytes are not enough; status 3 tells that the save did not take the in-place
        // route.
        return file.InPlace() ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadBytes(dir / "locked/out.htm"), "new");
    EXPECT_EQ(CountEntries(dir / "locked"), 1u);
}

// In place, nothing reaches the file before the commit, whatever the size:
// past what memory holds the bytes wait under $TMPDIR, and where they cannot
// wait the write fails with the old file whole.
TEST(AtomicFile, InPlaceWritesWaitForTheCommit) {
    struct Case {
        const char* name;
        std::size_t newSize;
        bool commit;
        const char* tmpdir;  // under the scratch folder
        int status;          // of the child: 0 saved, 4 refused as it should be
    };
    const std::string old(1000, 'o');
    const Case cases[] = {
        {"a few bytes, not committed", 3, false, "tmp", 0},
        {"shorter than the old file", 3, true, "tmp", 0},
        {"past what memory holds", AtomicFile::kMostHeldInMemory + 4096, true, "tmp", 0},
        {"past what memory holds, nowhere to wait", AtomicFile::kMostHeldInMemory + 4096, true,
         "no-such-folder", 4},
    };
    // Each case gets folders of its own, so the entry counts below cannot be upset by an earlier
    // one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        std::filesystem::create_directory(dir / "locked");
        std::filesystem::create_directory(dir / "tmp");
        const std::string target = (dir / "locked/out.htm").string();
        WriteBytes(target, old);
        ::chmod(dir.path().c_str(), 0755);
        ::chmod((dir / "tmp").c_str(), 0777);
        ::chmod(target.c_str(), 0666);
        ::chmod((dir / "locked").c_str(), 0555);
        const std::string fresh(c.newSize, 'n');
        const int status = testing::RunInChild([&] {
            if (::geteuid() == 0 && ::setuid(testing::kNobody) != 0) return 2;
            ::setenv("TMPDIR", (dir / c.tmpdir).c_str(), 1);
            AtomicFile file(target);
            std::string error;
            if (!file.Open(&error) || !file.InPlace()) return 1;
            // substr shortens the last piece to what is left, so the 3-byte cases make a single
            // write of 3 bytes.
            for (std::size_t at = 0; at < fresh.size(); at += 65536) {
                if (!file.Write(std::string_view(fresh).substr(at, 65536), &error)) {
                    // The step tells a failure to hold the waiting bytes from a failure on the
                    // target. Status 4 needs both that step and an untouched old file; anything
                    // else is 5.
                    const bool held = file.Error().step == FileError::Step::Hold;
                    return held && ReadBytes(target) == old ? 4 : 5;
                }
            }
            // All writes have succeeded here, so status 6 means bytes reached the target ahead of
            // the commit.
            if (ReadBytes(target) != old) return 6;
            // Without a commit the child returns 0 with the new bytes still waiting, and the
            // destructor drops them as the lambda ends.
            if (c.commit && !file.Commit(&error)) return 7;
            return 0;
        });
        EXPECT_EQ(status, c.status);
        // The new text is expected only where the case commits and is meant to succeed; otherwise
        // the 1000 old bytes must be intact.
        EXPECT_EQ(ReadBytes(target), c.commit && c.status == 0 ? fresh : old);
        EXPECT_EQ(CountEntries(dir / "locked"), 1u);
        // Bytes that waited under TMPDIR must leave no file there.
        EXPECT_EQ(CountEntries(dir / "tmp"), 0u);
    }
}

// Each save removes the temporary files its target's killed writers left,
// and nothing else: not those of a writer still at work, nor another
// target's, nor a name of any other form.
TEST(AtomicFile, RemovesOnlyTheLeftoversOfGoneWriters) {
    ScratchDir dir;
    // A process id that is known to be dead comes from a child that exits at once. It has to be
    // waited for, because a zombie still holds its id and would pass for a running writer.
    const pid_t gone = ::fork();
    // _exit skips the exit handlers and buffers copied from the test process.
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string dead = std::to_string(gone), alive = std::to_string(::getpid());
    // A leftover is the target's name, ".new-", the writer's process id, a dash and a number. With
    // a dead id of 4321, out.htm.new-4321-12 goes.
    const std::string left[] = {"out.htm.new-" + dead + "-0", "out.htm.new-" + dead + "-12"};
    // In turn: a living writer (this process), another target, no number, one number too many, a
    // letter before the id, and a suffix with no id at all.
    const std::string kept[] = {"out.htm.new-" + alive + "-0", "other.htm.new-" + dead + "-0",
                                "out.htm.new-" + dead,         "out.htm.new-" + dead + "-0-1",
                                "out.htm.new-a" + dead + "-0", "out.htm.new-x7Yz2Q"};
    for (const std::string& name : left) WriteBytes(dir / name, "left");
    for (const std::string& name : kept) WriteBytes(dir / name, "kept");
    std::string error;
    ASSERT_TRUE(WriteFileAtomically((dir / "out.htm").string(), "new", &error)) << error;
    for (const std::string& name : left) EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
    EXPECT_EQ(ReadBytes(dir / "out.htm"), "new");
}

// A dangling link, or a chain of them, gets the file at its end made.
TEST(AtomicFile, ADanglingLinkMakesTheFileItNames) {
    ScratchDir dir;
    std::filesystem::create_directory(dir / "pages");
    std::filesystem::create_symlink("pages/second.htm", dir / "first.htm");
    // A relative link is resolved from the folder that holds it, so this one leads to
    // pages/made.htm and not to made.htm in the scratch folder.
    std::filesystem::create_symlink("made.htm", dir / "pages/second.htm");
    std::string error;
    ASSERT_TRUE(WriteFileAtomically((dir / "first.htm").string(), "new", &error)) << error;
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "first.htm"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "pages/second.htm"));
    EXPECT_EQ(ReadBytes(dir / "pages/made.htm"), "new");
    // The second link and the new file; a temporary file left beside the real target would make
    // three.
    EXPECT_EQ(CountEntries(dir / "pages"), 2u);
    // A link into a folder that is not there is an error, and makes nothing.
    std::filesystem::create_symlink("no-such-folder/x.htm", dir / "nowhere.htm");
    EXPECT_FALSE(WriteFileAtomically((dir / "nowhere.htm").string(), "new", &error));
    EXPECT_NE(error.find("nowhere.htm"), std::string::npos) << error;
}

// A name is the system's bytes, UTF-8 or not.
TEST(AtomicFile, PassesTheNameByteForByte) {
    ScratchDir dir;
    // These bytes are not valid UTF-8, so the name is kept in a std::string; a trip through
    // QString could replace them and save under another name.
    const std::string name = (dir / "\xF1\xF2\xF0\xE0\xED\xE8\xF6\xE0.htm").string();
    AtomicFile file(name);
    std::string error;
    // The chain stops at the first step that fails, so the message printed belongs to that step.
    ASSERT_TRUE(file.Open(&error) && file.Write("x", &error) && file.Commit(&error)) << error;
    EXPECT_EQ(ReadBytes(name), "x");
    EXPECT_EQ(CountEntries(dir.path()), 1u);
}

}  // namespace
}  // namespace zorvane::platform
