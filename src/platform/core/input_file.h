#pragma once

#include <string>

#include <QString>

namespace zorvane::platform {

// A file to be loaded into the input pane, as its raw bytes; DecodeTextFile
// (text_file.h) makes text of them.
struct LoadedFile {
    enum class Status { CannotOpen, Empty, Loaded } status;
    std::string bytes;
};

// CannotOpen for a missing, unreadable or invalid name or a directory; Empty
// for a file of no bytes; else Loaded.  A read error after opening throws
// std::runtime_error.
LoadedFile ReadInputFile(const QString& path);

}  // namespace zorvane::platform
