// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <initializer_list>

QT_BEGIN_NAMESPACE
class QMimeData;
class QWidget;
QT_END_NAMESPACE

namespace zorvane::app {

// The first local file a drag carries; empty when it carries none (text, or
// web addresses, which the panes insert as text).
QString DroppedFile(const QMimeData* data);

// Takes the drops of files onto the given widgets before they see them, and
// hands the first file to open; every other drop goes on to the widget, so
// text dropped onto a pane is still inserted.  Owned by its parent.
class FileDropFilter final : public QObject {
    Q_OBJECT
public:
    FileDropFilter(QObject* parent, std::initializer_list<QWidget*> targets,
                   std::function<void(const QString& path)> open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QString&)> open_;
};

}  // namespace zorvane::app
