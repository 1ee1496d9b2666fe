#pragma once

#include <QColor>
#include <QFlags>
#include <QLabel>
#include <QString>
#include <cstdint>

namespace zorvane::app {

// A full set of font attributes as the forms library stores them; plain data,
// no behaviour, no change notification.
struct TCustomFont {
    enum class TFontPitch { Default, Variable, Fixed };
    enum class TFontStyle { Bold = 0x1, Italic = 0x2, Underline = 0x4, StrikeOut = 0x8 };
    Q_DECLARE_FLAGS(TFontStyles, TFontStyle)

    // A Windows character-set number (1 default, 204 Russian).  Qt fonts have
    // no character set, so it is kept as data only and changes nothing drawn.
    std::uint8_t CharSet = 0;
    // Zero is black in the platform's colour form.
    QColor Color = QColor(0, 0, 0);
    // Pixels; negative is the character height, positive the cell height.
    std::int32_t Height = 0;
    QString Name;
    TFontPitch Pitch = TFontPitch::Default;
    // Points.
    std::int32_t Size = 0;
    TFontStyles Style;

    friend bool operator==(const TCustomFont&, const TCustomFont&) = default;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TCustomFont::TFontStyles)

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
    // What QFont cannot hold: the character set, and a default pitch as
    // against a variable one.
    std::uint8_t fontCharSet_ = 1;
    TCustomFont::TFontPitch fontPitch_ = TCustomFont::TFontPitch::Default;
    bool autoSize_ = true;
    // Between an entry and its leave; SavedFont then holds the own font.
    bool hovered_ = false;
};

}  // namespace zorvane::app
