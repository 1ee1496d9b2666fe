// SPDX-License-Identifier: MIT
#include "help_page.h"

#include <QFileInfo>

#include "platform/core/app_paths.h"
#include "platform/widgets/messages.h"

namespace zorvane::app {

// Finds the help page and hands it to the desktop, with two separate failures: a missing file is
// reported before any launch, and a failed launch is reported through a callback.
QUrl HelpPageUrl(const QString& programDir) {
    const QString name = QString::fromLatin1(kHelpPageName);
    QString path = platform::FindDataFile(programDir, name);
    // Keeps the address non-empty, so the error box has a path to name; front() relies on
    // DataFolders giving at least one folder.
    if (path.isEmpty()) path = platform::DataFolders(programDir).front() + QLatin1Char('/') + name;
    return QUrl::fromLocalFile(path);
}

void OpenHelpPage(const QString& programDir) {
    const QUrl page = HelpPageUrl(programDir);
    // isFile also turns down a folder of that name.
    if (!QFileInfo(page.toLocalFile()).isFile()) {
        platform::messages().errorBox(
            QString::fromUtf8("Файл справки %1 не найден!").arg(page.toLocalFile()));
        return;
    }
    // The lambda copies page, so it doesn't depend on this call's locals.
    platform::messages().openUrl(page.toString(), [page] { ReportHelpPageNotOpened(page); });
}

void ReportHelpPageNotOpened(const QUrl& page) {
    platform::messages().errorBox(
        QString::fromUtf8("Не удалось открыть файл справки %1: нет программы для просмотра "
                          "HTML (браузера). Откройте файл вручную.")
            .arg(page.toLocalFile()));
}

}  // namespace zorvane::app
