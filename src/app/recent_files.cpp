// SPDX-License-Identifier: MIT
#include "recent_files.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace zorvane::app {

// Keeps a short list of file paths and offers it as a submenu. Paths enter singly at the front or
// all together from a stored list, and both ways keep the entries distinct and within kMost. Each
// opening of the parent menu prunes the list and rebuilds the submenu from what remains.
void RecentFiles::add(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    paths_.removeAll(absolute);
    paths_.prepend(absolute);
    while (paths_.size() > kMost) paths_.removeLast();
}

void RecentFiles::set(const QStringList& paths) {
    paths_.clear();
    for (const QString& path : paths) {
        if (!path.isEmpty() && !paths_.contains(path) && paths_.size() < kMost) paths_ << path;
    }
}

QStringList RecentFiles::existing() {
    paths_.removeIf([](const QString& path) { return !QFileInfo(path).isFile(); });
    return paths_;
}

QString SaveNameAfterOpen(const QString& openedPath, int filterEntry) {
    // Entries count from 1, so index 0 is a filler. Only the last suffix is replaced: "a.b.htm"
    // with entry 3 gives "a.b.txt".
    static const char* const kExtensions[] = {"", "", ".htm", ".txt", ".php"};
    const char* extension = filterEntry >= 1 && filterEntry <= 4 ? kExtensions[filterEntry] : "";
    return QFileInfo(openedPath).completeBaseName() + QLatin1String(extension);
}

void AttachRecentFilesMenu(QMenu& menu, QMenu& parent, RecentFiles& recent,
                           std::function<void(const QString&)> open) {
    // Filled when its menu opens, so that what it lists is there now.
    QObject::connect(&parent, &QMenu::aboutToShow, &menu, [&menu, &recent, open] {
        menu.clear();
        const QStringList paths = recent.existing();
        for (qsizetype i = 0; i < paths.size(); ++i) {
            QString caption = QDir::toNativeSeparators(paths[i]);
            caption.replace(u'&', QStringLiteral("&&"));
            // The caption goes in last, so a "%1" inside a path is not taken for a placeholder.
            QAction* item = menu.addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(caption));
            const QString path = paths[i];
            QObject::connect(item, &QAction::triggered, &menu, [open, path] { open(path); });
        }
        // This hangs on the parent's signal because a disabled submenu cannot be opened to enable
        // itself again.
        menu.menuAction()->setEnabled(!paths.isEmpty());
    });
}

}  // namespace zorvane::app
