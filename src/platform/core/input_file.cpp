// SPDX-License-Identifier: MIT
#include "platform/core/input_file.h"

#include "platform/core/atomic_file.h"
#include "platform/core/file_errors.h"
#include "platform/files/shown_error.h"

namespace zorvane::platform {

// Reads a whole file up to a size limit and turns the reader's status into the one the input pane
// expects. Failures to open and oversized files come back as a status without bytes, while a
// failure in the middle of reading is thrown as a Russian message.
LoadedFile ReadInputFile(const QString& path, std::uintmax_t mostBytes) {
    if (path.isEmpty()) return {LoadedFile::Status::CannotOpen, {}};
    CappedRead read = ReadCapped(NativePath(path), mostBytes);
    switch (read.status) {
        case CappedRead::Status::NotOpened:
            return {LoadedFile::Status::CannotOpen, {}};
        case CappedRead::Status::TooLarge:
            return {LoadedFile::Status::TooLarge, {}};
        case CappedRead::Status::Failed:
            throw ShownError(QString::fromUtf8("Не удалось прочитать файл %1: %2.")
                                 .arg(path, RussianReason(read.error))
                                 .toStdString());
        case CappedRead::Status::Read:
            break;
    }
    // Taken before the bytes are moved out of read.
    const bool any = !read.bytes.empty();
    return {any ? LoadedFile::Status::Loaded : LoadedFile::Status::Empty, std::move(read.bytes)};
}

}  // namespace zorvane::platform
