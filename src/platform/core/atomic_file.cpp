#include "platform/core/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace zorvane::platform {
namespace {

std::string Reason(int code) { return std::strerror(code); }

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The rename is only durable once the directory entry is on disk too.
void SyncDirectory(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string TempPrefix(const std::string& target) { return target + ".new-"; }

// Gives the unnamed file at fd a name beside target that nobody else uses,
// the writer's process id in it.
std::string LinkBeside(int fd, const std::string& target, int* code) {
    const std::string from = "/proc/self/fd/" + std::to_string(fd);
    for (unsigned attempt = 0;; ++attempt) {
        const std::string name =
            TempPrefix(target) + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return name;
        if (errno != EEXIST || attempt > 100) {
            *code = errno;
            return {};
        }
    }
}

// A writer killed between naming its new file and renaming it leaves the
// name behind; the next writer of the same target removes it.
void RemoveLeftovers(const std::string& target) {
    const std::string dir = DirectoryOf(target);
    const std::string prefix = TempPrefix(target.substr(target.rfind('/') + 1));
    DIR* const listing = ::opendir(dir.c_str());
    if (!listing) return;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix)) continue;
        const std::string_view rest = name.substr(prefix.size());
        const std::size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string_view::npos ||
            rest.find_first_not_of("0123456789-") != std::string_view::npos)
            continue;
        const long pid = std::strtol(std::string(rest.substr(0, dash)).c_str(), nullptr, 10);
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            ::unlinkat(::dirfd(listing), entry->d_name, 0);
    }
    ::closedir(listing);
}

}  // namespace

AtomicFile::AtomicFile(std::string nativePath) : path_(std::move(nativePath)) {}

AtomicFile::AtomicFile(const QString& path) : path_(QFile::encodeName(path).toStdString()) {}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!tempName_.empty()) ::unlink(tempName_.c_str());
    tempName_.clear();
}

bool AtomicFile::fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    discard();
    return false;
}

bool AtomicFile::openInPlace(std::string* error, bool truncate) {
    inPlace_ = true;
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | (truncate ? O_TRUNC : 0));
    if (fd_ < 0) return fail(error, "Cannot write " + path_ + ": " + Reason(errno));
    return true;
}

bool AtomicFile::open(std::string* error) {
    discard();
    inPlace_ = special_ = false;
    if (path_.empty()) return fail(error, "Cannot create a file without a name");

    struct stat st {};
    bool exists = true;
    if (::stat(path_.c_str(), &st) != 0) {  // follows links
        if (errno != ENOENT) return fail(error, "Cannot write " + path_ + ": " + Reason(errno));
        exists = false;
    }
    target_ = path_;
    if (exists) {
        if (S_ISDIR(st.st_mode)) return fail(error, "Cannot create " + path_ + ": a directory");
        if (!S_ISREG(st.st_mode)) {
            // A device or a FIFO is written, never replaced.
            special_ = true;
            return openInPlace(error, true);
        }
        // Root may write anything, so the read-only mark is the owner's write bit.
        if ((st.st_mode & S_IWUSR) == 0)
            return fail(error, "Cannot write " + path_ + ": the file is read-only");
        char resolved[PATH_MAX];
        if (::realpath(path_.c_str(), resolved)) target_ = resolved;
    }

    const std::string dir = DirectoryOf(target_);
    RemoveLeftovers(target_);
    fd_ = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: a named one, removed unless committed.
        std::string name = target_ + ".new-XXXXXX";
        fd_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd_ >= 0) tempName_ = std::move(name);
    }
    if (fd_ < 0) {
        const int code = errno;
        // A writable file in a directory the user may not write to.
        if (exists && (code == EACCES || code == EPERM) && ::access(target_.c_str(), W_OK) == 0)
            return openInPlace(error, true);
        return fail(error, "Cannot create " + path_ + ": " + Reason(code));
    }
    if (exists) {
        // The new file takes the old one's mode, and as root its owner too;
        // chown clears set-id bits, so the mode goes last.
        if (::geteuid() == 0 && (st.st_uid != 0 || st.st_gid != 0)) {
            if (::fchown(fd_, st.st_uid, st.st_gid) != 0) {
                return fail(error, "Cannot create " + path_ + ": " + Reason(errno));
            }
        }
        ::fchmod(fd_, st.st_mode & 07777);
    }
    return true;
}

bool AtomicFile::write(std::string_view bytes, std::string* error) {
    if (fd_ < 0) return fail(error, "Cannot write " + path_ + ": the file is not open");
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(error, "Cannot write " + path_ + ": " + Reason(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool AtomicFile::commit(std::string* error) {
    if (fd_ < 0) return fail(error, "Cannot save " + path_ + ": the file is not open");
    if (!special_ && ::fsync(fd_) != 0) {
        return fail(error, "Cannot write " + path_ + ": " + Reason(errno));
    }
    std::string name = std::move(tempName_);
    tempName_.clear();
    if (inPlace_) {
        const int closed = ::close(fd_);
        fd_ = -1;
        if (closed != 0) return fail(error, "Cannot write " + path_ + ": " + Reason(errno));
        return true;
    }
    if (name.empty()) {
        int code = 0;
        name = LinkBeside(fd_, target_, &code);
        if (name.empty()) return fail(error, "Cannot save " + path_ + ": " + Reason(code));
    }
    // Named and renamed back to back: the name stays only if a crash falls
    // between the two, and then until the next save.
    if (::rename(name.c_str(), target_.c_str()) != 0) {
        const int code = errno;
        ::unlink(name.c_str());
        return fail(error, "Cannot save " + path_ + ": " + Reason(code));
    }
    ::close(fd_);  // synced already: nothing is left to fail
    fd_ = -1;
    SyncDirectory(DirectoryOf(target_));
    return true;
}

bool WriteFileAtomically(const QString& path, std::string_view bytes, std::string* error) {
    AtomicFile file(path);
    return file.open(error) && file.write(bytes, error) && file.commit(error);
}

}  // namespace zorvane::platform
