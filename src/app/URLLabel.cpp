#include "URLLabel.h"

#include <QEnterEvent>
#include <QFont>
#include <QMouseEvent>
#include <QPalette>
#include <cstdlib>

#include "platform/widgets/guard.h"
#include "platform/widgets/messages.h"

namespace zorvane::app {
namespace {

using Pitch = TCustomFont::TFontPitch;
using Style = TCustomFont::TFontStyle;

// Windows' MulDiv: a * b / c rounded half away from zero, as the forms library
// converts between points and pixels.
std::int32_t mulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
    const std::int64_t product = std::int64_t{a} * b;
    const std::int64_t half = std::abs(c) / 2;
    const std::int64_t rounded = (product < 0) != (c < 0) ? product - half : product + half;
    return static_cast<std::int32_t>(rounded / c);
}

// Qt has only an em size; a cell height (positive) is taken as one too.
void applyHeight(QFont& font, std::int32_t height) {
    if (height != 0) font.setPixelSize(std::abs(height));
}

void applyPitch(QFont& font, Pitch pitch) {
    font.setFixedPitch(pitch == Pitch::Fixed);
    if (pitch == Pitch::Fixed) {
        font.setStyleHint(QFont::Monospace);
    } else if (font.styleHint() == QFont::Monospace) {
        font.setStyleHint(QFont::AnyStyle);
    }
}

void applyStyle(QFont& font, TCustomFont::TFontStyles style) {
    font.setBold(style.testFlag(Style::Bold));
    font.setItalic(style.testFlag(Style::Italic));
    font.setUnderline(style.testFlag(Style::Underline));
    font.setStrikeOut(style.testFlag(Style::StrikeOut));
}

TCustomFont::TFontStyles styleOf(const QFont& font) {
    TCustomFont::TFontStyles style;
    style.setFlag(Style::Bold, font.bold());
    style.setFlag(Style::Italic, font.italic());
    style.setFlag(Style::Underline, font.underline());
    style.setFlag(Style::StrikeOut, font.strikeOut());
    return style;
}

}  // namespace

const QString TURLLabel::DefaultURL =
    QStringLiteral("https://developer.mozilla.org/en-US/docs/Glossary/Character_reference");

TURLLabel::TURLLabel(QWidget* parent) : QLabel(parent) {
    URL = DefaultURL;

    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, QColor(0, 0, 0));
    setPalette(colours);
    QFont plain = font();
    applyStyle(plain, {});
    setFont(plain);

    MouseOverFont = currentFont();
    MouseOverFont.Color = QColor(0, 0, 255);
    MouseOverFont.Style = Style::Underline;

    setCaption(DefaultURL);
}

TCustomFont TURLLabel::currentFont() const {
    const QFont& f = font();
    const int dpi = logicalDpiY();
    TCustomFont attributes;
    attributes.CharSet = fontCharSet_;
    attributes.Color = palette().color(QPalette::WindowText);
    if (f.pixelSize() > 0) {
        attributes.Height = -f.pixelSize();
        attributes.Size = -mulDiv(attributes.Height, 72, dpi);
    } else {
        attributes.Size = qRound(f.pointSizeF());
        attributes.Height = -qRound(f.pointSizeF() * dpi / 72.0);
    }
    attributes.Name = f.family();
    if (f.fixedPitch()) {
        attributes.Pitch = Pitch::Fixed;
    } else {
        attributes.Pitch = fontPitch_ == Pitch::Fixed ? Pitch::Default : fontPitch_;
    }
    attributes.Style = styleOf(f);
    return attributes;
}

void TURLLabel::applyFont(const TCustomFont& attributes) {
    // The forms library's order; Size comes after Height and so decides the size.
    QFont f = font();
    fontCharSet_ = attributes.CharSet;
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, attributes.Color);
    applyHeight(f, attributes.Height);
    f.setFamily(attributes.Name);
    fontPitch_ = attributes.Pitch;
    applyPitch(f, attributes.Pitch);
    // A size in points becomes a whole pixel height at the screen's resolution.
    applyHeight(f, -mulDiv(attributes.Size, logicalDpiY(), 72));
    applyStyle(f, attributes.Style);
    setPalette(colours);
    setFont(f);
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
    // Whatever the desktop makes of the address, nothing is reported.
    platform::messages().openUrl(URL);
}

}  // namespace zorvane::app
