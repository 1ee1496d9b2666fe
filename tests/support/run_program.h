// SPDX-License-Identifier: MIT
#pragma once

// Runs the real zorvane-convert binary with standard input from bytes, and
// collects its exit status and what it wrote.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/test_files.h"

namespace zorvane::cli {

// tests/windows runs these tests against zorvane-convert.exe under wine,
// which joins a folder and a name with a backslash.
#if defined(ZORVANE_CONVERT_WINDOWS)
inline constexpr char kProgramSeparator = '\\';
#else
inline constexpr char kProgramSeparator = '/';
#endif

// dir and name joined as the program under test joins them in its messages.
inline std::string ProgramPath(const std::filesystem::path& dir, std::string_view name) {
    return dir.string() + kProgramSeparator + std::string(name);
}

struct Result {
    int status = -1;
    std::string out, err;
};

inline Result RunProgram(const std::vector<std::string>& args, const std::string& input = {},
                         const std::string& program = ZORVANE_CONVERT) {
    using platform::testing::ReadBytes;
    platform::testing::ScratchDir io;
    platform::testing::WriteBytes(io / "in", input);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open((io / "in").c_str(), O_RDONLY);
        const int out = ::open((io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open((io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes(io / "out"),
            ReadBytes(io / "err")};
}

}  // namespace zorvane::cli
