// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QEnterEvent>
#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include "app/URLLabel.h"
#include "app/Unit2.h"
#include "support/recording_messages.h"

using namespace zorvane::app;
using zorvane::platform::RecordingMessages;

namespace {

// Tests the about window and its link labels: their looks, the hover font, the opening of
// addresses and the ways to close. Each test builds its own TForm2 or a bare TURLLabel and drives
// it with simulated input. Tests that press a link create a RecordingMessages first and then
// compare its lists of opened addresses and error boxes. Tests that route the pointer through the
// window, or need keyboard focus, show the form with showAndWait; the others act on the widgets
// directly.
const QColor kOlive(128, 128, 0);
const QColor kBlue(0, 0, 255);

// WindowText is the palette role that a QLabel draws its caption with, so this reads the visible
// colour without rendering.
QColor textColour(const QWidget& widget) { return widget.palette().color(QPalette::WindowText); }

// Delivered synchronously, so the label's new look can be checked on return, without a shown
// window or a real pointer. The same point serves as widget and window position, which is right
// for a label without a parent.
void sendEnter(QWidget& widget) {
    const QPointF inside(1, 1);
    QEnterEvent event(inside, inside, widget.mapToGlobal(inside));
    QCoreApplication::sendEvent(&widget, &event);
}

void sendLeave(QWidget& widget) {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&widget, &event);
}

// Where a child's centre lies in its window, for events sent through the window.
QPoint centreInWindow(const QWidget& child) {
    return child.mapTo(child.window(), child.rect().center());
}

// open() returns while the form is up, so the test can go on driving it. Exposure is awaited first
// because pointer events sent through windowHandle() need a window on screen; activation comes
// next because focus checks need an active one.
void showAndWait(TForm2& form) {
    form.open();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
}

// A spot on the picture away from the links and the button.
const QPoint kOverLogo(300, 150);

// Offscreen Qt starts tracking which widget is under the pointer only from
// the second move into a freshly shown window.
void settlePointer(TForm2& form) {
    // Goes to (290, 140) and then (300, 150): two different points, so that the second is a real
    // move. Both have to lie off the links, or a hover would begin before the test asks for one.
    QTest::mouseMove(form.windowHandle(), kOverLogo - QPoint(10, 10));
    QTest::mouseMove(form.windowHandle(), kOverLogo);
}

}  // namespace

// Qt Test runs initTestCase once before the other slots. A slot ending in _data fills a table, and
// the slot of the same name without the suffix then runs once per row.
class TestAbout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void windowHasATitleOnlyAndKeepsItsSize();
    void linksShowAndOpenAddressesThatExist();
    void firstLinkOpensTheInstalledHelpPage();
    void onlyTheHelpLinkReportsThatNothingOpensIt();
    void pointerOverLinkTurnsItBlueUnderlinedAndBack();
    void hoverFontIsAppliedAndTakenBackWhole();
    void anyButtonPressOpensTheAddress_data();
    void anyButtonPressOpensTheAddress();
    void doubleClickOpensOncePerPress();
    void emptyAddressIsHandedOnWithoutAWord();
    void labelWithoutDescriptionShowsDefaultAddressInBlack();
    void showingAgainGivesTheSameWindowInOwnFonts();
    void onlyOkClosesTheWindow_data();
    void onlyOkClosesTheWindow();
};

// XDG_DATA_HOME is searched before XDG_DATA_DIRS, so it is pointed away from the user's own data,
// which could otherwise be found in place of the build's. Both must be set before a form looks for
// its help page.
void TestAbout::initTestCase() {
    // The test runs from its own folder; the build's data is found as an
    // installed program's data is found under XDG_DATA_DIRS.
    qputenv("XDG_DATA_HOME", QByteArray(ZORVANE_BUILD_SHARE "/no-such-folder"));
    qputenv("XDG_DATA_DIRS", QByteArray(ZORVANE_BUILD_SHARE));
}

void TestAbout::firstLinkOpensTheInstalledHelpPage() {
    RecordingMessages recorder;
    TForm2 form;
    const QUrl page(form.URLLabel1->URL);
    QVERIFY2(page.isLocalFile(), qPrintable(form.URLLabel1->URL));
    // Canonical paths make the comparison independent of symbolic links and ".." in the build
    // folder. A file that does not exist gives an empty path, so it is the open below that proves
    // the page is there.
    QCOMPARE(
        QFileInfo(page.toLocalFile()).canonicalFilePath(),
        QFileInfo(QStringLiteral(ZORVANE_BUILD_SHARE "/zorvane/help.html")).canonicalFilePath());
    QFile file(page.toLocalFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("<html"));
    QCOMPARE(form.URLLabel1->text(), QStringLiteral("zorvane/help.html"));
    QTest::mouseClick(form.URLLabel1, Qt::LeftButton);
    QCOMPARE(recorder.openedUrls, QStringList{page.toString()});
}

