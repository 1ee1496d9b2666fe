// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zorvane::platform {

// The few system calls the batch converter makes by hand, over POSIX
// (system.cpp) or Windows (system_windows.cpp).  File names are UTF-8 bytes
// inside the programs; on Linux they go to the system as they are, on
// Windows as UTF-16, so a Cyrillic name works whatever the code page.

std::filesystem::path PathFromUtf8(std::string_view name);
std::string Utf8FromPath(const std::filesystem::path& path);

// Descriptors of the C library; -1 with errno on failure.
int OpenForReading(const std::filesystem::path& path, bool nonBlocking = false);
std::ptrdiff_t ReadSome(int fd, char* buffer, std::size_t size);
// At offset, leaving the position where it was.
std::ptrdiff_t ReadAt(int fd, char* buffer, std::size_t size, std::int64_t offset);
std::ptrdiff_t WriteSome(int fd, const char* bytes, std::size_t size);
bool IsRegularFile(int fd);
void CloseFile(int fd);
inline constexpr int kStandardOutputFd = 1;

// The running program's file; empty when the system does not say.
std::filesystem::path RunningProgram();

// The processors this process may run on, at least 1.
unsigned UsableProcessors();

// The standard streams of a console program, set up for its whole run: the
// command line as UTF-8, the streams as bytes (no CR added before LF), and
// on Windows the console's output code page UTF-8, given back at the end.
class ConsoleProgram {
public:
    ConsoleProgram(int argc, char** argv);
    ~ConsoleProgram();
    ConsoleProgram(const ConsoleProgram&) = delete;
    ConsoleProgram& operator=(const ConsoleProgram&) = delete;

    int argc() const { return static_cast<int>(pointers_.size()) - 1; }
    char** argv() { return pointers_.data(); }

private:
    std::vector<std::string> arguments_;
    std::vector<char*> pointers_;
    unsigned oldOutputCodePage_ = 0;
};

}  // namespace zorvane::platform
