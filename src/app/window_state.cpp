// SPDX-License-Identifier: MIT
#include "window_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSplitter>
#include <QStringDecoder>

#include "file_dialogs.h"
#include "platform/core/app_paths.h"
#include "platform/core/atomic_file.h"
#include "recent_files.h"

namespace zorvane::app {

namespace {

// Carries the window's placement, pane width, dialog folders and recent files from one run to the
// next in a small UTF-8 INI file. On restore the file is parsed into a WindowState, whose parts
// are handed to the window, splitter, dialogs and recent list; on save the same parts are gathered
// again and written out. Restore has to run first, since it supplies the path and save does
// nothing before it. Values that are missing or malformed do not stop the rest from loading.
constexpr const char* kStateFileName = "state.ini";
// A state file is a few hundred bytes; anything far larger is not one.
constexpr qint64 kMostStateBytes = 64 * 1024;

// Takes exactly "x,y,width,height". The position may be negative, as on a screen left of the
// primary one, but a size of zero or less voids the whole value: "-900,40,800,600" passes,
// "0,0,0,600" does not.
std::optional<QRect> RectFrom(const QString& value) {
    const QStringList parts = value.split(u',');
    if (parts.size() != 4) return std::nullopt;
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].trimmed().toInt(&ok);
        if (!ok) return std::nullopt;
    }
    if (numbers[2] <= 0 || numbers[3] <= 0) return std::nullopt;
    return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

// A value holds one line; a name with a break in it is not kept.
bool Storable(const QString& value) { return !value.contains(u'\n') && !value.contains(u'\r'); }

}  // namespace

QString StateFile(const QString& programDir) {
    if (platform::IsPortable(programDir)) return QDir(programDir).filePath(kStateFileName);
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative path would depend on the current directory, so it counts as unset.
    if (base.isEmpty() || QDir::isRelativePath(base)) {
        const QString home = QDir::homePath();
        // With no usable home the path is empty, which makes reading give the defaults and saving
        // do nothing.
        if (home.isEmpty() || QDir::isRelativePath(home) || home == QDir::rootPath()) return {};
        base = home + QStringLiteral("/.local/state");
    }
    return base + QStringLiteral("/zorvane/") + QLatin1String(kStateFileName);
}

// A missing file is a normal first start and leaves readable true. It turns false when something
// exists at the path but cannot be used as a state file, and the defaults are returned then too.
WindowState ReadWindowState(const QString& path, bool* readable) {
    WindowState state;
    if (readable != nullptr) *readable = true;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) return state;
    QFile file(path);
    const bool read =
        info.isFile() && info.size() <= kMostStateBytes && file.open(QIODevice::ReadOnly);
    // One byte past the limit is asked for, so a file that grew after its size was checked is
    // still caught below.
    const QByteArray bytes = read ? file.read(kMostStateBytes + 1) : QByteArray();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!read || bytes.size() > kMostStateBytes || utf8.hasError() || bytes.contains('\0')) {
        if (readable != nullptr) *readable = false;
        return state;
    }
    QString section;
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        // The first '=' divides the line, so a path may contain more of them. Lines without one,
        // such as the heading comment, and lines with an empty key are skipped.
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0) continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1);
        if (section == QLatin1String("Window")) {
            if (key == QLatin1String("Geometry")) state.geometry = RectFrom(value);
            if (key == QLatin1String("Maximized")) state.maximized = value.trimmed() == u'1';
            if (key == QLatin1String("InputWidth")) {
                bool ok = false;
                const int width = value.trimmed().toInt(&ok);
                state.inputWidth = ok && width >= 0 ? width : -1;
            }
        } else if (section == QLatin1String("Folders")) {
            // Folders are taken untrimmed, because spaces at either end can belong to a name.
            if (key == QLatin1String("Open")) state.openFolder = value;
            if (key == QLatin1String("Save")) state.saveFolder = value;
        } else if (section == QLatin1String("RecentFiles") && !value.isEmpty() &&
                   !state.recentFiles.contains(value) &&
                   state.recentFiles.size() < RecentFiles::kMost) {
            // The key is not looked at: the order of the lines is the order of the list.
            state.recentFiles << value;
        }
    }
    return state;
}

