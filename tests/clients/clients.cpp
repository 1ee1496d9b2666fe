// SPDX-License-Identifier: MIT
#include "clients.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

// Builds command lines for external programs and runs them a few at a time under a time limit.
// ChromiumDumpDom and PhpRun only return argument lists; RunAll starts such lists through Start,
// polls the processes and collects their results. Output goes through files in the scratch
// directory, not pipes, so a child that prints a lot cannot block waiting for this process to
// read. Static counters keep file and profile names distinct between calls in one process. The
// environment declared here is passed on to the children.
extern char** environ;

namespace zorvane::clients {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Processes end in any order; index leads from a process back to its command and its slot in the
// outcomes.
struct Running {
    std::size_t index;
    pid_t pid;
    std::chrono::steady_clock::time_point deadline;
};

// Starts argv in a process group of its own, so that a browser that hangs can
// be ended together with the helper processes it started.
pid_t Start(const std::vector<std::string>& argv, const fs::path& out, const fs::path& err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is empty, so a program that reads it sees the end at once and does not wait.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child the leader of a new group whose id is its pid; the kill of a
    // negative pid in RunAll depends on this.
    posix_spawnattr_setpgroup(&attr, 0);

    std::vector<char*> args;
    // The pointers refer into argv's own strings, which outlive the spawn call.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so argv[0] must already be a full path. It returns an
    // error number and may leave pid unspecified on failure, hence the reset to -1 that callers
    // test for.
    if (posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ) != 0) pid = -1;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Whether a child can be given a network namespace of its own, with nothing in
// it but a loopback that is down.  Chromium probes a public address at start
// (a UDP connect that sends nothing); there it cannot reach anything at all.
bool CanIsolateNetwork() {
    // The probe starts a process, so its answer is worked out on the first call and kept for the
    // rest of the run.
    static const bool can = [] {
        const fs::path unshare = FindOnPath("unshare");
        if (unshare.empty() || ::geteuid() != 0) return false;
        const pid_t pid = Start({unshare.string(), "-n", "true"}, "/dev/null", "/dev/null");
        int status = 0;
        return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    }();
    return can;
}

}  // namespace

// Returns the first executable file of that name in PATH order, or an empty path if there is none
// or PATH is unset. Empty PATH entries, which a shell takes as the current directory, are skipped.
fs::path FindOnPath(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (true) {
        const auto colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        if (!dir.empty()) {
            const fs::path candidate = fs::path(dir) / name;
            // Directories usually pass the X_OK test as well, so they are ruled out separately.
            if (::access(candidate.c_str(), X_OK) == 0 && !fs::is_directory(candidate)) {
                return candidate;
            }
        }
        // This must come before the prefix is removed: npos + 1 wraps to 0, nothing would be cut
        // off, and the loop would never end.
        if (colon == std::string_view::npos) return {};
        rest.remove_prefix(colon + 1);
    }
}

// Outcome i belongs to command i, whatever order the processes finish in. The processor count may
// be reported as 0 when unknown; the clamp turns that into 2.
std::vector<Outcome> RunAll(const std::vector<std::vector<std::string>>& commands,
                            const fs::path& scratch, std::chrono::seconds limit) {
    // Browsers are heavy: a few at a time keeps a two-core machine responsive.
    const std::size_t parallel = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 8);
    static std::atomic<int> batch{0};
    const std::string prefix = "run" + std::to_string(batch++) + "-";
    auto outFile = [&](std::size_t i) { return scratch / (prefix + std::to_string(i) + ".out"); };
    auto errFile = [&](std::size_t i) { return scratch / (prefix + std::to_string(i) + ".err"); };

    std::vector<Outcome> outcomes(commands.size());
    // Kept apart from err until the files are read, because the last loop takes a non-empty err to
    // mean that the command never started.
    std::vector<bool> timedOut(commands.size(), false);
    std::vector<Running> running;
    std::size_t next = 0;
    while (next < commands.size() || !running.empty()) {
        while (next < commands.size() && running.size() < parallel) {
            const pid_t pid = Start(commands[next], outFile(next), errFile(next));
            if (pid > 0) {
                running.push_back({next, pid, std::chrono::steady_clock::now() + limit});
            } else {
                outcomes[next].err = "could not start " + commands[next][0];
            }
            // Moves on after a failed start too; otherwise the same command would be tried
            // forever.
            ++next;
        }
        for (auto it = running.begin(); it != running.end();) {
            int status = 0;
            const pid_t done = ::waitpid(it->pid, &status, WNOHANG);
            if (done == it->pid) {
                // A process ended by a signal has no exit code; -1 cannot be mistaken for one, as
                // those run from 0 to 255.
                outcomes[it->index].status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                it = running.erase(it);
                continue;
            }
            // Reached only when waitpid has not reported an end, so a process that finished late
            // but before this poll still counts as finished.
            if (std::chrono::steady_clock::now() > it->deadline) {
                ::kill(-it->pid, SIGKILL);
                ::waitpid(it->pid, &status, 0);
                timedOut[it->index] = true;
                it = running.erase(it);
                continue;
            }
            ++it;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (!outcomes[i].err.empty()) continue;  // never started
        outcomes[i].out = ReadAll(outFile(i));
        outcomes[i].err = ReadAll(errFile(i));
        // What the process wrote before it was killed is kept, and the note is added after it.
        if (timedOut[i]) outcomes[i].err += "\n(killed after the time limit)";
    }
    return outcomes;
}

std::vector<std::string> ChromiumDumpDom(const fs::path& page, const fs::path& scratch) {
    static std::atomic<int> profiles{0};
    // RunAll has several browsers open at once, and a second Chromium on the same profile would
    // hand its page to the first and exit, so each command gets its own.
    const fs::path profile = scratch / ("profile-" + std::to_string(profiles++));
    std::vector<std::string> argv;
    // unshare replaces itself with the program after the "--", so the pid that RunAll watches
    // becomes the browser's.
    if (CanIsolateNetwork()) argv = {FindOnPath("unshare").string(), "-n", "--"};
    argv.insert(argv.end(), {
                                FindOnPath("chromium").string(),
                                "--headless",
                                "--disable-gpu",
                                "--no-first-run",
                                "--disable-background-networking",
                                "--disable-component-update",
                                "--disable-sync",
                                "--user-data-dir=" + profile.string(),
                                // The pages are local files; anything that would still reach out
                                // fails at once on this machine.
                                "--host-resolver-rules=MAP * ~NOTFOUND",
                                "--proxy-server=127.0.0.1:9",
                                // A page of frames reads what its frames, local files too, show.
                                "--allow-file-access-from-files",
                            });
    // Chromium refuses to run as root with its sandbox.
    if (::geteuid() == 0) argv.emplace_back("--no-sandbox");
    argv.emplace_back("--dump-dom");
    argv.push_back("file://" + fs::absolute(page).string());
    return argv;
}

// The -n switch ignores php.ini, so the machine's settings cannot change the result. Errors of
// every level go to standard error, which keeps them out of the script's output.
std::vector<std::string> PhpRun(const fs::path& script) {
    return {FindOnPath("php").string(), "-n", "-d",           "display_errors=stderr", "-d",
            "error_reporting=-1",       "-f", script.string()};
}

}  // namespace zorvane::clients
