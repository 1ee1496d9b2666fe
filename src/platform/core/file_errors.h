// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include "platform/files/atomic_file.h"

namespace zorvane::platform {

// What a system error number means, in Russian, for the window's boxes: the
// system's own texts follow the locale, which need not be Russian.
QString RussianReason(int code);

// "Не удалось записать файл PATH: на устройстве нет места".
QString RussianFileError(const FileError& error);

}  // namespace zorvane::platform
