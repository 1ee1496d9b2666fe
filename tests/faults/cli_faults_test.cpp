// SPDX-License-Identifier: MIT
// zorvane-convert killed in the middle of a write, and fed huge header templates.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "big_files.h"
#include "small_tmpfs.h"
#include "support/test_files.h"

extern char** environ;

namespace zorvane::faults {
namespace {

namespace fs = std::filesystem;

// AddressSanitizer reserves terabytes of address space for its shadow memory,
// so a program built with it cannot start under an address-space limit: the
// rows that set one run in the normal build only.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressLimitsWork = false;
#else
constexpr bool kAddressLimitsWork = true;
#endif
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

// ---------------------------------------------------------------------------
// The fault table: each row sets a scene up in a fresh directory, runs
// zorvane-convert once under an address-space limit, so that a runaway cannot
// take the machine, and checks the exit status, the message, the old -o
// target, the files left, the output and the peak memory.

constexpr double kMostPeakMiB = 32;

// The program under test; ZORVANE_CONVERT in the environment names another
// build of it, to see which rows an older one fails.
std::string Program() {
    const char* other = std::getenv("ZORVANE_CONVERT");
    return other ? other : ZORVANE_CONVERT;
}
constexpr rlim_t kAddressSpaceGuard = rlim_t{1} << 30;

const std::string kOldPage = "<html>the page converted last time</html>\r\n";

// The environment of a run: each name set to its value, or unset for none.
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

void Apply(const Environment& env) {
    for (const auto& [name, value] : env) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
}

struct Scene {
    ScratchDir dir;
    std::unique_ptr<SmallTmpfs> tmpfs;  // unmounted before dir goes
    std::vector<std::string> args;
    std::string target;           // the -o file whose old bytes must stay, or ""
    std::string stdinPath;        // standard input from this file, "" for /dev/null
    bool closedStdin = false;     // no standard input at all
    std::size_t feedLetters = 0;  // bytes of letters written into a pipe as standard input
    std::string fifoToRead;       // a FIFO that the test reads while the program runs
    bool asNobody = false;        // run as the unprivileged user
    Environment env;              // changes to the program's environment
    std::string signalTarget;     // a file that gets SIGTERM sent once it has
    off_t signalAtSize = 0;       // grown to this size
    rlim_t addressSpace = kAddressSpaceGuard;
    rlim_t fileSize = RLIM_INFINITY;

