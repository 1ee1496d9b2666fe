// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QUrl>

namespace zorvane::app {

inline constexpr const char* kHelpPageName = "help.html";

// The installed help page as a file:// address: the first data folder that
// has it, else where the nearest one would hold it.
QUrl HelpPageUrl(const QString& programDir);

// "Справка": hands the help page to the desktop, or says that it is missing.
// When nothing on the desktop can show it (no browser), an error box names
// the page, so that the user can open it by hand.
void OpenHelpPage(const QString& programDir);

// The error box for a help page that the desktop could not open.
void ReportHelpPageNotOpened(const QUrl& page);

}  // namespace zorvane::app
