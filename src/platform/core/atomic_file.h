#pragma once

#include <string>
#include <string_view>

#include <QString>

namespace zorvane::platform {

// Replaces a file as a whole: the bytes go to an unnamed temporary file in the
// target's directory, which takes the file's place only at commit, so a crash
// leaves the old file or the new one, never a mix, and no stray file.  An
// existing file without its owner's write bit is refused even for root; the
// new file keeps the old one's mode and, as root, its owner.  Symbolic links
// are followed; a loop of them is an error.  Two kinds of target are written
// in place instead, as a shell redirect would: one that exists and is no
// regular file (a device, a FIFO), and a writable file in a directory the
// user may not write to.  The path is the system's own bytes, passed on
// unchanged; error texts are plain English naming it; error may be null.
class AtomicFile {
public:
    explicit AtomicFile(std::string nativePath);
    explicit AtomicFile(const QString& path);  // encoded as the system encodes file names
    ~AtomicFile();  // an uncommitted file is discarded; the old one stays
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Fails, changing nothing, for a read-only target, a directory, a missing
    // or unwritable directory, a loop of links, an invalid name.
    bool open(std::string* error);
    // Passes the bytes on as they come; nothing holds the whole file.
    bool write(std::string_view bytes, std::string* error);
    // Puts the new file in place, on disk; until then the old one is untouched.
    bool commit(std::string* error);

    // Whether open chose to write the target in place.
    bool inPlace() const { return inPlace_; }

private:
    bool fail(std::string* error, const std::string& message);
    bool openInPlace(std::string* error, bool truncate);
    void discard();

    std::string path_;    // as given, for messages
    std::string target_;  // where the links lead
    int fd_ = -1;
    bool inPlace_ = false;
    bool special_ = false;  // a device or FIFO: no sync to ask of it
    std::string tempName_;  // a named temporary file, where unnamed ones cannot be made
};

// open, write and commit in one.
bool WriteFileAtomically(const QString& path, std::string_view bytes, std::string* error);

}  // namespace zorvane::platform
