// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
class QMessageBox;
QT_END_NAMESPACE

namespace zorvane::platform {

// The program's ways of talking to the user outside its windows: the error
// box, the default report of an escaped error, and the shell's "open".  Tests
// replace the whole set so that nothing ever waits on a modal box.
class Messages {
public:
    virtual ~Messages();
    // Modal warning box "Ошибка" with one OK button; waits, result ignored.
    virtual void errorBox(const QString& text) = 0;
    // Critical box with the application's title as caption; the program goes on.
    virtual void errorReport(const QString& text) = 0;
    // Hands the address to the desktop.  Without `failed` a failure is not
    // reported; with it, `failed` runs (later, from the event loop) when the
    // desktop could not open the address.
    virtual void openUrl(const QString& url, std::function<void()> failed = {}) = 0;
};

// The set in force: the replacement if one is installed, else the real one.
Messages& messages();
// Installs a replacement (not owned); nullptr restores the real set.
void setMessages(Messages* replacement);

// The boxes the real set shows, built but not shown, so that their looks can
// be checked without a modal loop.
std::unique_ptr<QMessageBox> makeErrorBox(const QString& text);
std::unique_ptr<QMessageBox> makeErrorReport(const QString& text);

}  // namespace zorvane::platform
