// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>
#include <functional>

namespace zorvane::app {

// What a label shows its text in: a font and a colour.
struct TCustomFont {
    QFont Font;
    QColor Color = QColor(0, 0, 0);

    friend bool operator==(const TCustomFont&, const TCustomFont&) = default;
};

// A label that shows a web address: MouseOverFont while the pointer is over
// it, its own font again when the pointer leaves, and any mouse button press
// hands URL to the desktop.  It sizes itself to its caption.
class TURLLabel : public QLabel {
    Q_OBJECT
public:
    // The address a label has until its window sets its own.
    static const QString DefaultURL;

    explicit TURLLabel(QWidget* parent = nullptr);

    QString URL;
    TCustomFont MouseOverFont;
    // What a press does when the desktop cannot open URL: nothing, unless
    // the label's window says otherwise.
    std::function<void()> OpenFailed;

    // The label's own font with its colour, as one record, and the reverse.
    TCustomFont currentFont() const;
    void applyFont(const TCustomFont& attributes);

    // Sets the text and, with automatic sizing on, fits the label to it.
    void setCaption(const QString& caption);
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool on);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restoreOwnFont();
    void fitToCaption();
    void openURL();

    TCustomFont SavedFont;
    bool autoSize_ = true;
    // Between an entry and its leave; SavedFont then holds the own font.
    bool hovered_ = false;
};

}  // namespace zorvane::app
