// SPDX-License-Identifier: MIT
#include "file_drop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace zorvane::app {

// Turns file drops on chosen widgets into calls of one callback: enter, move and drop events all
// ask the same question of the mime data, so a drag accepted on the way in is one whose drop
// yields a path.
QString DroppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) return url.toLocalFile();
    }
    return {};
}

FileDropFilter::FileDropFilter(QObject* parent, std::initializer_list<QWidget*> targets,
                               std::function<void(const QString&)> open)
    : QObject(parent), open_(std::move(open)) {
    for (QWidget* target : targets) {
        target->setAcceptDrops(true);
        target->installEventFilter(this);
    }
}

bool FileDropFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (DroppedFile(drag->mimeData()).isEmpty()) break;
            drag->acceptProposedAction();
            // True ends the event here; a break instead reaches the base filter, which returns
            // false and lets the widget handle it.
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString file = DroppedFile(drop->mimeData());
            if (file.isEmpty()) break;
            drop->acceptProposedAction();
            open_(file);
            return true;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace zorvane::app
