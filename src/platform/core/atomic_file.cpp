// SPDX-License-Identifier: MIT
#include "platform/core/atomic_file.h"

#include <QFile>

namespace zorvane::platform {

// Encodes a window's path as the system's byte name, which the QString overload below passes to
// the byte-path writer.
std::string NativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

bool WriteFileAtomically(const QString& path, std::string_view bytes, std::string* error) {
    return WriteFileAtomically(NativePath(path), bytes, error);
}

}  // namespace zorvane::platform
