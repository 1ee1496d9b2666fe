// SPDX-License-Identifier: MIT
#pragma once

#include <QUrl>
#include <functional>

namespace zorvane::platform {

// Opens the address with xdg-open, as Qt does on a desktop without a portal,
// but waits for its answer: Qt only says whether xdg-open started, and
// "no method available" (no browser) would go unseen.  `failed` runs from the
// event loop when xdg-open cannot be started or reports a failure.  Without
// xdg-open the desktop services of Qt are asked, and their "no" counts.
void openWatched(const QUrl& url, std::function<void()> failed);

}  // namespace zorvane::platform
