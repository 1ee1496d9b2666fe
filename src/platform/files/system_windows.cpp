// SPDX-License-Identifier: MIT
// The Windows side of system.h: UTF-16 names, the C library's descriptors in
// binary mode, the console's code page.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <thread>

#include "platform/files/system.h"

namespace zorvane::platform {

std::filesystem::path PathFromUtf8(std::string_view name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

int OpenForReading(const std::filesystem::path& path, bool) {
    // A pipe by name does not block an open here, so nonBlocking has nothing to do.
    const int fd = ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0 && errno == EACCES) {
        // What Windows says of a folder; the user is better told what it is.
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec)) errno = EISDIR;
    }
    return fd;
}

// The C library reads and writes at most INT_MAX bytes a call.
static unsigned Clamped(std::size_t size) {
    return static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
}

std::ptrdiff_t ReadSome(int fd, char* buffer, std::size_t size) {
    return ::_read(fd, buffer, Clamped(size));
}

std::ptrdiff_t ReadAt(int fd, char* buffer, std::size_t size, std::int64_t offset) {
    const __int64 was = ::_lseeki64(fd, 0, SEEK_CUR);
    if (was < 0 || ::_lseeki64(fd, offset, SEEK_SET) < 0) return -1;
    const int n = ::_read(fd, buffer, Clamped(size));
    const int error = errno;
    ::_lseeki64(fd, was, SEEK_SET);
    errno = error;
    return n;
}

std::ptrdiff_t WriteSome(int fd, const char* bytes, std::size_t size) {
    // By the system's own call: the C library reports a pipe whose reader has
    // gone as an invalid argument, and sometimes with no reason at all.
    const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    DWORD written = 0;
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    if (::WriteFile(handle, bytes, Clamped(size), &written, nullptr)) return written;
    switch (::GetLastError()) {
        case ERROR_NO_DATA:
        case ERROR_BROKEN_PIPE:
        case ERROR_PIPE_NOT_CONNECTED:
            errno = EPIPE;
            break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            errno = ENOSPC;
            break;
        case ERROR_ACCESS_DENIED:
            errno = EACCES;
            break;
        default:
            errno = EIO;
    }
    return -1;
}

bool IsRegularFile(int fd) {
    struct _stat64 st {};
    return ::_fstat64(fd, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
}

void CloseFile(int fd) { ::_close(fd); }

std::filesystem::path RunningProgram() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (n == 0) return {};
        if (n < name.size()) return std::filesystem::path(name.substr(0, n));
        name.resize(name.size() * 2);
    }
}

unsigned UsableProcessors() {
    DWORD_PTR process = 0, system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process)));
    return std::max(std::thread::hardware_concurrency(), 1u);
}

namespace {

std::string Utf8(const wchar_t* text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string utf8(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
    utf8.pop_back();  // the terminating zero
    return utf8;
}

}  // namespace

ConsoleProgram::ConsoleProgram(int argc, char** argv) {
    // argv holds the command line in the ANSI code page, which has no room
    // for most names; the system's UTF-16 line has every one.
    int count = 0;
    if (wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i) arguments_.push_back(Utf8(wide[i]));
        ::LocalFree(wide);
    } else {
        arguments_.assign(argv, argv + argc);
    }
    for (std::string& a : arguments_) pointers_.push_back(a.data());
    pointers_.push_back(nullptr);

    // The output is bytes: a CR before each LF would change it.  The
    // messages, UTF-8, read right in a console set to show UTF-8.
    for (const int fd : {0, 1, 2}) ::_setmode(fd, _O_BINARY);
    oldOutputCodePage_ = ::GetConsoleOutputCP();
    if (oldOutputCodePage_ != 0 && oldOutputCodePage_ != CP_UTF8) ::SetConsoleOutputCP(CP_UTF8);
}

ConsoleProgram::~ConsoleProgram() {
    // The console is the caller's too: its code page goes back as it was,
    // once every message is out.
    std::cout.flush();
    std::fflush(stdout);
    if (oldOutputCodePage_ != 0 && oldOutputCodePage_ != CP_UTF8)
        ::SetConsoleOutputCP(oldOutputCodePage_);
}

}  // namespace zorvane::platform