void TestAbout::onlyTheHelpLinkReportsThatNothingOpensIt() {
    RecordingMessages recorder;
    recorder.urlsOpen = false;
    TForm2 form;
    // The second link goes first, while the list of boxes is still empty, so that the single box
    // counted at the end can only come from the help link.
    QTest::mouseClick(form.URLLabel2, Qt::LeftButton);
    QCOMPARE(recorder.errorBoxes, QStringList());
    QTest::mouseClick(form.URLLabel1, Qt::LeftButton);
    QCOMPARE(recorder.openedUrls, QStringList({form.URLLabel2->URL, form.URLLabel1->URL}));
    QCOMPARE(recorder.errorBoxes.size(), 1);
    QVERIFY2(recorder.errorBoxes[0].contains(QUrl(form.URLLabel1->URL).toLocalFile()),
             qPrintable(recorder.errorBoxes[0]));
}

void TestAbout::windowHasATitleOnlyAndKeepsItsSize() {
    TForm2 form;
    QCOMPARE(form.windowTitle(), QStringLiteral("About Zorvane"));
    // Equal minimum and maximum sizes are what stop the user from resizing the window.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinMaxButtonsHint));
    QVERIFY(!form.Logo->pixmap().isNull());
    QVERIFY(form.BitBtn1->isDefault());

    // Labels over the picture, the button over both.
    const QObjectList& stack = form.children();
    // Qt paints sibling widgets in the order of children(), so a higher index lies on top.
    QVERIFY(stack.indexOf(form.Logo) < stack.indexOf(form.URLLabel1));
    QVERIFY(stack.indexOf(form.URLLabel2) < stack.indexOf(form.BitBtn1));

    for (TURLLabel* label : {form.URLLabel1, form.URLLabel2}) {
        QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(!label->autoFillBackground());
        QCOMPARE(textColour(*label), kOlive);
        // Sized to the caption, and clear of the window's right edge.
        QCOMPARE(label->size(), label->sizeHint());
        QVERIFY(label->geometry().right() < form.width());
    }
    // right() is the last column inside the label: x 10 and width 100 give 109, so the next link
    // may start at 110 at the earliest. The strict comparison rules out any overlap.
    QVERIFY(form.URLLabel1->geometry().right() < form.URLLabel2->x());

    // Both sides are booleans, so this demands focus for the button and also refuses it for every
    // other child widget.
    for (QWidget* child : form.findChildren<QWidget*>())
        QCOMPARE(child->focusPolicy() != Qt::NoFocus, child == form.BitBtn1);
}

void TestAbout::linksShowAndOpenAddressesThatExist() {
    TForm2 form;
    // Names that the internet keeps for examples and tests lead nowhere.
    const QStringList reserved = {"example",     "test",        "invalid",    "localhost",
                                  "example.com", "example.net", "example.org"};
    for (TURLLabel* label : {form.URLLabel1, form.URLLabel2}) {
        // Strict mode rejects a malformed address, where the default mode would quietly correct
        // it.
        const QUrl address(label->URL, QUrl::StrictMode);
        QVERIFY2(address.isValid(), qPrintable(label->URL));
        if (address.isLocalFile()) {
            QVERIFY2(QFileInfo::exists(address.toLocalFile()), qPrintable(label->URL));
        } else {
            QCOMPARE(address.scheme(), QStringLiteral("https"));
            const QString host = address.host();
            QVERIFY2(host.contains(QLatin1Char('.')), qPrintable(host));
            for (const QString& name : reserved)
                QVERIFY2(host != name && !host.endsWith('.' + name), qPrintable(host));
            // The caption is the address without its scheme or final slash.
            QVERIFY2(label->URL.contains(label->text()), qPrintable(label->text()));
            QVERIFY(label->text().startsWith(host));
            QVERIFY2(!label->text().endsWith(QLatin1Char('/')), qPrintable(label->text()));
        }
    }
    QVERIFY(form.URLLabel1->URL != form.URLLabel2->URL);
}

void TestAbout::pointerOverLinkTurnsItBlueUnderlinedAndBack() {
    TForm2 form;
    showAndWait(form);
    QWindow* window = form.windowHandle();
    TURLLabel& label = *form.URLLabel1;
    const QPoint overLink = centreInWindow(label);
    // The resting point must miss both links, or moving there would not count as leaving the first
    // one.
    QVERIFY(!label.geometry().contains(kOverLogo));
    QVERIFY(!form.URLLabel2->geometry().contains(kOverLogo));

    settlePointer(form);
    // Read only after the pointer has settled on the picture, so that this is the label's own font
    // and not the hover font.
    const TCustomFont own = label.currentFont();
    // Later rounds show that leaving brings back a state from which the next entry works just the
    // same.
    for (int round = 1; round <= 3; ++round) {
        QTest::mouseMove(window, overLink);
        QCOMPARE(textColour(label), kBlue);
        QVERIFY(label.font().underline());

        QTest::mouseMove(window, kOverLogo);
        QCOMPARE(textColour(label), kOlive);
        QVERIFY(!label.font().underline());
        QCOMPARE(label.currentFont(), own);
    }
    // The other link never saw the pointer.
    QCOMPARE(textColour(*form.URLLabel2), kOlive);
}

