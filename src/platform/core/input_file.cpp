#include "platform/core/input_file.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <stdexcept>

namespace zorvane::platform {

LoadedFile ReadInputFile(const QString& path, qint64 mostBytes) {
    QFile file(path);
    // A FIFO would hold the open up, a device never end.
    if (path.isEmpty() || !QFileInfo(path).isFile() ||
        !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return {LoadedFile::Status::CannotOpen, {}};
    }
    if (file.size() > mostBytes) return {LoadedFile::Status::TooLarge, {}};
    // Read to the end rather than trusting the size: files under /proc
    // report 0 bytes and still have content.
    std::string text;
    bool any = false;
    char buffer[1 << 16];
    for (;;) {
        const qint64 n = file.read(buffer, sizeof buffer);
        if (n < 0) {
            throw std::runtime_error(
                QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()).toStdString());
        }
        if (n == 0) break;
        any = true;
        text.append(buffer, static_cast<std::size_t>(n));
        if (static_cast<qint64>(text.size()) > mostBytes) return {LoadedFile::Status::TooLarge, {}};
    }
    return {any ? LoadedFile::Status::Loaded : LoadedFile::Status::Empty, std::move(text)};
}

}  // namespace zorvane::platform
