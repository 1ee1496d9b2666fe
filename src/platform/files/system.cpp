// SPDX-License-Identifier: MIT
#include "platform/files/system.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace zorvane::platform {

// Hands names and descriptors straight to POSIX calls and reports process facts such as its file,
// processors and command line. Reads and writes are single calls: a short count or EINTR goes back
// to the caller, who must loop and read errno before another call changes it.
std::filesystem::path PathFromUtf8(std::string_view name) { return std::string(name); }

std::string Utf8FromPath(const std::filesystem::path& path) { return path.string(); }

int OpenForReading(const std::filesystem::path& path, bool nonBlocking) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (nonBlocking ? O_NONBLOCK : 0));
}

std::ptrdiff_t ReadSome(int fd, char* buffer, std::size_t size) { return ::read(fd, buffer, size); }

std::ptrdiff_t ReadAt(int fd, char* buffer, std::size_t size, std::int64_t offset) {
    return ::pread(fd, buffer, size, static_cast<off_t>(offset));
}

std::ptrdiff_t WriteSome(int fd, const char* bytes, std::size_t size) {
    return ::write(fd, bytes, size);
}

bool IsRegularFile(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

void CloseFile(int fd) { ::close(fd); }

std::filesystem::path RunningProgram() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe;
}

unsigned UsableProcessors() {
    // The kernel refuses a mask smaller than its own with EINVAL, so the set doubles from 1024 up
    // to 1048576 CPUs. Other errors end the loop and leave the answer to hardware_concurrency,
    // whose 0 for unknown becomes 1.
    for (int cpus = 1024; cpus <= (1 << 20); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (set == nullptr) break;
        const std::size_t size = CPU_ALLOC_SIZE(cpus);
        const bool got = sched_getaffinity(0, size, set) == 0;
        const int count = got ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (got) return static_cast<unsigned>(std::max(count, 1));
        if (errno != EINVAL) break;  // EINVAL: more CPUs than the set holds
    }
    return std::max(std::thread::hardware_concurrency(), 1u);
}

ConsoleProgram::ConsoleProgram(int argc, char** argv) : arguments_(argv, argv + argc) {
    // Pointers are taken only once arguments_ is complete, since growing it could move the
    // strings. The final null ends argv and is the one entry argc() subtracts.
    for (std::string& a : arguments_) pointers_.push_back(a.data());
    pointers_.push_back(nullptr);
}

ConsoleProgram::~ConsoleProgram() = default;

}  // namespace zorvane::platform
