// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include <QString>

namespace zorvane::platform {

// The file name a save writes to.  A chosen name that already ends in ".htm",
// ".php", ".txt" or ".html" (exact case) stays; otherwise the save dialog's
// filter entry decides: 1 "All Files" as chosen, 2 + ".htm", 3 + ".txt",
// 4 + ".php", any other entry as chosen.
//   SaveTargetName("page", 2) == "page.htm", SaveTargetName("page.HTM", 2) == "page.HTM.htm"
QString SaveTargetName(const QString& chosen, int filterEntry);

enum class SaveResult { Saved, CannotCreate };

// Replaces the file at path with bytes, atomically.  CannotCreate when the
// target cannot be created (missing folder, no access, a read-only file, an
// invalid name), and then no file is changed.  A failure while writing throws
// ShownError, its text in Russian naming the file and the reason.
SaveResult WriteOutputFile(const QString& path, std::string_view bytes);

}  // namespace zorvane::platform
