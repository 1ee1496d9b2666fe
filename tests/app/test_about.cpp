#include <QApplication>
#include <QEnterEvent>
#include <QFontInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include "app/URLLabel.h"
#include "app/Unit2.h"
#include "platform/widgets/recording_messages.h"

using namespace zorvane::app;
using zorvane::platform::RecordingMessages;
using Style = TCustomFont::TFontStyle;

namespace {

const QColor kOlive(128, 128, 0);
const QColor kBlue(0, 0, 255);

QColor textColour(const QWidget& widget) { return widget.palette().color(QPalette::WindowText); }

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
    QTest::mouseMove(form.windowHandle(), kOverLogo - QPoint(10, 10));
    QTest::mouseMove(form.windowHandle(), kOverLogo);
}

}  // namespace

class TestAbout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void windowIsBuiltAsDescribed();
    void firstLinkOpensTheInstalledHelpPage();
    void pointerOverLinkTurnsItBlueUnderlinedAndBack();
    void hoverFontIsAppliedInOrderAndTakenBackWhole();
    void anyButtonPressOpensTheAddress_data();
    void anyButtonPressOpensTheAddress();
    void doubleClickOpensOncePerPress();
    void emptyAddressIsHandedOnWithoutAWord();
    void labelWithoutDescriptionShowsDefaultAddressInBlack();
    void showingAgainGivesTheSameWindowInOwnFonts();
    void escapeLeavesTheWindowShown();
};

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

void TestAbout::windowIsBuiltAsDescribed() {
    TForm2 form;
    QCOMPARE(form.windowTitle(), QStringLiteral("About Zorvane"));
    QCOMPARE(form.size(), QSize(319, 238));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QCOMPARE(form.pos(), QPoint(367, 249));
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinMaxButtonsHint));

    QCOMPARE(form.Logo->geometry(), QRect(0, 0, 320, 240));
    QVERIFY(!form.Logo->pixmap().isNull());
    QCOMPARE(form.URLLabel1->pos(), QPoint(8, 56));
    QCOMPARE(form.URLLabel2->pos(), QPoint(160, 56));
    QCOMPARE(form.BitBtn1->geometry(), QRect(16, 192, 75, 25));
    QCOMPARE(form.BitBtn1->text(), QStringLiteral("Ok"));
    QVERIFY(form.BitBtn1->isDefault());
    QVERIFY(form.BitBtn1->font().bold());

    // Labels over the picture, the button over both.
    const QObjectList& stack = form.children();
    QVERIFY(stack.indexOf(form.Logo) < stack.indexOf(form.URLLabel1));
    QVERIFY(stack.indexOf(form.URLLabel2) < stack.indexOf(form.BitBtn1));

    for (TURLLabel* label : {form.URLLabel1, form.URLLabel2}) {
        QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(!label->autoFillBackground());
        QCOMPARE(textColour(*label), kOlive);
        QCOMPARE(label->currentFont().CharSet, 204);
        QCOMPARE(label->font().pixelSize(), 13);
        QVERIFY2(label->URL.contains(label->text()), qPrintable(label->text()));
        // Sized to the caption, and clear of the window's right edge.
        QCOMPARE(label->size(), label->sizeHint());
        QVERIFY(label->geometry().right() < form.width());
    }
    QVERIFY(form.URLLabel1->geometry().right() < form.URLLabel2->x());
    QVERIFY(form.URLLabel2->URL.startsWith(QStringLiteral("https://")));

    for (QWidget* child : form.findChildren<QWidget*>())
        QCOMPARE(child->focusPolicy() != Qt::NoFocus, child == form.BitBtn1);
}

void TestAbout::pointerOverLinkTurnsItBlueUnderlinedAndBack() {
    TForm2 form;
    showAndWait(form);
    QWindow* window = form.windowHandle();
    TURLLabel& label = *form.URLLabel1;
    const QPoint overLink = centreInWindow(label);
    QVERIFY(!label.geometry().contains(kOverLogo));
    QVERIFY(!form.URLLabel2->geometry().contains(kOverLogo));

    settlePointer(form);
    const TCustomFont own = label.currentFont();
    for (int round = 1; round <= 3; ++round) {
        QTest::mouseMove(window, overLink);
        QCOMPARE(textColour(label), kBlue);
        QVERIFY(label.font().underline());
        QCOMPARE(label.currentFont().CharSet, 1);

        QTest::mouseMove(window, kOverLogo);
        QCOMPARE(textColour(label), kOlive);
        QVERIFY(!label.font().underline());
        QCOMPARE(label.currentFont(), own);
    }
    // The other link never saw the pointer.
    QCOMPARE(textColour(*form.URLLabel2), kOlive);
}

