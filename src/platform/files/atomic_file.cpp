// SPDX-License-Identifier: MIT
#include "platform/files/atomic_file.h"

#include <cstring>
#include <utility>

// FileError is the same everywhere; the Windows calls are in atomic_file_windows.cpp.
#if !defined(_WIN32)
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/files/temp_names.h"
#endif

namespace zorvane::platform {
#if !defined(_WIN32)
namespace {

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The rename is only durable once the directory entry is on disk too.
void SyncDirectory(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string TempName(const std::string& dir, const std::string& base, unsigned attempt) {
    return dir + "/" + temp_names::Leaf(base, ::getpid(), attempt);
}

constexpr unsigned kMostNameAttempts = temp_names::kMostAttempts;

// A writer killed while its temporary file had a name leaves it behind; the
// next writer of the same target removes every one whose writer is gone.
void RemoveLeftovers(const std::string& dir, const std::string& base) {
    DIR* const listing = ::opendir(dir.c_str());
    if (!listing) return;
    while (const dirent* entry = ::readdir(listing)) {
        const long pid = temp_names::WriterOf(entry->d_name, base);
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            ::unlinkat(::dirfd(listing), entry->d_name, 0);
    }
    ::closedir(listing);
}

// A temporary file in dir for the target base: unnamed where the file system
// can make one (it then gets its name only at commit), else named at once.
int MakeTemp(const std::string& dir, const std::string& base, int flags, mode_t mode,
             std::string* name, int* code) {
    int fd = ::open(dir.c_str(), O_TMPFILE | flags | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    // EISDIR: a kernel that reads O_TMPFILE as O_DIRECTORY.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        *code = errno;
        return -1;
    }
    for (unsigned attempt = 0; attempt < kMostNameAttempts; ++attempt) {
        std::string candidate = TempName(dir, base, attempt);
        fd = ::open(candidate.c_str(), O_CREAT | O_EXCL | flags | O_CLOEXEC, mode);
        if (fd >= 0) {
            *name = std::move(candidate);
            return fd;
        }
        if (errno != EEXIST) break;
    }
    *code = errno;
    return -1;
}

// Names the unnamed file at fd by the rule, for the rename.
std::string LinkBeside(int fd, const std::string& target, int* code) {
    const std::string from = "/proc/self/fd/" + std::to_string(fd);
    for (unsigned attempt = 0; attempt < kMostNameAttempts; ++attempt) {
        std::string name = TempName(DirectoryOf(target), BaseName(target), attempt);
        if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return name;
        if (errno != EEXIST) break;
    }
    *code = errno;
    return {};
}

// The file a dangling link leads to (or path itself when it is no link),
// which a save creates as a shell redirect does; empty, with code, for a loop.
std::string EndOfLinks(const std::string& path, int* code) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        char next[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), next, sizeof next - 1);
        if (n < 0) {
            *code = errno;
            return {};
        }
        const std::string link(next, static_cast<std::size_t>(n));
        current = link.starts_with('/') ? link : DirectoryOf(current) + "/" + link;
    }
    *code = ELOOP;
    return {};
}

// Where an in-place write keeps the bytes that do not fit in memory.
std::string HoldingFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && tmp[0] == '/' ? tmp : "/tmp";
}

// SIGTERM, SIGINT and SIGHUP wait while the old bytes are overwritten: this
// thread blocks them, and one that another thread would take is noted by a
// handler of ours; both are delivered once the hold ends.
class SignalHold {
public:
    SignalHold() {
        sigset_t set;
        ::sigemptyset(&set);
        for (const int signal : kHeld) ::sigaddset(&set, signal);
        ::pthread_sigmask(SIG_BLOCK, &set, &oldMask_);
        for (std::size_t i = 0; i < std::size(kHeld); ++i) {
            caught_[i] = 0;
            struct sigaction note {};
            note.sa_handler = &Note;
            ::sigfillset(&note.sa_mask);
            note.sa_flags = SA_RESTART;
            installed_[i] = ::sigaction(kHeld[i], nullptr, &old_[i]) == 0 &&
                            old_[i].sa_handler != SIG_IGN &&
                            ::sigaction(kHeld[i], &note, nullptr) == 0;
        }
    }
    ~SignalHold() {
        for (std::size_t i = 0; i < std::size(kHeld); ++i) {
            if (installed_[i]) ::sigaction(kHeld[i], &old_[i], nullptr);
        }
        ::pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
        for (std::size_t i = 0; i < std::size(kHeld); ++i) {
            if (installed_[i] && caught_[i]) ::raise(kHeld[i]);
        }
    }
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;

private:
    static constexpr int kHeld[] = {SIGTERM, SIGINT, SIGHUP};
    static inline volatile sig_atomic_t caught_[std::size(kHeld)] = {};

    static void Note(int signal) {
        for (std::size_t i = 0; i < std::size(kHeld); ++i) {
            if (kHeld[i] == signal) caught_[i] = 1;
        }
    }

