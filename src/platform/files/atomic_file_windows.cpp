// SPDX-License-Identifier: MIT
// AtomicFile on Windows: the new bytes go to "<target>.new-<pid>-<n>" beside
// the target, flushed to disk, which then takes the target's place with
// ReplaceFileW (the old file's attributes, security and creation time
// stay) or, for a new file, MoveFileExW.  A device (NUL, CON) is written in
// place.  Windows decides who may write by access lists, not by the mode
// bits that the in-place rule of POSIX looks at, so a target in a folder the
// user may not write to is refused rather than overwritten.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <utility>

#include "platform/files/atomic_file.h"
#include "platform/files/system.h"
#include "platform/files/temp_names.h"

namespace zorvane::platform {
namespace {

namespace fs = std::filesystem;

// The errno that says the same as a Windows error, for FileError's text.
int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_DIRECTORY:
            return EINVAL;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        default:
            return EIO;
    }
}

// Whether an existing name is a device rather than a file on a disk.
bool IsDevice(const fs::path& path) {
    const HANDLE h = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool device = ::GetFileType(h) != FILE_TYPE_DISK;
    ::CloseHandle(h);
    return device;
}

// A writer killed before its rename leaves its file behind; the next writer
// of the same target removes every one whose writer is gone.
void RemoveLeftovers(const fs::path& dir, const std::string& base) {
    WIN32_FIND_DATAW found;
    const fs::path pattern = dir / PathFromUtf8(temp_names::Prefix(base) + "*");
    const HANDLE listing = ::FindFirstFileW(pattern.c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) return;
    do {
        const long pid = temp_names::WriterOf(Utf8FromPath(found.cFileName), base);
        if (pid <= 0) continue;
        const HANDLE writer =
            ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
        if (writer) {
            ::CloseHandle(writer);
            continue;
        }
        if (::GetLastError() == ERROR_INVALID_PARAMETER) {  // no such process
            ::DeleteFileW((dir / found.cFileName).c_str());
        }
    } while (::FindNextFileW(listing, &found));
    ::FindClose(listing);
}

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const std::ptrdiff_t n = WriteSome(fd, bytes.data(), bytes.size());
        if (n < 0) return errno;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

}  // namespace

void AtomicFile::Discard() {
    if (fd_ >= 0) ::_close(fd_);
    fd_ = -1;
    if (!tempName_.empty()) ::DeleteFileW(PathFromUtf8(tempName_).c_str());
    tempName_.clear();
}

bool AtomicFile::Open(std::string* error) {
    Discard();
    error_ = {};
    inPlace_ = special_ = false;
    if (path_.empty()) return Fail(error, FileError::Step::NoName, 0);

    // Whole, since ReplaceFileW needs to know the folder.
    std::error_code ec;
    const fs::path target = fs::absolute(PathFromUtf8(path_), ec);
    if (ec) return Fail(error, FileError::Step::Create, EINVAL);
    target_ = Utf8FromPath(target);
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_NOT_FOUND)
            return Fail(error, FileError::Step::Create, ErrnoOf(code));
    } else {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            return Fail(error, FileError::Step::IsDirectory, 0);
        }
        if (IsDevice(target)) {
            special_ = inPlace_ = true;
            fd_ = ::_wopen(target.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
            if (fd_ < 0) return Fail(error, FileError::Step::Create, errno);
            return true;
        }
        if (attributes & FILE_ATTRIBUTE_READONLY) return Fail(error, FileError::Step::ReadOnly, 0);
    }

    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    const std::string base = Utf8FromPath(target.filename());
    RemoveLeftovers(dir, base);
    const long pid = static_cast<long>(::GetCurrentProcessId());
    for (unsigned attempt = 0; attempt < temp_names::kMostAttempts; ++attempt) {
        const fs::path name = dir / PathFromUtf8(temp_names::Leaf(base, pid, attempt));
        fd_ = ::_wopen(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                       _S_IREAD | _S_IWRITE);
        if (fd_ >= 0) {
            tempName_ = Utf8FromPath(name);
            return true;
        }
        if (errno != EEXIST) break;
    }
    return Fail(error, FileError::Step::Create, errno);
}

bool AtomicFile::Write(std::string_view bytes, std::string* error) {
    if (fd_ < 0) return Fail(error, FileError::Step::NotOpen, 0);
    if (const int code = WriteAll(fd_, bytes)) return Fail(error, FileError::Step::Write, code);
    return true;
}

bool AtomicFile::Commit(std::string* error) {
    if (fd_ < 0) return Fail(error, FileError::Step::NotOpen, 0);
    if (special_) {
        const int closed = ::_close(fd_);
        fd_ = -1;
        if (closed != 0) return Fail(error, FileError::Step::Write, errno);
        return true;
    }
    // On disk before it takes the old file's place.
    if (::_commit(fd_) != 0) return Fail(error, FileError::Step::Write, errno);
    const int closed = ::_close(fd_);
    fd_ = -1;
    if (closed != 0) return Fail(error, FileError::Step::Write, errno);

    const fs::path from = PathFromUtf8(tempName_);
    const fs::path to = PathFromUtf8(target_);
    // Without a backup name a failed ReplaceFileW leaves the old file as it was.
    bool moved = ::ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                nullptr, nullptr);
    DWORD code = moved ? 0 : ::GetLastError();
    if (!moved && code == ERROR_FILE_NOT_FOUND) {  // a new file, or the old one is gone
        moved = ::MoveFileExW(from.c_str(), to.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        code = moved ? 0 : ::GetLastError();
    }
    if (!moved) return Fail(error, FileError::Step::Write, ErrnoOf(code));
    tempName_.clear();
    return true;
}

}  // namespace zorvane::platform
