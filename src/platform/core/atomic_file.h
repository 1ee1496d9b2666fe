// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include <QString>

#include "platform/files/atomic_file.h"

namespace zorvane::platform {

// A window's file name as the system's bytes.
std::string NativePath(const QString& path);

// open, write and commit in one, for a name the window holds.
bool WriteFileAtomically(const QString& path, std::string_view bytes, std::string* error);

}  // namespace zorvane::platform
