#pragma once

#include <memory>
#include <string_view>

#include <QString>

QT_BEGIN_NAMESPACE
class QSaveFile;
QT_END_NAMESPACE

namespace zorvane::platform {

// Replaces a file as a whole: the bytes go to a temporary file in the same
// directory, which takes the file's place only at commit, so a crash leaves
// the old file or the new one, never a mix.  Over QSaveFile, with its gaps
// closed: an existing file without its owner's write bit is refused even for
// root, and as root the file keeps its owner.  Symbolic links are followed.
// Error texts are plain English naming the path; error may be null.
class AtomicFile {
public:
    explicit AtomicFile(QString path);
    ~AtomicFile();  // an uncommitted file is discarded; the old one stays
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Fails, changing nothing, for a read-only target, a directory, a missing
    // or unwritable directory, an invalid name.
    bool open(QString* error);
    // Passes the bytes on as they come; nothing holds the whole file.
    bool write(std::string_view bytes, QString* error);
    // Puts the new file in place; until then the old one is untouched.
    bool commit(QString* error);

private:
    bool fail(QString* error, const QString& message);

    QString path_;
    std::unique_ptr<QSaveFile> file_;
};

// open, write and commit in one.
bool WriteFileAtomically(const QString& path, std::string_view bytes, QString* error);

}  // namespace zorvane::platform
