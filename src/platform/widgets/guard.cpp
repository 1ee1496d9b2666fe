// SPDX-License-Identifier: MIT
#include "platform/widgets/guard.h"

#include <QString>

#include "platform/widgets/messages.h"

namespace zorvane::platform {

void reportEscapedError(const char* what, bool shown) noexcept {
    try {
        if (!what) {
            messages().errorReport(QStringLiteral("Непредвиденная ошибка."));
        } else if (shown) {
            messages().errorReport(QString::fromUtf8(what));
        } else {
            messages().errorReport(
                QStringLiteral("Непредвиденная ошибка: %1").arg(QString::fromUtf8(what)));
        }
    } catch (...) {
        // Nothing is left to report with; the event loop must go on regardless.
    }
}

}  // namespace zorvane::platform
