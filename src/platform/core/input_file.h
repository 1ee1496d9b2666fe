// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include <QString>

#include "platform/files/read_limit.h"

namespace zorvane::platform {

// A file to be loaded into the input pane, as its raw bytes; DecodeTextFile
// (text_file.h) makes text of them.
struct LoadedFile {
    enum class Status { CannotOpen, Empty, TooLarge, Loaded } status;
    std::string bytes;
};

// CannotOpen for a missing, unreadable or invalid name, or anything but a
// regular file after links are followed (a directory, a device, a FIFO);
// Empty for a file of no bytes; TooLarge, with no bytes, for one of more than
// mostBytes, counted as they are read, since files under /proc report a size
// of 0; else Loaded.  A read error after opening throws ShownError, in Russian.
LoadedFile ReadInputFile(const QString& path, std::uintmax_t mostBytes = kMostReadBytes);

}  // namespace zorvane::platform
