// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

QT_BEGIN_NAMESPACE
class QMainWindow;
class QSplitter;
QT_END_NAMESPACE

namespace zorvane::app {

class FileDialog;
class RecentFiles;

// The places the window remembers from one run to the next, apart from the
// defaults in Zorvane.ini: they change with every use, and "Сохранить
// умолчания" stores only what the user chose to keep.
struct WindowState {
    std::optional<QRect> geometry;  // the frame's position, the client area's size
    bool maximized = false;
    int inputWidth = -1;  // the splitter's input pane; -1 when not known
    QString openFolder, saveFolder;
    QStringList recentFiles;  // newest first
    bool operator==(const WindowState&) const = default;
};

// Where the state file is: state.ini beside a portable copy, else
// $XDG_STATE_HOME/zorvane/state.ini (~/.local/state when the variable is unset
// or relative); empty without a usable home.
QString StateFile(const QString& programDir);

// The file's state; a missing, unreadable or damaged file, or a damaged line,
// gives the defaults for what it cannot tell, without a word.  readable is
// false when the file is there but could not be read as a whole.
WindowState ReadWindowState(const QString& path, bool* readable = nullptr);
// Replaces the file as a whole (the folder made first); false on failure.
bool WriteWindowState(const QString& path, const WindowState& state);

// Whether enough of a window at frame lies on one of today's screens to be
// grabbed by its title bar.
bool OnSomeScreen(const QRect& frame);

// Reads the state when the window first shows and writes it at exit: the
// window's geometry (only where it is on a screen now), the input pane's
// width, each dialog's folder, the recent files.
class WindowPlaces {
public:
    WindowPlaces(QMainWindow& window, QSplitter& splitter, FileDialog& open, FileDialog& save,
                 RecentFiles& recent)
        : window_(window), splitter_(splitter), open_(open), save_(save), recent_(recent) {}

    void restore(const QString& stateFile);
    // Nothing before restore: a window that never showed has no places.
    void save() const;
    bool restored() const { return restored_; }
    WindowState current() const;

private:
    QMainWindow& window_;
    QSplitter& splitter_;
    FileDialog& open_;
    FileDialog& save_;
    RecentFiles& recent_;
    QString path_;
    bool restored_ = false;
    bool unreadable_ = false;
};

}  // namespace zorvane::app
