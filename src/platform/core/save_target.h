// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include <QString>

#include "platform/files/save_name.h"

namespace zorvane::platform {

// SaveTargetName (platform/files/save_name.h) for the window's names.
QString SaveTargetName(const QString& chosen, int filterEntry);

enum class SaveResult { Saved, CannotCreate };

// Replaces the file at path with bytes, atomically.  CannotCreate when the
// target cannot be created (missing folder, no access, a read-only file, an
// invalid name), and then no file is changed.  A failure while writing throws
// ShownError, its text in Russian naming the file and the reason.
SaveResult WriteOutputFile(const QString& path, std::string_view bytes);

}  // namespace zorvane::platform