    sigset_t oldMask_{};
    struct sigaction old_[std::size(kHeld)]{};
    bool installed_[std::size(kHeld)] = {};
};

// Writes all of bytes at offset at, or at the file's position when at is
// negative; 0, or the errno of the failure.
int WriteAll(int fd, std::string_view bytes, off_t at) {
    while (!bytes.empty()) {
        const ssize_t n = at < 0 ? ::write(fd, bytes.data(), bytes.size())
                                 : ::pwrite(fd, bytes.data(), bytes.size(), at);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        if (at >= 0) at += n;
    }
    return 0;
}

}  // namespace
#endif

std::string FileError::English() const {
    const std::string reason = code != 0 ? std::strerror(code) : "";
    switch (step) {
        case Step::None:
            return {};
        case Step::NoName:
            return "Cannot create a file without a name";
        case Step::IsDirectory:
            return "Cannot create " + path + ": a directory";
        case Step::ReadOnly:
            return "Cannot write " + path + ": the file is read-only";
        case Step::Create:
            return "Cannot create " + path + ": " + reason;
        case Step::Write:
            return "Cannot write " + path + ": " + reason;
        case Step::Hold:
            return "Cannot write " + path + ": no room for the new bytes until they replace the " +
                   "old ones: " + reason;
        case Step::NotOpen:
            return "Cannot write " + path + ": the file is not open";
    }
    return {};
}

AtomicFile::AtomicFile(std::string nativePath) : path_(std::move(nativePath)) {}

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Fail(std::string* error, FileError::Step step, int code) {
    error_ = {step, code, path_};
    if (error) *error = error_.English();
    Discard();
    return false;
}

#if !defined(_WIN32)
void AtomicFile::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!tempName_.empty()) ::unlink(tempName_.c_str());
    tempName_.clear();
    if (spillFd_ >= 0) ::close(spillFd_);
    spillFd_ = -1;
    spilled_ = 0;
    std::string().swap(held_);
}

bool AtomicFile::Open(std::string* error) {
    Discard();
    error_ = {};
    inPlace_ = special_ = false;
    if (path_.empty()) return Fail(error, FileError::Step::NoName, 0);

    struct stat st {};
    bool exists = true;
    target_ = path_;
    if (::stat(path_.c_str(), &st) != 0) {  // follows links
        if (errno != ENOENT) return Fail(error, FileError::Step::Create, errno);
        exists = false;
        // A dangling link: the file it names is made, and the link stays.
        int code = 0;
        target_ = EndOfLinks(path_, &code);
        if (target_.empty()) return Fail(error, FileError::Step::Create, code);
    }
    if (exists) {
        if (S_ISDIR(st.st_mode)) return Fail(error, FileError::Step::IsDirectory, 0);
        if (!S_ISREG(st.st_mode)) {
            // A device or a FIFO is written, never replaced.
            special_ = inPlace_ = true;
            fd_ = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (fd_ < 0) return Fail(error, FileError::Step::Create, errno);
            return true;
        }
        // Root may write anything, so the read-only mark is the owner's write bit.
        if ((st.st_mode & S_IWUSR) == 0) return Fail(error, FileError::Step::ReadOnly, 0);
        char resolved[PATH_MAX];
        if (::realpath(path_.c_str(), resolved)) target_ = resolved;
    }

    const std::string dir = DirectoryOf(target_);
    const std::string base = BaseName(target_);
    RemoveLeftovers(dir, base);
    int code = 0;
    fd_ = MakeTemp(dir, base, O_WRONLY, 0666, &tempName_, &code);
    if (fd_ < 0) {
        // A writable file in a directory the user may not write to.  It is
        // opened now, so that a refusal changes nothing, and written at commit.
        if (exists && (code == EACCES || code == EPERM) && ::access(target_.c_str(), W_OK) == 0) {
            inPlace_ = true;
            fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd_ < 0) return Fail(error, FileError::Step::Create, errno);
            RemoveLeftovers(HoldingFolder(), base);
            return true;
        }
        return Fail(error, FileError::Step::Create, code);
    }
    if (exists) {
        // The new file takes the old one's mode, and as root its owner too;
        // chown clears set-id bits, so the mode goes last.
        if (::geteuid() == 0 && (st.st_uid != 0 || st.st_gid != 0)) {
            if (::fchown(fd_, st.st_uid, st.st_gid) != 0) {
                return Fail(error, FileError::Step::Create, errno);
            }
        }
        ::fchmod(fd_, st.st_mode & 07777);
    }
    return true;
}

