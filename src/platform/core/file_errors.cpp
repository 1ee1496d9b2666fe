// SPDX-License-Identifier: MIT
#include "platform/core/file_errors.h"

#include <QFile>
#include <cerrno>
#include <cstring>

namespace zorvane::platform {

// Turns file errors into Russian sentences for the user. RussianFileError picks the sentence by
// the step that failed and, for the steps where the system's reason helps, puts in the text that
// RussianReason finds for the error number. Both return text by value and keep no state.
QString RussianReason(int code) {
    const char* text = nullptr;
    switch (code) {
        case ENOSPC: text = "на устройстве нет места"; break;
        case EDQUOT: text = "превышена дисковая квота"; break;
        case EFBIG: text = "файл слишком велик"; break;
        case EIO: text = "ошибка ввода-вывода"; break;
        case EACCES: text = "нет доступа"; break;
        case EPERM: text = "операция не разрешена"; break;
        case EROFS: text = "файловая система только для чтения"; break;
        case ENOENT: text = "нет такого файла или папки"; break;
        case ENOTDIR: text = "часть пути не является папкой"; break;
        case EISDIR: text = "это папка"; break;
        case ENAMETOOLONG: text = "слишком длинное имя"; break;
        case ELOOP: text = "слишком много символических ссылок"; break;
        case ENOMEM: text = "недостаточно памяти"; break;
        case EBUSY: text = "устройство или ресурс занят"; break;
        case ETXTBSY: text = "файл занят"; break;
        case EINVAL: text = "недопустимый аргумент"; break;
        case EXDEV: text = "ссылка между разными файловыми системами"; break;
        case EMFILE:
        case ENFILE: text = "открыто слишком много файлов"; break;
        case EOPNOTSUPP: text = "операция не поддерживается"; break;
        default: break;
    }
    if (text) return QString::fromUtf8(text);
    // A number without a text of its own still shows its value, followed by the system's
    // description, which may be in another language.
    return QString::fromUtf8("системная ошибка %1 (%2)")
        .arg(code)
        .arg(QString::fromLocal8Bit(std::strerror(code)));
}

QString RussianFileError(const FileError& error) {
    const QString path = QFile::decodeName(error.path.c_str());
    // Looked up before the step is known; the sentences for NoName, IsDirectory, ReadOnly and
    // NotOpen do not use it.
    const QString reason = RussianReason(error.code);
    switch (error.step) {
        // No failed step gives an empty string, so a caller can pass an error that was never set.
        case FileError::Step::None:
            return {};
        case FileError::Step::NoName:
            return QString::fromUtf8("Не задано имя файла.");
        case FileError::Step::IsDirectory:
            return QString::fromUtf8("Не удалось создать файл %1: это папка.").arg(path);
        case FileError::Step::ReadOnly:
            return QString::fromUtf8("Не удалось записать файл %1: он только для чтения.").arg(path);
        case FileError::Step::Create:
            // Both values go into one arg() call: a path that itself contains "%2" then stays as
            // it is, where chained calls would put the reason inside it.
            return QString::fromUtf8("Не удалось создать файл %1: %2.").arg(path, reason);
        case FileError::Step::Write:
            return QString::fromUtf8("Не удалось записать файл %1: %2.")
                .arg(path, reason);
        case FileError::Step::Hold:
            return QString::fromUtf8(
                       "Не удалось записать файл %1: новому содержимому негде ждать записи "
                       "(%2).")
                .arg(path, reason);
        case FileError::Step::NotOpen:
            return QString::fromUtf8("Не удалось записать файл %1: он не открыт.").arg(path);
    }
    // Reached only if step holds a value that none of the cases names.
    return {};
}

}  // namespace zorvane::platform