bool WriteWindowState(const QString& path, const WindowState& state) {
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).path())) return false;
    QString text =
        QStringLiteral("; Zorvane's remembered places, written at every exit.\n[Window]\n");
    if (const auto& g = state.geometry) {
        text += QStringLiteral("Geometry=%1,%2,%3,%4\n")
                    .arg(g->x())
                    .arg(g->y())
                    .arg(g->width())
                    .arg(g->height());
    }
    text += QStringLiteral("Maximized=%1\n").arg(state.maximized ? 1 : 0);
    if (state.inputWidth >= 0) text += QStringLiteral("InputWidth=%1\n").arg(state.inputWidth);
    text += QStringLiteral("[Folders]\n");
    if (Storable(state.openFolder)) text += QStringLiteral("Open=") + state.openFolder + u'\n';
    if (Storable(state.saveFolder)) text += QStringLiteral("Save=") + state.saveFolder + u'\n';
    text += QStringLiteral("[RecentFiles]\n");
    int number = 0;
    for (const QString& file : state.recentFiles) {
        // The number grows only for a name that is stored, so the keys run on without gaps.
        if (Storable(file)) text += QStringLiteral("File%1=").arg(++number) + file + u'\n';
    }
    const QByteArray bytes = text.toUtf8();
    return platform::WriteFileAtomically(path, std::string_view(bytes.constData(), bytes.size()),
                                         nullptr);
}

bool OnSomeScreen(const QRect& frame) {
    // The top of the frame, where the title bar is, must be reachable.
    const QRect grip(frame.x(), frame.y(), frame.width(), std::min(frame.height(), 32));
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = screen->availableGeometry().intersected(grip);
        // An 800x600 frame has a strip of 800x32 tested, and one screen must show at least 64x16
        // of it. A frame narrower than 64 must have its full width on that screen.
        if (shared.width() >= std::min(64, frame.width()) && shared.height() >= grip.height() / 2)
            return true;
    }
    return false;
}

void WindowPlaces::restore(const QString& stateFile) {
    path_ = stateFile;
    restored_ = true;
    bool readable = true;
    const WindowState state = ReadWindowState(path_, &readable);
    unreadable_ = !readable;
    if (state.geometry && OnSomeScreen(*state.geometry)) {
        window_.move(state.geometry->topLeft());
        window_.resize(state.geometry->size());
    }
    // Maximizing comes after the move and resize, so the window has the remembered place to go
    // back to when it is un-maximized.
    if (state.maximized) window_.setWindowState(window_.windowState() | Qt::WindowMaximized);
    if (state.inputWidth >= 0) {
        // The output pane takes whatever the window leaves it.
        splitter_.setSizes({state.inputWidth, std::max(1, splitter_.width() - state.inputWidth)});
    }
    open_.setStart(state.openFolder);
    save_.setStart(state.saveFolder);
    recent_.set(state.recentFiles);
}

WindowState WindowPlaces::current() const {
    WindowState state;
    const bool maximized = window_.isMaximized();
    // While maximized, the geometry underneath is recorded instead of the screen-filling one.
    const QRect normal = maximized ? window_.normalGeometry() : window_.geometry();
    // The frame's corner, as move() takes it, and the client area's size, as resize().
    const QPoint corner = maximized ? normal.topLeft() : window_.pos();
    state.geometry = QRect(corner, normal.size());
    state.maximized = maximized;
    // A splitter without panes gives -1, which the writer leaves out of the file.
    state.inputWidth = splitter_.sizes().value(0, -1);
    state.openFolder = open_.folder();
    state.saveFolder = save_.folder();
    state.recentFiles = recent_.paths();
    return state;
}

void WindowPlaces::save() const {
    // Saving before a restore would replace the remembered places with the window's initial ones.
    if (!restored_ || path_.isEmpty()) return;
    const WindowState state = current();
    if (WriteWindowState(path_, state)) return;
    // A file this program could not read is its own, spoilt: it goes, and
    // the new one takes its place.
    if (unreadable_ && QFileInfo(path_).isFile() && QFile::remove(path_))
        WriteWindowState(path_, state);
}

}  // namespace zorvane::app
