#pragma once

#include <QString>
#include <QUrl>

namespace zorvane::app {

inline constexpr const char* kHelpPageName = "help.html";

// The installed help page as a file:// address: the first data folder that
// has it, else where the nearest one would hold it.
QUrl HelpPageUrl(const QString& programDir);

// "Справка": hands the help page to the desktop, or says that it is missing.
void OpenHelpPage(const QString& programDir);

}  // namespace zorvane::app
