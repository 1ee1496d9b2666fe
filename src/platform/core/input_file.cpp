// SPDX-License-Identifier: MIT
#include "platform/core/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "platform/core/atomic_file.h"
#include "platform/core/file_errors.h"
#include "platform/files/shown_error.h"

namespace zorvane::platform {

LoadedFile ReadInputFile(const QString& path, qint64 mostBytes) {
    if (path.isEmpty()) return {LoadedFile::Status::CannotOpen, {}};
    // O_NONBLOCK: a FIFO must not hold the open up; it is refused below, as
    // is a device, which would never end.
    const int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {LoadedFile::Status::CannotOpen, {}};
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return {LoadedFile::Status::CannotOpen, {}};
    if (st.st_size > mostBytes) return {LoadedFile::Status::TooLarge, {}};
    // Read to the end rather than trusting the size: files under /proc
    // report 0 bytes and still have content.
    std::string text;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            throw ShownError(QString::fromUtf8("Не удалось прочитать файл %1: %2.")
                                 .arg(path, RussianReason(errno))
                                 .toStdString());
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (static_cast<qint64>(text.size()) > mostBytes) return {LoadedFile::Status::TooLarge, {}};
    }
    const bool any = !text.empty();
    return {any ? LoadedFile::Status::Loaded : LoadedFile::Status::Empty, std::move(text)};
}

}  // namespace zorvane::platform