void TestAbout::hoverFontIsAppliedInOrderAndTakenBackWhole() {
    TURLLabel label;
    const int dpi = label.logicalDpiY();
    TCustomFont own;
    own.CharSet = 204;
    own.Color = kOlive;
    own.Height = -qRound(10 * dpi / 72.0);
    own.Name = QStringLiteral("DejaVu Sans");
    own.Pitch = TCustomFont::TFontPitch::Variable;
    own.Size = 10;
    label.applyFont(own);
    QCOMPARE(label.currentFont(), own);

    TCustomFont hover;
    hover.CharSet = 238;
    hover.Color = QColor(200, 0, 0);
    hover.Height = -30;
    hover.Name = QStringLiteral("DejaVu Sans Mono");
    hover.Pitch = TCustomFont::TFontPitch::Fixed;
    hover.Size = 8;
    hover.Style = Style::Bold | Style::Italic | Style::StrikeOut;
    label.MouseOverFont = hover;

    const int sizePixels = qRound(8 * dpi / 72.0);
    const int narrowWidth = label.width();
    for (int round = 1; round <= 2; ++round) {
        sendEnter(label);
        // Size comes after Height and wins.
        QCOMPARE(label.font().pixelSize(), sizePixels);
        QVERIFY(label.font().fixedPitch());
        QVERIFY(label.font().bold() && label.font().italic() && label.font().strikeOut());
        QVERIFY(!label.font().underline());
        QCOMPARE(label.font().family(), hover.Name);
        QCOMPARE(textColour(label), hover.Color);
        QCOMPARE(label.currentFont().CharSet, 238);
        QCOMPARE(label.size(), label.sizeHint());

        sendLeave(label);
        QCOMPARE(label.currentFont(), own);
        QCOMPARE(label.width(), narrowWidth);
    }
}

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
    QCOMPARE(recorder.openedUrls, QStringList{label->URL});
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
    QCOMPARE(recorder.openedUrls.size(), 4);
}

void TestAbout::emptyAddressIsHandedOnWithoutAWord() {
    RecordingMessages recorder;
    TURLLabel label;
    label.URL.clear();
    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(recorder.openedUrls, QStringList{QString()});
    QVERIFY(recorder.errorBoxes.isEmpty() && recorder.errorReports.isEmpty());
}

void TestAbout::labelWithoutDescriptionShowsDefaultAddressInBlack() {
    QLabel plain;
    TURLLabel label;
    QCOMPARE(label.text(), TURLLabel::DefaultURL);
    QCOMPARE(label.URL, TURLLabel::DefaultURL);
    QVERIFY(QUrl(label.URL).isValid() && QUrl(label.URL).scheme() == QStringLiteral("https"));
    QCOMPARE(textColour(label), QColor(0, 0, 0));
    QCOMPARE(label.currentFont().Style, TCustomFont::TFontStyles{});
    QCOMPARE(label.size(), label.sizeHint());
    QVERIFY(label.width() > plain.sizeHint().width());

    const TCustomFont own = label.currentFont();
    const QFontInfo ownFace(label.font());
    sendEnter(label);
    QCOMPARE(textColour(label), kBlue);
    QVERIFY(label.font().underline());
    const TCustomFont hovering = label.currentFont();
    QCOMPARE(hovering.Name, own.Name);
    QCOMPARE(hovering.CharSet, own.CharSet);
    QCOMPARE(hovering.Pitch, own.Pitch);
    QCOMPARE(hovering.Size, own.Size);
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
    const QPointer<TURLLabel> link = form.URLLabel1;
    const TCustomFont own1 = form.URLLabel1->currentFont();
    const TCustomFont own2 = form.URLLabel2->currentFont();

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
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }
    QVERIFY(!link.isNull());
}

void TestAbout::escapeLeavesTheWindowShown() {
    TForm2 form;
    showAndWait(form);
    QTest::keyClick(form.BitBtn1, Qt::Key_Escape);
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(form.isVisible());
    form.BitBtn1->click();
    QVERIFY(!form.isVisible());
}

QTEST_MAIN(TestAbout)
#include "test_about.moc"
