// SPDX-License-Identifier: MIT
#include "platform/core/save_target.h"

#include "platform/core/atomic_file.h"
#include "platform/core/file_errors.h"
#include "platform/files/shown_error.h"

namespace zorvane::platform {

QString SaveTargetName(const QString& chosen, int filterEntry) {
    return QString::fromStdString(
        SaveTargetName(std::string_view(chosen.toStdString()), filterEntry));
}

SaveResult WriteOutputFile(const QString& path, std::string_view bytes) {
    AtomicFile file(NativePath(path));
    if (!file.Open(nullptr)) return SaveResult::CannotCreate;
    // If Write fails, Commit is skipped, so Error() still holds the failure of the write. A Commit
    // on the file that the failure closed would put NotOpen in its place and lose the reason.
    if (!file.Write(bytes, nullptr) || !file.Commit(nullptr))
        throw ShownError(RussianFileError(file.Error()).toStdString());
    return SaveResult::Saved;
}

}  // namespace zorvane::platform
