#include "platform/core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <utility>

namespace zorvane::platform {
namespace {

// The rename is only durable once the directory entry is on disk too.
void SyncDirectoryOf(const QString& path) {
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

AtomicFile::AtomicFile(QString path) : path_(std::move(path)) {}

AtomicFile::~AtomicFile() = default;  // QSaveFile removes its temporary file

bool AtomicFile::fail(QString* error, const QString& message) {
    if (error) *error = message;
    file_.reset();
    return false;
}

bool AtomicFile::open(QString* error) {
    file_.reset();
    if (path_.isEmpty()) return fail(error, QStringLiteral("Cannot create a file without a name"));

    const QByteArray target = QFile::encodeName(path_);
    struct stat st {};
    const bool exists = ::stat(target.constData(), &st) == 0;  // follows links, as QSaveFile does
    // Root may write anything, so the read-only mark is the owner's write bit.
    if (exists && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
        return fail(error, QStringLiteral("Cannot write %1: the file is read-only").arg(path_));
    }

    file_ = std::make_unique<QSaveFile>(path_);
    if (!file_->open(QIODevice::WriteOnly)) {
        return fail(error, QStringLiteral("Cannot create %1: %2").arg(path_, file_->errorString()));
    }
    // QSaveFile makes the new file ours; as root, give it back to its owner.
    if (exists && ::geteuid() == 0 && (st.st_uid != 0 || st.st_gid != 0)) {
        if (::fchown(file_->handle(), st.st_uid, st.st_gid) == 0) {
            ::fchmod(file_->handle(), st.st_mode & 07777);  // chown clears set-id bits
        }
    }
    return true;
}

bool AtomicFile::write(std::string_view bytes, QString* error) {
    if (!file_ || !file_->isOpen()) {
        return fail(error, QStringLiteral("Cannot write %1: the file is not open").arg(path_));
    }
    while (!bytes.empty()) {
        const qint64 written = file_->write(bytes.data(), static_cast<qint64>(bytes.size()));
        if (written <= 0) {
            return fail(error,
                        QStringLiteral("Cannot write %1: %2").arg(path_, file_->errorString()));
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool AtomicFile::commit(QString* error) {
    if (!file_ || !file_->isOpen()) {
        return fail(error, QStringLiteral("Cannot save %1: the file is not open").arg(path_));
    }
    // QSaveFile::commit does not look at the result of its last flush.
    if (!file_->flush()) {
        return fail(error, QStringLiteral("Cannot write %1: %2").arg(path_, file_->errorString()));
    }
    if (!file_->commit()) {
        return fail(error, QStringLiteral("Cannot save %1: %2").arg(path_, file_->errorString()));
    }
    file_.reset();
    SyncDirectoryOf(path_);
    return true;
}

bool WriteFileAtomically(const QString& path, std::string_view bytes, QString* error) {
    AtomicFile file(path);
    return file.open(error) && file.write(bytes, error) && file.commit(error);
}

}  // namespace zorvane::platform
