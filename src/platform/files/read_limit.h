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

// A whole file read with a cap, as the window reads its files.
struct CappedRead {
    enum class Status {
        Read,
        NotOpened,  // missing, no permission, or no regular file after links are followed
        TooLarge,   // more than the cap; no bytes kept
        Failed,     // a read error after opening; error holds errno
    } status;
    std::string bytes;
    int error = 0;
};

// Reads the file at path (the system's bytes for its name) whole when it is
// a regular file of at most mostBytes.  The bytes are counted as they come,
// since files under /proc report a size of 0; a FIFO is never waited on.
//   ReadCapped("/proc/self/maps", 10).status == CappedRead::Status::TooLarge
CappedRead ReadCapped(const std::string& path, std::uintmax_t mostBytes = kMostReadBytes);

}  // namespace zorvane::platform
