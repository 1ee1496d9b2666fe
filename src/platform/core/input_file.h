#pragma once

#include <string>

#include <QString>

namespace zorvane::platform {

// The bytes of a file opened into the input pane, as raw Windows-1251.
struct LoadedFile {
    enum class Status { CannotOpen, Empty, Loaded } status;
    std::string text;  // Loaded: the bytes before the first zero byte
};

// CannotOpen for a missing, unreadable or invalid name or a directory; Empty
// for a file of no bytes; else Loaded, also with empty text when the first
// byte is zero.  A read error after opening throws std::runtime_error.
LoadedFile ReadInputFile(const QString& path);

}  // namespace zorvane::platform
