// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace zorvane::platform {

// The file name a save writes to.  A chosen name that already ends in ".htm",
// ".php", ".txt" or ".html" (exact case) stays; otherwise the save dialog's
// filter entry decides: 1 "All Files" as chosen, 2 + ".htm", 3 + ".txt",
// 4 + ".php", any other entry as chosen.
//   SaveTargetName("page", 2) == "page.htm", SaveTargetName("page.HTM", 2) == "page.HTM.htm"
std::string SaveTargetName(std::string_view chosen, int filterEntry);

}  // namespace zorvane::platform
