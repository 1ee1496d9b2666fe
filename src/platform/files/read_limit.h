// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zorvane::platform {

// The most of a file the window reads whole: a file opened into the input
// pane, a template, the settings.  Beyond it the panes would stand still for
// minutes; zorvane-convert streams files of any size.
inline constexpr std::uintmax_t kMostReadBytes = std::uintmax_t{16} << 20;

// What the user is told of a file over kMostReadBytes: named, or, for the
// file the user has just chosen, not.
inline std::string TooLargeMessage(std::string_view fileName = {}) {
    std::string message = "Файл ";
    if (!fileName.empty()) (message += fileName) += ' ';
    return message + "слишком велик (больше " + std::to_string(kMostReadBytes >> 20) + " МБ)!";
}

}  // namespace zorvane::platform
