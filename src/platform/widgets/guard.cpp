#include "platform/widgets/guard.h"

#include <QString>

#include "platform/widgets/messages.h"

namespace zorvane::platform {

void reportEscapedError(const char* what) noexcept {
    try {
        messages().errorReport(what ? QString::fromUtf8(what)
                                    : QStringLiteral("Неизвестная ошибка."));
    } catch (...) {
        // Nothing is left to report with; the event loop must go on regardless.
    }
}

}  // namespace zorvane::platform
