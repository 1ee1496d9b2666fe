// SPDX-License-Identifier: MIT
#include "platform/files/read_limit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "support/test_files.h"

namespace zorvane::platform {
namespace {

using Status = CappedRead::Status;
using testing::ScratchDir;
using testing::WriteBytes;

// Checks which paths a capped read accepts and how it counts against the cap. A scratch folder
// gets a small file, a link, a folder, a FIFO and a link to an endless device, and a table sends
// each path with its cap through ReadCapped. Status and bytes are compared together, so a refused
// read must also hand back no bytes. The second test covers a file that opens and then cannot be
// read.
TEST(ReadCapped, WholeRegularFilesUpToTheCap) {
    ScratchDir dir;
    WriteBytes(dir / "five", "12345");
    std::filesystem::create_symlink(dir / "five", dir / "link");
    std::filesystem::create_directory(dir / "folder");
    // A missing path gives NotOpened too, so without this stop the FIFO row would pass even if no
    // FIFO had been made.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "zero");
    struct Case {
        const char* name;
        std::string path;
        std::uintmax_t cap;
        Status status;
        std::string bytes;
    };
    const Case cases[] = {
        {"at the cap", (dir / "five").string(), 5, Status::Read, "12345"},
        {"one byte over", (dir / "five").string(), 4, Status::TooLarge, ""},
        {"through a link", (dir / "link").string(), 5, Status::Read, "12345"},
        {"missing", (dir / "none").string(), 5, Status::NotOpened, ""},
        {"a folder", (dir / "folder").string(), 5, Status::NotOpened, ""},
        {"a FIFO nobody writes", (dir / "fifo").string(), 5, Status::NotOpened, ""},
        {"a device behind a link", (dir / "zero").string(), 5, Status::NotOpened, ""},
        // A size of 0 under /proc: the cap counts what comes.
        {"more than its size says", "/proc/self/maps", 10, Status::TooLarge, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CappedRead read = ReadCapped(c.path, c.cap);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.bytes, c.bytes);
    }
}

TEST(ReadCapped, ReadErrorKeepsItsReason) {
    // Opens fine, then reading at offset 0 fails with EIO.
    const CappedRead read = ReadCapped("/proc/self/mem");
    EXPECT_EQ(read.status, Status::Failed);
    // The reason is kept in the result, so it does not depend on what errno holds by now.
    EXPECT_EQ(read.error, EIO);
}

}  // namespace
}  // namespace zorvane::platform
