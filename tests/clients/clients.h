// SPDX-License-Identifier: MIT
#pragma once

// The real programs the client tests hand Zorvane's output to: headless
// Chromium and the PHP interpreter, found on PATH and run as child processes,
// several at once, each with a time limit.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zorvane::clients {

// The exit status a test gives when a client it needs is not installed.
inline constexpr int kSkipped = 77;

// The full path of an executable named name on PATH, or an empty path.
std::filesystem::path FindOnPath(std::string_view name);

struct Outcome {
    int status = -1;  // the exit status; -1 when killed or not started
    std::string out;
    std::string err;
};

// Runs every command line, a few at a time, with its output and errors going to
// files in scratch; one that runs past limit is killed, with its whole group.
std::vector<Outcome> RunAll(const std::vector<std::vector<std::string>>& commands,
                            const std::filesystem::path& scratch,
                            std::chrono::seconds limit = std::chrono::seconds(60));

// Headless Chromium printing the DOM of page after it has loaded, with a fresh
// profile of its own in scratch and no way out to the network; local pages may
// read other local files.
std::vector<std::string> ChromiumDumpDom(const std::filesystem::path& page,
                                         const std::filesystem::path& scratch);

// php running script with no php.ini, so that the machine's settings play no part.
std::vector<std::string> PhpRun(const std::filesystem::path& script);

}  // namespace zorvane::clients