    fs::path operator/(std::string_view name) const { return dir / name; }
    std::string path(std::string_view name) const { return (dir / name).string(); }
    // The old page at name, given as the -o target.
    void OldTarget(std::string_view name) {
        target = path(name);
        WriteBytes(target, kOldPage);
        args.insert(args.end(), {"-o", target});
    }
    void Input(std::string_view name, std::string_view bytes) {
        WriteBytes(dir / name, bytes);
        args.push_back(path(name));
    }
};

struct Outcome {
    int status = -1;  // the exit status, or 128 + the signal
    std::string err;
    std::size_t outSize = 0;
    std::string outHead, outTail;  // the first and last kEnds bytes of standard output
    std::string fromFifo;
    double peakMiB = 0;
    double seconds = 0;
};

constexpr std::size_t kEnds = 256;

Outcome RunScene(const Scene& scene) {
    // A program that ends early must fail its row, not kill the feeding test.
    ::signal(SIGPIPE, SIG_IGN);
    int out[2], feed[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) != 0) return {};
    if (scene.feedLetters > 0 && ::pipe2(feed, O_CLOEXEC) != 0) return {};
    // The FIFO is held open for writing here as well, so that the reader
    // waits for the program's bytes, and sees the end only once it is done,
    // whether or not it ever opens the FIFO.
    int fifo[2] = {-1, -1};
    if (!scene.fifoToRead.empty()) {
        fifo[0] = ::open(scene.fifoToRead.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        fifo[1] = ::open(scene.fifoToRead.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        ::fcntl(fifo[0], F_SETFL, 0);
    }
    const std::string err = scene.path(".err");
    const Clock::time_point started = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const rlimit as{scene.addressSpace, scene.addressSpace};
        ::setrlimit(RLIMIT_AS, &as);
        if (scene.fileSize != RLIM_INFINITY) platform::testing::LimitFileSize(scene.fileSize);
        int in = -1;
        if (scene.feedLetters > 0) {
            in = feed[0];
        } else if (!scene.closedStdin) {
            in = ::open(scene.stdinPath.empty() ? "/dev/null" : scene.stdinPath.c_str(), O_RDONLY);
        }
        if (in >= 0) {
            ::dup2(in, 0);
        } else {
            ::close(0);
        }
        ::dup2(out[1], 1);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(errFd, 2);
        if (::chdir(scene.dir.path().c_str()) != 0) ::_exit(120);
        Apply(scene.env);
        if (scene.asNobody && (::setgid(platform::testing::kNobody) != 0 ||
                               ::setuid(platform::testing::kNobody) != 0))
            ::_exit(121);
        std::vector<char*> argv;
        std::string program = Program();
        argv.push_back(program.data());
        std::vector<std::string> copies = scene.args;
        for (std::string& arg : copies) argv.push_back(arg.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(122);
    }
    ::close(out[1]);
    if (feed[0] >= 0) ::close(feed[0]);
    Outcome outcome;
    std::thread feeder, fifoReader;
    if (scene.feedLetters > 0) {
        feeder = std::thread([&] {
            const std::string block(kMiB, '\xC6');
            for (std::size_t fed = 0; fed < scene.feedLetters; fed += block.size()) {
                if (::write(feed[1], block.data(), block.size()) < 0) break;
            }
            ::close(feed[1]);
        });
    }
    if (!scene.fifoToRead.empty()) {
        fifoReader = std::thread([&] {
            char bytes[4096];
            for (ssize_t n; (n = ::read(fifo[0], bytes, sizeof bytes)) > 0;)
                outcome.fromFifo.append(bytes, static_cast<std::size_t>(n));
            ::close(fifo[0]);
        });
    }
    // A run that hangs (on a FIFO, say) is stopped, and fails its row.
    std::atomic<bool> ended = false;
    std::thread watchdog([&] {
        for (auto waited = Clock::duration(); !ended && waited < std::chrono::seconds(120);
             waited += std::chrono::milliseconds(10))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!ended) ::kill(pid, SIGKILL);
    });
    std::thread signaller;
    if (!scene.signalTarget.empty()) {
        signaller = std::thread([&] {
            while (!ended) {
                struct stat st {};
                if (::stat(scene.signalTarget.c_str(), &st) == 0 &&
                    st.st_size >= scene.signalAtSize) {
                    ::kill(pid, SIGTERM);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        const std::string_view got(buffer, static_cast<std::size_t>(n));
        if (outcome.outHead.size() < kEnds) outcome.outHead += got.substr(0, kEnds);
        outcome.outTail =
            (outcome.outTail + std::string(got))
                .substr(std::max<std::size_t>(outcome.outTail.size() + got.size(), kEnds) - kEnds);
        outcome.outSize += got.size();
    }
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    ended = true;
    watchdog.join();
    if (signaller.joinable()) signaller.join();
    if (feeder.joinable()) feeder.join();
    if (fifoReader.joinable()) {
        ::close(fifo[1]);  // the program's end is closed too: the reader sees the end
        fifoReader.join();
    }
    outcome.outHead.resize(std::min(outcome.outHead.size(), kEnds));
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.err = ReadBytes(err);
    outcome.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    outcome.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    return outcome;
}

// The smallest address space, to a megabyte, in which the program starts.
rlim_t StartingAddressSpace() {
    static const rlim_t found = [] {
        rlim_t low = 1, high = 1024;  // MiB
        while (low < high) {
            const rlim_t mid = (low + high) / 2;
            Scene scene;
            scene.args = {"--version"};
            scene.addressSpace = mid * kMiB;
            if (RunScene(scene).status == 0) {
                high = mid;
            } else {
                low = mid + 1;
            }
        }
        return low * kMiB;
    }();
    return found;
}

struct FaultRow {
    const char* name;
    std::function<void(Scene&)> setUp;
    int status;
    std::string message;               // in standard error: "" for none at all
    std::vector<std::string> entries;  // what the directory holds after, beside .err and inputs
    std::function<void(const Scene&, const Outcome&)> check = {};  // anything else
};

// The files of the scene's directory but the ones the row did not make.
std::vector<std::string> EntriesBesideInputs(const Scene& scene) {
    std::vector<std::string> names;
    for (const std::string& name : Entries(scene.dir.path())) {
        if (name == ".err" || name.starts_with("in")) continue;
        names.push_back(name);
    }
    return names;
}

void ExpectOutput(const Outcome& o, const std::string& whole) {
    EXPECT_EQ(o.outSize, whole.size());
    EXPECT_EQ(o.outHead, whole.substr(0, kEnds));
}

// A line of n letters as the output gives it, wrapped as the options wrap it.
void ExpectLetters(const Outcome& o, std::size_t n, const std::string& head,
                   const std::string& tail) {
    EXPECT_EQ(o.outSize, head.size() + n * 6 + tail.size());
    EXPECT_TRUE(o.outHead.starts_with(head + "&#1046&#1046")) << o.outHead.substr(0, 40);
    EXPECT_TRUE(o.outTail.ends_with("&#1046&#1046" + tail)) << o.outTail;
}

bool IsKind(const fs::path& path, mode_t kind) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

const std::size_t kLongLine = 200 * kMiB;

// A folder of the scene that the unprivileged user may enter but not write
// to, holding files anyone may write; the scene itself is opened up too.
void LockFolder(Scene& s, const fs::path& folder,
                const std::vector<std::pair<std::string, std::string>>& files) {
    fs::create_directories(folder);
    for (const auto& [name, bytes] : files) {
        WriteBytes(folder / name, bytes);
        ::chmod((folder / name).c_str(), 0666);
    }
    ::chmod(folder.c_str(), 0555);
    ::chmod(s.dir.path().c_str(), 0755);
    s.asNobody = true;
}

// A folder anyone may write to, for $TMPDIR.
std::string OpenFolder(const Scene& s, std::string_view name) {
    fs::create_directory(s / name);
    ::chmod((s / name).c_str(), 0777);
    return s.path(name);
}

// zorvane-convert -o target, fed letters through a pipe under env, killed
// with SIGKILL once a temporary file of the target has a name.
void KillWhileSaving(const Scene& s, const fs::path& target, const Environment& env) {
    int feed[2];
    if (::pipe2(feed, O_CLOEXEC) != 0) return;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(feed[0], 0);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        Apply(env);
        std::string program = Program(), o = "-o", name = target.string();
        char* argv[] = {program.data(), o.data(), name.data(), nullptr};
        ::execv(program.c_str(), argv);
        ::_exit(122);
    }
    ::close(feed[0]);
    const std::string block(kMiB, '\xC6');
    const std::string prefix = target.filename().string() + ".new-";
    bool named = false;
    for (int i = 0; i < 2000 && !named; ++i) {
        if (::write(feed[1], block.data(), block.size()) < 0) break;
        for (const std::string& entry : Entries(s.dir.path())) named |= entry.starts_with(prefix);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(feed[1]);
    EXPECT_TRUE(named) << "no named temporary file appeared";
}

std::vector<FaultRow> FaultRows() {
    const std::string cp1251Name = "\xF2\xE5\xF1\xF2";  // "тест" in Windows-1251
    return {
        // 1: memory stays bounded for one endless line of letters.
        {"a 200 MB line of letters",
         [](Scene& s) { s.feedLetters = kLongLine; },
         0,
         "",
         {},
         [](const Scene&, const Outcome& o) { ExpectLetters(o, kLongLine, "", "\r\n"); }},
        {"a 200 MB line of letters, --php",
         [](Scene& s) {
             s.feedLetters = kLongLine;
             s.args = {"--php"};
         },
         0,
         "",
         {},
         [](const Scene&, const Outcome& o) {
             ExpectLetters(o, kLongLine, "<?php\r\necho \"", ";\";\r\n?>\r\n");
         }},
        {"a 200 MB line of letters, --utf8",
         [](Scene& s) {
             FileWriter file(s / "in.txt");
             file.repeat("\xD0\x96", kLongLine / 2);
             file.close();
             s.args = {"--utf8", s.path("in.txt")};
         },
         0,
         "",
         {},
         [](const Scene&, const Outcome& o) { ExpectLetters(o, kLongLine / 2, "", "\r\n"); }},
        {"a 200 MB line of digits after \"&#\", --php --in-html",
         [](Scene& s) {
             FileWriter file(s / "in.txt");
             file.write("&#").repeat("5", kLongLine);
             file.close();
             s.args = {"--php", "--in-html", s.path("in.txt")};
         },
         0,
         "",
         {},
         [](const Scene&, const Outcome& o) {
             // No place is safe to cut on its own, and the end still gets its ';'.
             const std::string tail = ";\";\r\n?>\r\n";
             EXPECT_EQ(o.outSize, 13 + 2 + kLongLine + tail.size());
             EXPECT_TRUE(o.outHead.starts_with("<?php\r\necho \"&#555")) << o.outHead;
             EXPECT_TRUE(o.outTail.ends_with("555" + tail)) << o.outTail;
         }},
        // 2: an allocation that fails is a message, and the old target stays.
        {"out of memory",
         [](Scene& s) {
             s.addressSpace = StartingAddressSpace() + 2 * kMiB;
             s.Input("in.txt", std::string(kMiB, '\xC6'));
             s.OldTarget("page.htm");
         },
         2,
         "out of memory",
         {"page.htm"}},
        // 3: templates that never end count as missing; a big one is streamed.
        {"header template on /dev/zero",
         [](Scene& s) {
             fs::create_symlink("/dev/zero", s / "beg_ptrn.htm");
             WriteBytes(s / "end_ptrn.htm", "</html>\n");
             s.args = {"--html-header", "--template-dir=" + s.dir.path().string()};
             s.OldTarget("page.htm");
         },
         1,
         "beg_ptrn.htm",
         {"beg_ptrn.htm", "end_ptrn.htm", "page.htm"}},
        {"footer template on /dev/urandom",
         [](Scene& s) {
             WriteBytes(s / "beg_ptrn.htm", "<html>\n");
             fs::create_symlink("/dev/urandom", s / "end_ptrn.htm");
             s.args = {"--html-header", "--template-dir=" + s.dir.path().string()};
             s.OldTarget("page.htm");
         },
         1,
         "end_ptrn.htm",
         {"beg_ptrn.htm", "end_ptrn.htm", "page.htm"}},
        {"header template a FIFO nobody writes",
         [](Scene& s) {
             ::mkfifo((s / "beg_ptrn.htm").c_str(), 0644);
             WriteBytes(s / "end_ptrn.htm", "</html>\n");
             s.args = {"--html-header", "--template-dir=" + s.dir.path().string()};
             s.OldTarget("page.htm");
         },
         1,
         "beg_ptrn.htm",
         {"beg_ptrn.htm", "end_ptrn.htm", "page.htm"}},
        {"a 300 MB header template",
         [](Scene& s) {
             FileWriter file(s / "beg_ptrn.htm");
             file.repeat("<p>\xC6 $5 \"q\"</p>\n", 300 * kMiB / 17);
             file.close();
             WriteBytes(s / "end_ptrn.htm", "</html>\n");
             s.args = {"--html-header", "--php", "--template-dir=" + s.dir.path().string()};
         },
         0,
         "",
         {"beg_ptrn.htm", "end_ptrn.htm"},
         [](const Scene&, const Outcome& o) {
             const std::string line = "echo \"<p>\xC6 \\$5 \\\"q\\\"</p>\";\r\n";
             const std::string footer = "echo \"</html>\";\r\n?>\r\n";
             EXPECT_EQ(o.outSize, 7 + line.size() * (300 * kMiB / 17) + footer.size());
             EXPECT_TRUE(o.outTail.ends_with(line + "echo \"</html>\";\r\n?>\r\n")) << o.outTail;
         }},
        {"missing template",
         [](Scene& s) {
             s.args = {"--html-header", "--template-dir=" + s.path("no-such-dir")};
             s.OldTarget("page.htm");
         },
         1,
         "beg_ptrn.htm",
         {"page.htm"}},
        // 4: special targets are written, never replaced.
        {"-o onto a FIFO",
         [](Scene& s) {
             ::mkfifo((s / "fifo").c_str(), 0644);
             s.fifoToRead = s.path("fifo");
             s.args = {"-o", s.path("fifo")};
             s.stdinPath = s.path("in.txt");
             WriteBytes(s / "in.txt", "\xC6\r\n");
         },
         0,
         "",
         {"fifo"},
         [](const Scene& s, const Outcome& o) {
             EXPECT_EQ(o.fromFifo, "&#1046\r\n");
             EXPECT_TRUE(IsKind(s / "fifo", S_IFIFO));
         }},
        {"-o onto a character device",
         [](Scene& s) {
             // A null device of the scene's own, so that a fault cannot replace the system's.
             if (::mknod((s / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
                 GTEST_SKIP() << "no device nodes without root";
             s.Input("in.txt", "\xC6\r\n");
             s.args.insert(s.args.end(), {"-o", s.path("null")});
         },
         0,
         "",
         {"null"},
         [](const Scene& s, const Outcome&) { EXPECT_TRUE(IsKind(s / "null", S_IFCHR)); }},
        {"-o onto a loop of links",
         [](Scene& s) {
             fs::create_symlink(s / "b.htm", s / "a.htm");
             fs::create_symlink(s / "a.htm", s / "b.htm");
             s.Input("in.txt", "\xC6\r\n");
             s.args.insert(s.args.end(), {"-o", s.path("a.htm")});
         },
         2,
         "a.htm",
         {"a.htm", "b.htm"},
         [](const Scene& s, const Outcome&) { EXPECT_TRUE(IsKind(s / "a.htm", S_IFLNK)); }},
        {"-o - is standard output",
         [](Scene& s) {
             s.Input("in.txt", "\xC6\r\n");
             s.args.insert(s.args.end(), {"-o", "-"});
         },
         0,
         "",
         {},
         [](const Scene&, const Outcome& o) { ExpectOutput(o, "&#1046\r\n"); }},
        // 5: names are bytes.
        {"Windows-1251 names for the input, -o and --template-dir",
         [cp1251Name](Scene& s) {
             fs::create_directory(s / cp1251Name);
             WriteBytes(s / cp1251Name / "beg_ptrn.htm", "<html>\n");
             WriteBytes(s / cp1251Name / "end_ptrn.htm", "</html>\n");
             s.Input("in" + cp1251Name + ".txt", "\xC6\r\n");
             s.args.insert(s.args.end(), {"--html-header", "--template-dir=" + s.path(cp1251Name),
                                          "-o", s.path(cp1251Name + ".htm")});
         },
         0,
         "",
         {cp1251Name, cp1251Name + ".htm"},
         [cp1251Name](const Scene& s, const Outcome&) {
             EXPECT_EQ(ReadBytes(s / (cp1251Name + ".htm")), "<html>\r\n&#1046\r\n</html>\r\n");
         }},
        // 6: a NUL ends the input, and the document is completed.
        {"a NUL in the input, --php",
         [](Scene& s) {
             s.Input("in.txt", std::string("\xC6"
                                           "a\0b\r\nc",
                                           7));
             s.args.push_back("--php");
         },
         0,
         "",
         {},
         [](const Scene&, const Outcome& o) {
             ExpectOutput(o, "<?php\r\necho \"&#1046a\";\r\n?>\r\n");
         }},
        // 8: a writable file in a folder the user may not write to.
        {"-o a writable file in a locked folder, as an unprivileged user",
         [](Scene& s) {
             fs::create_directory(s / "locked");
             WriteBytes(s / "locked/page.htm", kOldPage);
             ::chmod((s / "locked/page.htm").c_str(), 0666);
             ::chmod((s / "locked").c_str(), 0555);
             ::chmod(s.dir.path().c_str(), 0755);
             WriteBytes(s / "in.txt", "\xC6\r\n");
             ::chmod((s / "in.txt").c_str(), 0644);
             s.args = {"-o", s.path("locked/page.htm"), s.path("in.txt")};
             s.asNobody = true;
         },
         0,
         "",
         {"locked"},
         [](const Scene& s, const Outcome&) {
             EXPECT_EQ(ReadBytes(s / "locked/page.htm"), "&#1046\r\n");
             EXPECT_EQ(Entries(s / "locked"), std::vector<std::string>{"page.htm"});
         }},
        // 9: markup's own open references get their ';' in PHP mode.
        {"an open reference passed through by --in-html, --php",
         [](Scene& s) {
             s.Input("in.txt", "&#1046\r\n5&#x41f\r\nb");
             s.args.insert(s.args.end(), {"--php", "--in-html"});
         },
         0,
         "",
         {},
         [](const Scene&, const Outcome& o) {
             ExpectOutput(
                 o, "<?php\r\necho \"&#1046;\";\r\necho \"5&#x41f;\";\r\necho \"b\";\r\n?>\r\n");
         }},
        // 10: a byte-order mark says what the text is; it is no text.
        {"a byte-order mark, --utf8",
         [](Scene& s) {
             s.Input("in.txt", "\xEF\xBB\xBF\xD0\x96\r\n");
             s.args.push_back("--utf8");
         },
         0,
         "",
         {},
         [](const Scene&, const Outcome& o) { ExpectOutput(o, "&#1046\r\n"); }},
        // 11: a writable file in a locked folder is written in place only
        // once its new bytes are complete.
        {"-o the input itself, in a locked folder, as an unprivileged user",
         [](Scene& s) {
             LockFolder(s, s / "locked", {{"notes.txt", "\xC6\r\n"}});
             s.args = {s.path("locked/notes.txt"), "-o", s.path("locked/notes.txt")};
         },
         0,
         "",
         {"locked"},
         [](const Scene& s, const Outcome&) {
             EXPECT_EQ(ReadBytes(s / "locked/notes.txt"), "&#1046\r\n");
             EXPECT_EQ(Entries(s / "locked"), std::vector<std::string>{"notes.txt"});
         }},
        {"-o the header template itself, in a locked folder, as an unprivileged user",
         [](Scene& s) {
             LockFolder(s, s / "locked",
                        {{"beg_ptrn.htm", "<head>\n"}, {"end_ptrn.htm", "</html>\n"}});
             s.Input("in.txt", "\xC6\r\n");
             s.args.insert(s.args.end(), {"--html-header", "--template-dir=" + s.path("locked"),
                                          "-o", s.path("locked/beg_ptrn.htm")});
         },
         0,
         "",
         {"locked"},
         [](const Scene& s, const Outcome&) {
             EXPECT_EQ(ReadBytes(s / "locked/beg_ptrn.htm"), "<head>\r\n&#1046\r\n</html>\r\n");
         }},
        {"-o a file in a locked folder on a full 1 MB tmpfs, as an unprivileged user",
         [](Scene& s) {
             s.tmpfs = std::make_unique<SmallTmpfs>(s / "full", kMiB);
             if (!s.tmpfs->mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
             LockFolder(s, s / "full", {{"page.htm", kOldPage}});
             s.Input("in.txt", std::string(400 * 1024, '\xC6'));  // 2.4 MB of output
             s.target = s.path("full/page.htm");
             s.args.insert(s.args.end(), {"-o", s.target});
         },
         2,
         "No space left on device",
         {"full"},
         [](const Scene& s, const Outcome&) {
             EXPECT_EQ(Entries(s / "full"), std::vector<std::string>{"page.htm"});
         }},
        {"SIGTERM while a file in a locked folder is overwritten, as an unprivileged user",
         [](Scene& s) {
             LockFolder(s, s / "locked", {{"page.htm", kOldPage}});
             {
                 FileWriter file(s / "in.txt");
                 file.repeat(std::string(kMiB, '\xC6'), 16);
                 file.close();
             }
             s.args = {s.path("in.txt"), "-o", s.path("locked/page.htm")};
             s.env = {{"TMPDIR", OpenFolder(s, "tmp")}};
             // Sent once the file has grown half way: an overwrite under way.
             s.signalTarget = s.path("locked/page.htm");
             s.signalAtSize = static_cast<off_t>(16 * kMiB * 6 / 2);
         },
         128 + SIGTERM,
         "",
         {"locked", "tmp"},
         [](const Scene& s, const Outcome&) {
             // The signal waited for the overwrite to end: the new page, whole.
             const fs::path page = s / "locked/page.htm";
             ASSERT_EQ(fs::file_size(page), 16 * kMiB * 6 + 2);
             EXPECT_EQ(Slice(page, 0, 12), "&#1046&#1046");
             EXPECT_EQ(Slice(page, 16 * kMiB * 6 + 2 - 8, 8), "&#1046\r\n");
             EXPECT_EQ(Entries(s / "tmp"), std::vector<std::string>{});
         }},
        // 12: one naming rule for temporary files, O_TMPFILE or not.
        {"a save killed where O_TMPFILE is missing leaves nothing after the next save",
         [](Scene& s) {
             s.env = {{"LD_PRELOAD", ZORVANE_NO_TMPFILE}};
             WriteBytes(s / "page.htm", kOldPage);
             KillWhileSaving(s, s / "page.htm", s.env);
             s.Input("in.txt", "\xC6\r\n");
             s.args.insert(s.args.end(), {"-o", s.path("page.htm")});
         },
         0,
         "",
         {"page.htm"},
         [](const Scene& s, const Outcome&) {
             EXPECT_EQ(ReadBytes(s / "page.htm"), "&#1046\r\n");
         }},
        // 13: a dangling link as target makes the file it names; the link stays.
        {"-o a dangling link",
         [](Scene& s) {
             fs::create_directory(s / "pages");
             fs::create_symlink("pages/made.htm", s / "link.htm");
             s.Input("in.txt", "\xC6\r\n");
             s.args.insert(s.args.end(), {"-o", s.path("link.htm")});
         },
         0,
         "",
         {"link.htm", "pages"},
         [](const Scene& s, const Outcome&) {
             EXPECT_TRUE(IsKind(s / "link.htm", S_IFLNK));
             EXPECT_EQ(fs::read_symlink(s / "link.htm"), "pages/made.htm");
             EXPECT_EQ(ReadBytes(s / "pages/made.htm"), "&#1046\r\n");
         }},
        // 14: a relative XDG_CONFIG_HOME counts as unset.
        {"a relative XDG_CONFIG_HOME is ignored",
         [](Scene& s) {
             for (const char* folder : {"rel/zorvane", "home/.config/zorvane"})
                 fs::create_directories(s / folder);
             WriteBytes(s / "rel/zorvane/beg_ptrn.htm", "<rel>\n");
             WriteBytes(s / "rel/zorvane/end_ptrn.htm", "</rel>\n");
             WriteBytes(s / "home/.config/zorvane/beg_ptrn.htm", "<home>\n");
             WriteBytes(s / "home/.config/zorvane/end_ptrn.htm", "</home>\n");
             s.env = {{"HOME", s.path("home")},
                      {"XDG_CONFIG_HOME", "rel"},
                      {"XDG_DATA_HOME", std::nullopt},
                      {"XDG_DATA_DIRS", std::nullopt}};
             s.Input("in.txt", "\xC6\r\n");
             s.args.push_back("--html-header");
         },
         0,
         "",
         {"home", "rel"},
         [](const Scene&, const Outcome& o) {
             ExpectOutput(o, "<home>\r\n&#1046\r\n</home>\r\n");
         }},
        // What already held.
        {"nonexistent input",
         [](Scene& s) {
             s.args = {s.path("no-such.txt")};
             s.OldTarget("page.htm");
         },
         2,
         "no-such.txt",
         {"page.htm"}},
        {"a directory as input",
         [](Scene& s) {
             fs::create_directory(s / "folder");
             s.args = {s.path("folder")};
             s.OldTarget("page.htm");
         },
         2,
         "folder",
         {"folder", "page.htm"}},
        {"standard input closed",
         [](Scene& s) {
             s.closedStdin = true;
             s.OldTarget("page.htm");
         },
         2,
         "standard input",
         {"page.htm"}},
        {"-o onto a full device",
         [](Scene& s) {
             if (::mknod((s / "full").c_str(), S_IFCHR | 0666, ::makedev(1, 7)) != 0)
                 GTEST_SKIP() << "no device nodes without root";
             s.Input("in.txt", "\xC6\r\n");
             s.args.insert(s.args.end(), {"-o", s.path("full")});
         },
         2,
         "full",
         {"full"},
         [](const Scene& s, const Outcome&) { EXPECT_TRUE(IsKind(s / "full", S_IFCHR)); }},
        {"disk full",
         [](Scene& s) {
             s.fileSize = 64 * 1024;
             FileWriter file(s / "in.txt");
             file.repeat(kRussianLine, 100000);
             file.close();
             s.args = {s.path("in.txt")};
             s.OldTarget("page.htm");
         },
         2,
         "page.htm",
         {"page.htm"}},
        {"a read-only target",
         [](Scene& s) {
             s.Input("in.txt", "\xC6\r\n");
             s.OldTarget("page.htm");
             ::chmod(s.target.c_str(), 0444);
         },
         2,
         "page.htm",
         {"page.htm"}},
    };
}

class Faults : public ::testing::TestWithParam<std::size_t> {};

TEST_P(Faults, EndAsTheyShould) {
    if (!kAddressLimitsWork) GTEST_SKIP() << "no address-space limit under AddressSanitizer";
    const FaultRow row = FaultRows()[GetParam()];
    Scene scene;
    row.setUp(scene);
    if (IsSkipped()) return;
    const Outcome o = RunScene(scene);
    std::printf("%s: exit %d in %.2f s, peak RSS %.1f MiB, %zu bytes out\n", row.name, o.status,
                o.seconds, o.peakMiB, o.outSize);
    EXPECT_EQ(o.status, row.status) << o.err;
    if (row.message.empty()) {
        EXPECT_EQ(o.err, "");
    } else {
        EXPECT_NE(o.err.find(row.message), std::string::npos) << o.err;
        EXPECT_TRUE(o.err.starts_with("zorvane-convert: ")) << o.err;
    }
    if (!scene.target.empty() && row.status != 0) {
        EXPECT_EQ(ReadBytes(scene.target), kOldPage);
    }
    EXPECT_EQ(EntriesBesideInputs(scene), row.entries);
    EXPECT_LT(o.peakMiB, kMostPeakMiB);
    if (row.check) row.check(scene, o);
}

INSTANTIATE_TEST_SUITE_P(Table, Faults, ::testing::Range<std::size_t>(0, FaultRows().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string name;
                             for (const char c : std::string(FaultRows()[info.param].name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// Between the least address space the program starts in and a comfortable
// one, every run ends in a converted page or in the message and the old page;
// never in an abort.
TEST(OutOfMemory, AnyLimitGivesThePageOrTheMessage) {
    if (!kAddressLimitsWork) GTEST_SKIP() << "no address-space limit under AddressSanitizer";
    const rlim_t start = StartingAddressSpace();
    int failed = 0, converted = 0;
    for (rlim_t extra = 0; extra <= 64 * kMiB; extra += 4 * kMiB) {
        SCOPED_TRACE("address space " + std::to_string((start + extra) / kMiB) + " MiB");
        Scene scene;
        scene.Input("in.txt", std::string(4 * kMiB, '\xC6'));
        scene.OldTarget("page.htm");
        scene.addressSpace = start + extra;
        const Outcome o = RunScene(scene);
        ASSERT_TRUE(o.status == 0 || o.status == 2) << "exit " << o.status << ": " << o.err;
        if (o.status == 2) {
            ++failed;
            EXPECT_NE(o.err.find("out of memory"), std::string::npos) << o.err;
            EXPECT_EQ(ReadBytes(scene.target), kOldPage);
        } else {
            ++converted;
            EXPECT_EQ(fs::file_size(scene.target), 4 * kMiB * 6 + 2);
        }
        EXPECT_EQ(Entries(scene.dir.path()),
                  (std::vector<std::string>{".err", "in.txt", "page.htm"}));
    }
    std::printf("from %zu MiB up in steps of 4 MiB: %d out of memory, %d converted\n",
                static_cast<std::size_t>(start / kMiB), failed, converted);
    EXPECT_GT(failed, 0);
    EXPECT_GT(converted, 0);
}

// The new file is on disk before its name replaces the old one's, and the
// folder after it: strace shows the calls in that order.
TEST(SavedFile, IsSyncedBeforeItsRename) {
    if (std::system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
    ScratchDir dir;
    WriteBytes(dir / "in.txt", "\xC6\r\n");
    WriteBytes(dir / "out.htm", kOldPage);
    const std::string trace = (dir / "trace").string();
    // LeakSanitizer cannot run under ptrace; the sanitized build's leaks are
    // checked by every other run.
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 strace -f -y -o " + trace +
                                " -e trace=fsync,fdatasync,rename,renameat,renameat2 " + Program() +
                                " -o " + (dir / "out.htm").string() + " " +
                                (dir / "in.txt").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(trace);
    std::vector<std::string> calls;
    for (std::string line; std::getline(in, line);) {
        // "1234  fsync(3</tmp/zorvane-x/out.htm.new-1234-0>) = 0"
        const std::size_t call = line.find_first_not_of("0123456789 ");
        if (call != std::string::npos && line.find(" = 0") != std::string::npos)
            calls.push_back(line.substr(call));
    }
    const std::string folder = dir.path().string();
    const auto renamed = std::find_if(calls.begin(), calls.end(), [&](const std::string& c) {
        return c.starts_with("rename") && c.find(folder + "/out.htm\"") != std::string::npos;
    });
    ASSERT_NE(renamed, calls.end()) << ReadBytes(trace);
    const auto synced = std::find_if(calls.begin(), renamed, [&](const std::string& c) {
        return (c.starts_with("fsync(") || c.starts_with("fdatasync(")) &&
               c.find("<" + folder + "/") != std::string::npos;
    });
    EXPECT_NE(synced, renamed) << "no sync of the new file before the rename:\n"
                               << ReadBytes(trace);
    const auto folderSynced = std::find_if(renamed, calls.end(), [&](const std::string& c) {
        return c.starts_with("fsync(") && c.find("<" + folder + ">") != std::string::npos;
    });
    EXPECT_NE(folderSynced, calls.end()) << "no sync of the folder after the rename:\n"
                                         << ReadBytes(trace);
    EXPECT_EQ(ReadBytes(dir / "out.htm"), "&#1046\r\n");
}

// A server installs the batch converter without the desktop: it loads no
// Qt, ICU or glib.
TEST(Converter, LinksNoDesktopLibrary) {
    ScratchDir dir;
    const std::string listing = (dir / "ldd").string();
    ASSERT_EQ(std::system(("ldd " + Program() + " > " + listing).c_str()), 0);
    const std::string libraries = ReadBytes(listing);
    ASSERT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
    for (const char* name : {"libQt", "libicu", "libglib", "libpcre2", "libuchardet"}) {
        EXPECT_EQ(libraries.find(name), std::string::npos) << name << " in\n" << libraries;
    }
}

}  // namespace
}  // namespace zorvane::faults
