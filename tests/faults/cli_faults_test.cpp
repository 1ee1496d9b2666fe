// zorvane-convert killed in the middle of a write, and fed huge header templates.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "big_files.h"
#include "platform/core/test_files.h"

extern char** environ;

namespace zorvane::faults {
namespace {

namespace fs = std::filesystem;
using platform::testing::ReadBytes;
using platform::testing::ScratchDir;
using platform::testing::WriteBytes;
using Clock = std::chrono::steady_clock;

// zorvane-convert with standard input from stdinFd, standard output thrown
// away and standard error into errPath.
pid_t Spawn(const std::vector<std::string>& args, int stdinFd, const fs::path& errPath) {
    std::vector<char*> argv;
    std::string program = ZORVANE_CONVERT;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

struct Exit {
    int status = 0;  // as waitpid gives it
    double seconds = 0;
    double peakMiB = 0;
};

Exit Wait(pid_t pid, Clock::time_point started) {
    Exit exit;
    rusage usage{};
    ::wait4(pid, &exit.status, 0, &usage);
    exit.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    exit.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return exit;
}

// The files in dir that the process holds open, named as /proc shows them
// (an unnamed temporary file shows as "dir/#inode (deleted)"), with their sizes.
std::vector<std::pair<std::string, off_t>> OpenFilesIn(pid_t pid, const fs::path& dir) {
    std::vector<std::pair<std::string, off_t>> files;
    std::error_code ec;
    const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& fd : fs::directory_iterator(fds, ec)) {
        const fs::path target = fs::read_symlink(fd.path(), ec);
        if (ec || target.parent_path() != dir) continue;
        struct stat st {};
        if (::stat(fd.path().c_str(), &st) == 0) files.emplace_back(target.string(), st.st_size);
    }
    return files;
}

off_t LargestOpenFileIn(pid_t pid, const fs::path& dir, std::string* name) {
    off_t largest = 0;
    for (const auto& [path, size] : OpenFilesIn(pid, dir)) {
        if (size >= largest) {
            largest = size;
            *name = path;
        }
    }
    return largest;
}

std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Slice(const fs::path& path, std::size_t offset, std::size_t length) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::string bytes(length, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(length));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// SIGKILL cannot be caught, so nothing of the program's own clean-up runs: the
// old page must survive by the way the new one is written, and no half-written
// file may stay beside it.
TEST(KilledConvert, LeavesTheOldTargetAndNoStrayFile) {
    ::signal(SIGPIPE, SIG_IGN);
    const std::string old = "<html>the page converted last time</html>\r\n";
    std::string block;
    while (block.size() < kMiB) block += kRussianLine;

    for (const bool fromPipe : {true, false}) {
        SCOPED_TRACE(fromPipe ? "input through a pipe" : "input from a 200 MB file");
        ScratchDir io;
        ScratchDir out;
        WriteBytes(out / "page.htm", old);
        std::vector<std::string> args = {"-o", (out / "page.htm").string()};
        int input[2] = {-1, -1};
        if (fromPipe) {
            ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
        } else {
            FileWriter file(io / "in.txt");
            file.repeat(block, 200);
            file.close();
            args.push_back((io / "in.txt").string());
            input[0] = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        }
        const Clock::time_point started = Clock::now();
        const pid_t pid = Spawn(args, input[0], io / "err");
        ASSERT_GT(pid, 0);
        ::close(input[0]);

        // Kill it once the new file has grown well past any buffer.
        const off_t grown = fromPipe ? 8 * kMiB : 64 * kMiB;
        std::string tempName;
        off_t tempSize = 0;
        std::size_t fed = 0;
        while (tempSize < grown && Clock::now() - started < std::chrono::seconds(30)) {
            if (fromPipe && fed < 200 * kMiB) {
                if (::write(input[1], block.data(), block.size()) != ssize_t(block.size())) break;
                fed += block.size();
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            tempSize = LargestOpenFileIn(pid, out.path(), &tempName);
        }
        ::kill(pid, SIGKILL);
        const Exit exit = Wait(pid, started);
        if (fromPipe) ::close(input[1]);

        std::printf(
            "killed after %.2f s (%zu MiB through the pipe), writing %s at %lld MiB; left: ",
            exit.seconds, fed / kMiB, tempName.c_str(),
            static_cast<long long>(tempSize / off_t(kMiB)));
        for (const std::string& name : Entries(out.path())) std::printf("%s ", name.c_str());
        std::printf("\n");
        EXPECT_GE(tempSize, grown) << "the new file never grew; stderr: " << ReadBytes(io / "err");
        ASSERT_TRUE(WIFSIGNALED(exit.status)) << "it finished before the kill";
        EXPECT_EQ(WTERMSIG(exit.status), SIGKILL);
        EXPECT_EQ(ReadBytes(out / "page.htm"), old);
        EXPECT_EQ(Entries(out.path()), std::vector<std::string>{"page.htm"});
    }
}

// Template lines may be of any length and number; the output is checked by its
// size and its ends, and its time and peak memory are reported.
TEST(HugeHeaderTemplate, ConvertsInHtmlAndPhpMode) {
    for (const HeaderTemplate& header : BigHeaderTemplates()) {
        ScratchDir dir;
        {
            FileWriter file(dir / "beg_ptrn.htm");
            header.file.writeTo(file);
            file.close();
        }
        WriteBytes(dir / "end_ptrn.htm", kFooter);
        WriteBytes(dir / "in.txt", "ok\n");
        for (const bool php : {false, true}) {
            SCOPED_TRACE(std::string(header.name) + (php ? ", PHP" : ", HTML"));
            const Repeated& expected = php ? header.php : header.html;
            std::vector<std::string> args = {"--html-header",
                                             "--template-dir=" + dir.path().string(), "-o",
                                             (dir / "out.htm").string(), (dir / "in.txt").string()};
            if (php) args.insert(args.begin(), "--php");
            const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            const Clock::time_point started = Clock::now();
            const pid_t pid = Spawn(args, null, dir / "err");
            ::close(null);
            ASSERT_GT(pid, 0);
            const Exit exit = Wait(pid, started);
            std::printf("--html-header%s, %s: %.2f s, peak RSS %.0f MiB\n", php ? " --php" : "",
                        header.name, exit.seconds, exit.peakMiB);

            ASSERT_TRUE(WIFEXITED(exit.status) && WEXITSTATUS(exit.status) == 0)
                << ReadBytes(dir / "err");
            ASSERT_EQ(fs::file_size(dir / "out.htm"), expected.size());
            EXPECT_EQ(Slice(dir / "out.htm", 0, expected.front().size()), expected.front());
            EXPECT_EQ(Slice(dir / "out.htm", expected.size() - expected.back().size(),
                            expected.back().size()),
                      expected.back());
        }
    }
}

}  // namespace
}  // namespace zorvane::faults
