// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace zorvane::platform {

// Why a file could not be written, for a message in the caller's language.
struct FileError {
    enum class Step {
        None,
        NoName,       // an empty name
        IsDirectory,  // the target is a directory
        ReadOnly,     // the target lacks its owner's write bit
        Create,       // the new file could not be made (code says why)
        Write,        // writing or syncing failed (code says why)
        Hold,         // the bytes of an in-place write could not be held until the end
        NotOpen,      // write or commit without a successful open
    };
    Step step = Step::None;
    int code = 0;      // errno, 0 where the step says it all
    std::string path;  // as the caller named it

    // "Cannot write PATH: No space left on device".
    std::string English() const;
};

// Replaces a file as a whole: the bytes go to a temporary file in the
// target's directory, which takes the file's place only at commit, after it
// has been synced, so a crash leaves the old file or the new one, never a mix.
// An existing file without its owner's write bit is refused even for root;
// the new file keeps the old one's mode and, as root, its owner.  Symbolic
// links are followed, a dangling one to the file it names, which is created
// as a shell redirect would; a loop of them is an error.
//
// Every temporary file is named "<target>.new-<pid>-<n>", whether it is
// unnamed until commit (O_TMPFILE) or named from the start, and each save
// first removes the ones of its target whose writer is gone, so a killed save
// leaves nothing behind after the next.
//
// Two kinds of target are written in place, as a shell redirect would: one
// that exists and is no regular file (a device, a FIFO), streamed, and a
// writable file in a directory the user may not write to.  For the latter
// nothing touches the file before commit: the bytes are held (in memory, past
// kMostHeldInMemory in an unnamed file under $TMPDIR), so an input that is the
// target itself has been read in full; at commit the file is first grown to
// its new size, so a full disk shows while every old byte is still there,
// then overwritten, cut to size and synced, with SIGTERM, SIGINT and SIGHUP
// held from the growing to the sync.  Only SIGKILL or a power loss during that overwrite can leave
// a mix.
//
// The path is the system's own bytes, passed on unchanged.
class AtomicFile {
public:
    explicit AtomicFile(std::string nativePath);
    ~AtomicFile();  // an uncommitted file is discarded; the old one stays
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Fails, changing nothing, for a read-only target, a directory, a missing
    // or unwritable directory, a loop of links, an invalid name.  error, which
    // may be null, gets Error().English().
    bool Open(std::string* error);
    // Passes the bytes on as they come; nothing holds the whole file, but for
    // an in-place write.
    bool Write(std::string_view bytes, std::string* error);
    // Puts the new file in place, on disk; until then the old one is untouched.
    bool Commit(std::string* error);

    // Why the last call failed.
    const FileError& Error() const { return error_; }
    // Whether Open chose to write the target in place.
    bool InPlace() const { return inPlace_; }

    // An in-place write keeps up to this many bytes in memory.
    static constexpr std::size_t kMostHeldInMemory = std::size_t{4} << 20;

private:
    bool Fail(std::string* error, FileError::Step step, int code);
    bool Hold(std::string_view bytes, std::string* error);
    bool OverwriteInPlace(std::string* error);
    void Discard();

    std::string path_;    // as given, for messages
    std::string target_;  // where the links lead
    FileError error_;
    int fd_ = -1;
    bool inPlace_ = false;
    bool special_ = false;  // a device or FIFO: streamed, no sync to ask of it
    std::string tempName_;  // the temporary file's name while it has one
    std::string held_;      // an in-place write's bytes, the first of them
    int spillFd_ = -1;      // and the rest, once there are too many
    off_t spilled_ = 0;
};

// Open, Write and Commit in one.
bool WriteFileAtomically(const std::string& nativePath, std::string_view bytes, std::string* error);

}  // namespace zorvane::platform
