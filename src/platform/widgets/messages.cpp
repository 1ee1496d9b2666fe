// SPDX-License-Identifier: MIT
#include "platform/widgets/messages.h"

#include "platform/widgets/desktop_open.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QUrl>

namespace zorvane::platform {
namespace {

// Puts message boxes and the desktop's "open" behind one replaceable object. Callers go through
// messages(), which looks at replacement_ on every call, so a swap by setMessages() takes effect
// from the next call on. The make functions only build a box; exec() here shows it and waits, and
// the temporary owner frees it afterwards.
class QtMessages final : public Messages {
public:
    void errorBox(const QString& text) override { makeErrorBox(text)->exec(); }
    void errorReport(const QString& text) override { makeErrorReport(text)->exec(); }
    void openUrl(const QString& url, std::function<void()> failed) override {
        // An empty function cannot be called later, so this case takes the plain Qt call and drops
        // its result.
        if (!failed) {
            QDesktopServices::openUrl(QUrl(url));
            return;
        }
        openWatched(QUrl(url), std::move(failed));
    }
};

QtMessages& realMessages() {
    static QtMessages real;
    return real;
}

// Held as a plain pointer, so a replacement must be uninstalled before it is destroyed.
Messages* replacement_ = nullptr;

// No owner window, so the box must block the whole application itself.
std::unique_ptr<QMessageBox> makeBox(QMessageBox::Icon icon, const QString& caption,
                                     const QString& text) {
    auto box = std::make_unique<QMessageBox>(icon, caption, text, QMessageBox::Ok);
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

}  // namespace

Messages::~Messages() = default;

Messages& messages() { return replacement_ ? *replacement_ : realMessages(); }

void setMessages(Messages* replacement) { replacement_ = replacement; }

std::unique_ptr<QMessageBox> makeErrorBox(const QString& text) {
    return makeBox(QMessageBox::Warning, QStringLiteral("Ошибка"), text);
}

std::unique_ptr<QMessageBox> makeErrorReport(const QString& text) {
    return makeBox(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), text);
}

}  // namespace zorvane::platform
