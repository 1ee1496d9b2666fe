// SPDX-License-Identifier: MIT
#include "URLLabel.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPalette>

#include "platform/widgets/guard.h"
#include "platform/widgets/messages.h"

namespace zorvane::app {

const QString TURLLabel::DefaultURL =
    QStringLiteral("https://developer.mozilla.org/en-US/docs/Glossary/Character_reference");

TURLLabel::TURLLabel(QWidget* parent) : QLabel(parent) {
    URL = DefaultURL;

    QFont plain = font();
    plain.setBold(false);
    plain.setItalic(false);
    plain.setUnderline(false);
    plain.setStrikeOut(false);
    applyFont({plain, QColor(0, 0, 0)});

    QFont underlined = plain;
    underlined.setUnderline(true);
    MouseOverFont = {underlined, QColor(0, 0, 255)};

    setCaption(DefaultURL);
}

TCustomFont TURLLabel::currentFont() const {
    return {font(), palette().color(QPalette::WindowText)};
}

void TURLLabel::applyFont(const TCustomFont& attributes) {
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, attributes.Color);
    setPalette(colours);
    setFont(attributes.Font);
}

void TURLLabel::setCaption(const QString& caption) {
    setText(caption);
    fitToCaption();
}

void TURLLabel::setAutoSize(bool on) {
    autoSize_ = on;
    fitToCaption();
}

void TURLLabel::fitToCaption() {
    if (autoSize_) resize(sizeHint());
}

void TURLLabel::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    // A second entry without a leave must not save the hover font as our own.
    if (!hovered_) SavedFont = currentFont();
    hovered_ = true;
    applyFont(MouseOverFont);
    repaint();
}

void TURLLabel::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    restoreOwnFont();
}

void TURLLabel::hideEvent(QHideEvent* event) {
    QLabel::hideEvent(event);
    // Qt sends no leave when the window hides under the pointer; the label
    // must show its own font when the window is shown again.
    restoreOwnFont();
}

void TURLLabel::restoreOwnFont() {
    if (!hovered_) return;
    hovered_ = false;
    applyFont(SavedFont);
    repaint();
}

void TURLLabel::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    // The press is the label's own; the window beneath it gets nothing.
    event->accept();
    platform::guarded([this] { openURL(); })();
}

void TURLLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt delivers the second press of a double click as this event alone; it
    // opens the address once more, as any press does.
    mousePressEvent(event);
}

void TURLLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) fitToCaption();
}

void TURLLabel::openURL() {
    // Whatever the desktop makes of the address, nothing is reported unless
    // the window asked for it.
    platform::messages().openUrl(URL, OpenFailed);
}

}  // namespace zorvane::app
