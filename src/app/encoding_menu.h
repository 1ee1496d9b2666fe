// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string_view>

#include "detect/detect.h"

QT_BEGIN_NAMESPACE
class QAction;
class QActionGroup;
class QMenu;
QT_END_NAMESPACE

namespace zorvane::platform {
class Memo;
}  // namespace zorvane::platform

namespace zorvane::app {

class StatusBar;

// "Кодировка" in the "Файл" menu: how the opened file is read.  Every file
// opens "Автоматически" (src/detect judges it); choosing an encoding reads the
// opened file again in it, after a question if the input has been edited
// since, so that nothing typed is lost unasked.  The status bar's first panel
// names the encoding of the input's text and empties with the input.
class EncodingMenu : public QObject {
    Q_OBJECT
public:
    // The submenu goes into fileMenu before `before`; reopen reads a file
    // again the way "Открыть..." does, ending in load().
    EncodingMenu(QMenu* fileMenu, QAction* before, platform::Memo* input, platform::Memo* output,
                 StatusBar* status, std::function<void(const QString&)> reopen, QObject* parent);

    // Puts a file's text in the input pane (the output pane emptied), read
    // automatically, or in the chosen encoding when it is read again.
    void load(const QString& path, std::string_view bytes);

    // What puts the decoded text into the input pane; by default its setUnicodeText.
    void setFill(std::function<void(QString)> fill) { fill_ = std::move(fill); }

    QMenu* menu() const { return menu_; }
    // The item for an encoding; nullopt for "Автоматически".
    QAction* item(std::optional<detect::Charset> charset) const;

    // The question before an edited input is read again; true for "Да".
    // Tests replace it; an empty function restores the message box.
    using Question = std::function<bool(const QString& text)>;
    static void setQuestion(Question question);

private:
    void choose(QAction* item);
    void inputChanged();
    bool edited() const;  // the input differs from the text loaded

    QMenu* menu_;
    QActionGroup* group_;
    QAction* automatic_;
    platform::Memo* input_;
    platform::Memo* output_;
    StatusBar* status_;
    std::function<void(const QString&)> reopen_;
    std::function<void(QString)> fill_;
    QAction* chosen_;         // the item in force, checked again when a choice is taken back
    bool rereading_ = false;  // load() comes from a choice in the menu
    QString path_;            // the opened file
    QString loaded_;          // the input's text as it was decoded
    int loadedRevision_ = 0;  // the input document's revision right after
};

}  // namespace zorvane::app
