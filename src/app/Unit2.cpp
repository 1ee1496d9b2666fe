// SPDX-License-Identifier: MIT
#include "Unit2.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>

#include "URLLabel.h"
#include "help_page.h"
#include "platform/widgets/guard.h"

namespace zorvane::app {

TForm2* Form2 = nullptr;

// The home of the body that keeps the HTML standard.
const QString TForm2::HtmlStandardURL = QStringLiteral("https://whatwg.org/");

namespace {

QFont pixelFont(const QString& family, int pixels, bool bold = false) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The address as an address bar shows it, without scheme or final slash:
// the whole address would not fit the labels' place on the picture.
QString shownAddress(const QString& url) {
    const QUrl address(url);
    // A page on this computer: its folder and name.
    if (address.isLocalFile()) {
        const QFileInfo page(address.toLocalFile());
        return page.dir().dirName() + QLatin1Char('/') + page.fileName();
    }
    QString shown = address.host() + address.path();
    if (shown.endsWith(QLatin1Char('/'))) shown.chop(1);
    return shown;
}

// Fixed-size, no window menu and no close, minimise or maximise button.
constexpr Qt::WindowFlags kTitleOnly = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

}  // namespace

TForm2::TForm2(QWidget* parent) : QDialog(parent, kTitleOnly) {
    setWindowTitle(QStringLiteral("About Zorvane"));
    setWindowIcon(QIcon(QStringLiteral(":/zorvane/zorvane.png")));
    setFixedSize(319, 238);
    move(367, 249);
    // Qt has no role for the active title bar's colour; Highlight is the
    // nearest, and follows the desktop's scheme as that colour does.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Active, QPalette::Highlight));
    setPalette(colours);
    setAutoFillBackground(true);
    setFont(pixelFont(QStringLiteral("Century Gothic"), 13));

    // Bottom to top: the picture, the links over it, the button above all.
    createLogo();
    createLinks();
    createButton();

    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded([this] { BitBtn1Click(); }));
}

void TForm2::createLogo() {
    Logo = new QLabel(this);
    const QPixmap picture(QStringLiteral(":/zorvane/logo.png"));
    Logo->setPixmap(picture);
    Logo->setAlignment(Qt::AlignCenter);
    // The image sizes itself to its picture.
    Logo->setGeometry(0, 0, picture.width(), picture.height());
}

void TForm2::createLinks() {
    const TCustomFont own{pixelFont(QStringLiteral("Century Gothic"), 13), QColor(128, 128, 0)};
    TCustomFont hover{own.Font, QColor(0, 0, 255)};
    hover.Font.setUnderline(true);

    const auto link = [&](const QString& url, QRect designed) {
        auto* label = new TURLLabel(this);
        label->setGeometry(designed);
        label->setCursor(Qt::PointingHandCursor);
        // Transparent: the background colour is set but never painted.
        QPalette colours = label->palette();
        colours.setColor(QPalette::Window, QColor(0, 128, 255));
        label->setPalette(colours);
        label->setAutoFillBackground(false);
        label->applyFont(own);
        label->MouseOverFont = hover;
        label->URL = url;
        label->setCaption(shownAddress(url));
        return label;
    };
    // The first link is the help page installed with the program.
    const QUrl helpPage = HelpPageUrl(QCoreApplication::applicationDirPath());
    URLLabel1 = link(helpPage.toString(), QRect(8, 56, 143, 17));
    // Unlike a web address, the page is on this computer: say where it is.
    URLLabel1->OpenFailed = [helpPage] { ReportHelpPageNotOpened(helpPage); };
    URLLabel2 = link(HtmlStandardURL, QRect(160, 56, 156, 17));
}

void TForm2::createButton() {
    BitBtn1 = new QPushButton(QStringLiteral("Ok"), this);
    BitBtn1->setGeometry(16, 192, 75, 25);
    BitBtn1->setFont(pixelFont(QStringLiteral("Courier New"), 13, true));
    BitBtn1->setDefault(true);
    BitBtn1->setFocusPolicy(Qt::StrongFocus);
    BitBtn1->setFocus();
}

void TForm2::BitBtn1Click() {
    // Hidden, not destroyed: the window lives as long as the program.
    closingByOk_ = true;
    reject();
    closingByOk_ = false;
}

void TForm2::closeEvent(QCloseEvent* event) {
    // The window has no close function: a close button that a window manager
    // draws anyway, or its close key, leaves it shown.  Only "Ok" closes it.
    if (!closingByOk_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TForm2::keyPressEvent(QKeyEvent* event) {
    // No button of the window is a cancel button, so Escape does nothing.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace zorvane::app
