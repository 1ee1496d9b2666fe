// SPDX-License-Identifier: MIT
#include "platform/core/save_target.h"

#include "platform/core/atomic_file.h"
#include "platform/core/file_errors.h"
#include "platform/files/shown_error.h"

namespace zorvane::platform {

QString SaveTargetName(const QString& chosen, int filterEntry) {
    for (const QLatin1StringView known : {QLatin1StringView(".htm"), QLatin1StringView(".php"),
                                          QLatin1StringView(".txt"), QLatin1StringView(".html")}) {
        if (chosen.endsWith(known, Qt::CaseSensitive)) return chosen;
    }
    switch (filterEntry) {
        case 2:
            return chosen + QLatin1StringView(".htm");
        case 3:
            return chosen + QLatin1StringView(".txt");
        case 4:
            return chosen + QLatin1StringView(".php");
        default:
            return chosen;
    }
}

SaveResult WriteOutputFile(const QString& path, std::string_view bytes) {
    AtomicFile file(NativePath(path));
    if (!file.open(nullptr)) return SaveResult::CannotCreate;
    if (!file.write(bytes, nullptr) || !file.commit(nullptr))
        throw ShownError(RussianFileError(file.error()).toStdString());
    return SaveResult::Saved;
}

}  // namespace zorvane::platform