void TestAbout::hoverFontIsAppliedAndTakenBackWhole() {
    TURLLabel label;
    QFont ownFont(QStringLiteral("DejaVu Sans"));
    ownFont.setPixelSize(13);
    const TCustomFont own{ownFont, kOlive};
    label.applyFont(own);
    QCOMPARE(label.currentFont(), own);

    QFont hoverFont(QStringLiteral("DejaVu Sans Mono"));
    hoverFont.setPixelSize(30);
    hoverFont.setBold(true);
    hoverFont.setItalic(true);
    hoverFont.setStrikeOut(true);
    // Differs from the own font in face, size, bold, italic, strike-out and colour, so a part that
    // is not applied, or not taken back, fails a comparison below.
    label.MouseOverFont = {hoverFont, QColor(200, 0, 0)};

    const int ownWidth = label.width();
    for (int round = 1; round <= 2; ++round) {
        sendEnter(label);
        // QFontInfo reports the face really in use, not the one asked for, so DejaVu Sans Mono has
        // to be installed for this to pass.
        QCOMPARE(QFontInfo(label.font()).family(), QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(QFontInfo(label.font()).pixelSize(), 30);
        QVERIFY(label.font().bold() && label.font().italic() && label.font().strikeOut());
        // The underline belongs to the hover font's value; hovering adds none to a MouseOverFont
        // that has none.
        QVERIFY(!label.font().underline());
        QCOMPARE(textColour(label), QColor(200, 0, 0));
        // The larger font widens the label to its caption.
        QCOMPARE(label.size(), label.sizeHint());
        QVERIFY(label.width() > ownWidth);

        sendLeave(label);
        QCOMPARE(label.currentFont(), own);
        QCOMPARE(label.width(), ownWidth);
    }
}

// Links are given by number because no form exists yet when the rows are built.
void TestAbout::anyButtonPressOpensTheAddress_data() {
    QTest::addColumn<int>("link");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("first link, left button") << 1 << Qt::LeftButton;
    QTest::newRow("first link, right button") << 1 << Qt::RightButton;
    QTest::newRow("second link, middle button") << 2 << Qt::MiddleButton;
    QTest::newRow("second link, right button") << 2 << Qt::RightButton;
}

void TestAbout::anyButtonPressOpensTheAddress() {
    QFETCH(int, link);
    QFETCH(Qt::MouseButton, button);
    RecordingMessages recorder;
    TForm2 form;
    TURLLabel* label = link == 1 ? form.URLLabel1 : form.URLLabel2;

    QTest::mousePress(label, button);
    // Checked before the release: the press alone opens the address.
    QCOMPARE(recorder.openedUrls, QStringList{label->URL});
    // The release must add nothing. The count goes 1 after the press, still 1 here, and 2 after
    // the click that follows, which also shows that Shift and the position on the label make no
    // difference.
    QTest::mouseRelease(label, button);
    QTest::mouseClick(label, button, Qt::ShiftModifier, QPoint(2, 2));
    QCOMPARE(recorder.openedUrls, QStringList({label->URL, label->URL}));
    QVERIFY(recorder.errorBoxes.isEmpty() && recorder.errorReports.isEmpty());
}

void TestAbout::doubleClickOpensOncePerPress() {
    RecordingMessages recorder;
    TForm2 form;
    showAndWait(form);
    const QPoint overLink = centreInWindow(*form.URLLabel2);

    // Through the window, so that Qt itself turns the second press into a double click.
    QTest::mouseDClick(form.windowHandle(), Qt::LeftButton, {}, overLink);
    QCOMPARE(recorder.openedUrls, QStringList({form.URLLabel2->URL, form.URLLabel2->URL}));
    QTest::mouseDClick(form.windowHandle(), Qt::RightButton, {}, overLink);
    // Each double click holds two presses, so two addresses from the left button and two from the
    // right make four.
    QCOMPARE(recorder.openedUrls.size(), 4);
}

void TestAbout::emptyAddressIsHandedOnWithoutAWord() {
    RecordingMessages recorder;
    TURLLabel label;
    label.URL.clear();
    QTest::mouseClick(&label, Qt::LeftButton);
    // One empty entry is expected, not an empty list: the label passes the address on without
    // checking it.
    QCOMPARE(recorder.openedUrls, QStringList{QString()});
    QVERIFY(recorder.errorBoxes.isEmpty() && recorder.errorReports.isEmpty());
}

void TestAbout::labelWithoutDescriptionShowsDefaultAddressInBlack() {
    // A QLabel without text, whose width is the measure that the caption must exceed below.
    QLabel plain;
    TURLLabel label;
    QCOMPARE(label.text(), TURLLabel::DefaultURL);
    QCOMPARE(label.URL, TURLLabel::DefaultURL);
    QVERIFY(QUrl(label.URL).isValid() && QUrl(label.URL).scheme() == QStringLiteral("https"));
    QCOMPARE(textColour(label), QColor(0, 0, 0));
    QVERIFY(!label.font().bold() && !label.font().italic() && !label.font().underline());
    QCOMPARE(label.size(), label.sizeHint());
    QVERIFY(label.width() > plain.sizeHint().width());

    const TCustomFont own = label.currentFont();
    // Resolved before the hover, to be compared with the face and pixel size in use during it.
    const QFontInfo ownFace(label.font());
    sendEnter(label);
    QCOMPARE(textColour(label), kBlue);
    QVERIFY(label.font().underline());
    // The face and size of the font it had at construction.
    QCOMPARE(label.font().family(), own.Font.family());
    QCOMPARE(QFontInfo(label.font()).family(), ownFace.family());
    QCOMPARE(QFontInfo(label.font()).pixelSize(), ownFace.pixelSize());

    sendLeave(label);
    QCOMPARE(label.currentFont(), own);

    // An entry Qt repeats without a leave must not make the hover font our own.
    sendEnter(label);
    sendEnter(label);
    sendLeave(label);
    QCOMPARE(label.currentFont(), own);
}

void TestAbout::showingAgainGivesTheSameWindowInOwnFonts() {
    TForm2 form;
    // A QPointer turns null when its object is destroyed, so the comparisons below prove that a
    // second showing reuses the same label.
    const QPointer<TURLLabel> link = form.URLLabel1;
    const TCustomFont own1 = form.URLLabel1->currentFont();
    const TCustomFont own2 = form.URLLabel2->currentFont();

    // The first showing ends with the pointer still on a link, so the font checks of the second
    // prove that no hover look outlives the closing.
    for (int showing = 1; showing <= 2; ++showing) {
        showAndWait(form);
        QVERIFY(form.isVisible());
        QCOMPARE(form.URLLabel1, link.data());
        QCOMPARE(form.URLLabel1->currentFont(), own1);
        QCOMPARE(form.URLLabel2->currentFont(), own2);
        QCOMPARE(QApplication::focusWidget(), form.BitBtn1);

        // Leave the pointer on a link while Enter presses "Ok".
        settlePointer(form);
        QTest::mouseMove(form.windowHandle(), centreInWindow(*form.URLLabel1));
        QCOMPARE(textColour(*form.URLLabel1), kBlue);
        QTest::keyClick(form.BitBtn1, Qt::Key_Return);
        QVERIFY(!form.isVisible());
        // The result is Rejected even though "Ok" closed the window, so it does not tell a caller
        // that the button was pressed.
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }
    QVERIFY(!link.isNull());
}

void TestAbout::onlyOkClosesTheWindow_data() {
    QTest::addColumn<QString>("attempt");
    QTest::newRow("Escape on the button") << "escape button";
    QTest::newRow("Escape on the window") << "escape window";
    // What a window manager's close button or close key sends.
    QTest::newRow("close request to the window") << "window close";
    QTest::newRow("close of the widget") << "widget close";
}

void TestAbout::onlyOkClosesTheWindow() {
    QFETCH(QString, attempt);
    TForm2 form;
    showAndWait(form);
    // One of these four lines matches each row of the table. A new row needs its own line here,
    // since an unknown string attempts nothing.
    if (attempt == "escape button") QTest::keyClick(form.BitBtn1, Qt::Key_Escape);
    if (attempt == "escape window") QTest::keyClick(&form, Qt::Key_Escape);
    // close() returns false when the window refuses the request, so the refusal itself is checked
    // as well as the visibility below.
    if (attempt == "window close") QVERIFY(!form.windowHandle()->close());
    if (attempt == "widget close") QVERIFY(!form.close());
    // Runs the event loop for a moment, so that a close that was only queued would take effect
    // before the check.
    QTest::qWait(20);
    QVERIFY(form.isVisible());
    form.BitBtn1->click();
    QVERIFY(!form.isVisible());
    // Shown again, it closes the same way.
    showAndWait(form);
    QTest::keyClick(form.BitBtn1, Qt::Key_Return);
    QVERIFY(!form.isVisible());
}

// Supplies main() with a QApplication, which widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestAbout)
#include "test_about.moc"
