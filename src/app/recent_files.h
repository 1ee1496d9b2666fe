// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

QT_BEGIN_NAMESPACE
class QMenu;
QT_END_NAMESPACE

namespace zorvane::app {

// The files opened last, newest first, at most kMost, each once.
class RecentFiles {
public:
    static constexpr int kMost = 8;

    void add(const QString& path);
    void set(const QStringList& paths);
    QStringList paths() const { return paths_; }
    // Drops the files that are no longer there and gives the rest.
    QStringList existing();

private:
    QStringList paths_;
};

// The name "Сохранить..." proposes after opening openedPath: its base name
// with the extension of the save dialog's filter entry (none for "All Files").
QString SaveNameAfterOpen(const QString& openedPath, int filterEntry);

// Fills menu with the recent files each time it is about to show, missing
// ones dropped; a chosen one goes to open.  Disabled while there are none.
void AttachRecentFilesMenu(QMenu& menu, QMenu& parent, RecentFiles& recent,
                           std::function<void(const QString&)> open);

}  // namespace zorvane::app
