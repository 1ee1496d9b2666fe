// SPDX-License-Identifier: MIT
#include "platform/files/save_name.h"

namespace zorvane::platform {

// Settles a save's name by its last characters alone: with entry 3 "a.txt.bak" becomes
// "a.txt.bak.txt", while a bare ".htm" counts as having its ending and stays.
std::string SaveTargetName(std::string_view chosen, int filterEntry) {
    for (const std::string_view known : {".htm", ".php", ".txt", ".html"}) {
        if (chosen.ends_with(known)) return std::string(chosen);
    }
    const std::string name(chosen);
    switch (filterEntry) {
        case 2:
            return name + ".htm";
        case 3:
            return name + ".txt";
        case 4:
            return name + ".php";
        default:
            return name;
    }
}

}  // namespace zorvane::platform