bool AtomicFile::Hold(std::string_view bytes, std::string* error) {
    if (spillFd_ < 0 && held_.size() + bytes.size() <= kMostHeldInMemory) {
        // Reserved whole, so it never doubles past the limit; untouched pages cost nothing.
        if (held_.capacity() < kMostHeldInMemory) held_.reserve(kMostHeldInMemory);
        held_ += bytes;
        return true;
    }
    if (spillFd_ < 0) {
        std::string name;
        int code = 0;
        spillFd_ = MakeTemp(HoldingFolder(), BaseName(target_), O_RDWR, 0600, &name, &code);
        if (spillFd_ < 0) return Fail(error, FileError::Step::Hold, code);
        if (!name.empty()) ::unlink(name.c_str());
    }
    if (const int code = WriteAll(spillFd_, bytes, -1)) {
        return Fail(error, FileError::Step::Hold, code);
    }
    spilled_ += static_cast<off_t>(bytes.size());
    return true;
}

bool AtomicFile::Write(std::string_view bytes, std::string* error) {
    if (fd_ < 0) return Fail(error, FileError::Step::NotOpen, 0);
    if (inPlace_ && !special_) return Hold(bytes, error);
    if (const int code = WriteAll(fd_, bytes, -1)) return Fail(error, FileError::Step::Write, code);
    return true;
}

bool AtomicFile::OverwriteInPlace(std::string* error) {
    const off_t inMemory = static_cast<off_t>(held_.size());
    const off_t newSize = inMemory + spilled_;
    // The held bytes from offset from on, written at their places: the step
    // and the errno of a failure, or Step::None.
    const auto put = [&](off_t from) -> std::pair<FileError::Step, int> {
        if (from < inMemory) {
            const std::string_view bytes =
                std::string_view(held_).substr(static_cast<std::size_t>(from));
            if (const int code = WriteAll(fd_, bytes, from)) return {FileError::Step::Write, code};
        }
        std::string block(std::size_t{1} << 16, '\0');
        for (off_t at = std::max(from, inMemory); at < newSize;) {
            const ssize_t n = ::pread(spillFd_, block.data(), block.size(), at - inMemory);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return {FileError::Step::Hold, n < 0 ? errno : EIO};
            const std::string_view bytes(block.data(), static_cast<std::size_t>(n));
            if (const int code = WriteAll(fd_, bytes, at)) return {FileError::Step::Write, code};
            at += n;
        }
        return {FileError::Step::None, 0};
    };

    struct stat st {};
    if (::fstat(fd_, &st) != 0) return Fail(error, FileError::Step::Write, errno);
    const off_t oldSize = st.st_size;
    // Held from before the growing: a signal between it and the overwrite
    // would leave the old bytes followed by a stretch of zeros.
    SignalHold signals;
    if (newSize > oldSize) {
        // Grown first: a full disk or a quota fails here, with every old byte intact.
        std::pair<FileError::Step, int> grown = {
            FileError::Step::Write, ::posix_fallocate(fd_, oldSize, newSize - oldSize)};
        if (grown.second == EOPNOTSUPP || grown.second == EINVAL || grown.second == ENOSYS) {
            // No room can be reserved here: the bytes past the old end go first.
            grown = put(oldSize);
        }
        if (grown.second != 0) {
            // Best effort: the growing's own failure is what is reported.
            [[maybe_unused]] const int shrunk = ::ftruncate(fd_, oldSize);
            return Fail(error, grown.first, grown.second);
        }
    }
    // From here to the sync the file is a mix of old and new bytes.
    if (const auto [step, code] = put(0); code != 0) return Fail(error, step, code);
    if (newSize < oldSize && ::ftruncate(fd_, newSize) != 0)
        return Fail(error, FileError::Step::Write, errno);
    if (::fsync(fd_) != 0) return Fail(error, FileError::Step::Write, errno);
    return true;
}

bool AtomicFile::Commit(std::string* error) {
    if (fd_ < 0) return Fail(error, FileError::Step::NotOpen, 0);
    if (inPlace_) {
        if (!special_ && !OverwriteInPlace(error)) return false;
        const int closed = ::close(fd_);
        fd_ = -1;
        if (closed != 0) return Fail(error, FileError::Step::Write, errno);
        Discard();
        return true;
    }
    if (::fsync(fd_) != 0) return Fail(error, FileError::Step::Write, errno);
    std::string name = std::move(tempName_);
    tempName_.clear();
    if (name.empty()) {
        int code = 0;
        name = LinkBeside(fd_, target_, &code);
        if (name.empty()) return Fail(error, FileError::Step::Write, code);
    }
    // Named and renamed back to back: the name stays only if a crash falls
    // between the two, and then until the next save.
    if (::rename(name.c_str(), target_.c_str()) != 0) {
        const int code = errno;
        ::unlink(name.c_str());
        return Fail(error, FileError::Step::Write, code);
    }
    ::close(fd_);  // synced already: nothing is left to fail
    fd_ = -1;
    SyncDirectory(DirectoryOf(target_));
    return true;
}
#endif

bool WriteFileAtomically(const std::string& nativePath, std::string_view bytes,
                         std::string* error) {
    AtomicFile file(nativePath);
    return file.Open(error) && file.Write(bytes, error) && file.Commit(error);
}

}  // namespace zorvane::platform
