// SPDX-License-Identifier: MIT
#include "cli/cp1251_output.h"

#include "engine/encoding.h"

namespace zorvane::cli {

void Cp1251Output::Write(std::string_view utf8) {
    std::string joined;
    if (!pending_.empty()) {
        // A separate copy, so that utf8 never views pending_, which is reassigned below.
        joined = pending_;
        joined += utf8;
        utf8 = joined;
        pending_.clear();
    }
    bytes_.clear();
    // The unconverted rest waits: D0 ending one write and 90 starting the next together give C0.
    pending_.assign(utf8.substr(AppendUtf8AsCp1251(utf8, bytes_)));
    if (!bytes_.empty()) out_.Write(bytes_);
}

void Cp1251Output::Finish() {
    if (!pending_.empty()) out_.Write(pending_);
    pending_.clear();
}

}  // namespace zorvane::cli
