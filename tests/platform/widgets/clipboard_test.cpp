// SPDX-License-Identifier: MIT
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include "platform/widgets/clipboard.h"
#include "platform/widgets/memo.h"
#include "platform/widgets/option_boxes.h"

using namespace zorvane::platform;

// Checks that a clipboard command sent to a window acts on the control that has the focus and
// leaves the others alone. Each table row names a focused control and a command, and the test
// builds a new window, sets focus, selections and clipboard in that order, sends the command and
// compares both texts, the clipboard and the change signals. Rows without a text control in focus
// must leave everything as it was. The declaration below lets the command type be a column of that
// table.
Q_DECLARE_METATYPE(ClipboardCommand)

namespace {

// A window like the main one: a memo, a combo box, a button; the memo holds
// "alpha beta" with "beta" selected, the box's field "12" with "2" selected.
class Window : public QWidget {
public:
    // The layout hands the three controls to the window as children, so the window deletes them
    // and the plain pointers stay valid as long as it lives.
    Window() {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(memo = new Memo);
        layout->addWidget(box = new ComboBox);
        layout->addWidget(button = new QPushButton(QStringLiteral("Очистить поле ввода")));
        box->addItems({QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("14")});
        memo->setText("alpha beta");
        box->selectIndex(1);
    }
    // After the focus has moved: a line edit drops its selection when it
    // loses the focus.
    void selectParts() {
        QTextCursor selection(memo->document());
        // The anchor goes to 6 and the caret to 10, which covers "beta" in "alpha beta".
        selection.setPosition(6);
        selection.setPosition(10, QTextCursor::KeepAnchor);
        memo->setTextCursor(selection);
        // Start 1 and length 1 select the "2" of "12".
        box->lineEdit()->setSelection(1, 1);
    }
    Memo* memo;
    ComboBox* box;
    QPushButton* button;
};

}  // namespace

class ClipboardTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandGoesToTheFocusedControl_data();
    void commandGoesToTheFocusedControl();
    void noWindowDoesNothing();
};

void ClipboardTest::commandGoesToTheFocusedControl_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<ClipboardCommand>("command");
    QTest::addColumn<QByteArray>("memoText");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<QString>("clipboard");
    // Signals are counted for both controls, so a command that reached the wrong one shows even if
    // its text came out the same.
    QTest::addColumn<int>("memoChanges");
    QTest::addColumn<int>("boxEdits");

    QTest::newRow("cut in the memo")
        << "memo" << ClipboardCommand::Cut << QByteArray("alpha ") << "12"
        << "beta" << 1 << 0;
    QTest::newRow("copy in the memo")
        << "memo" << ClipboardCommand::Copy << QByteArray("alpha beta") << "12"
        << "beta" << 0 << 0;
    QTest::newRow("paste lines in the memo")
        << "memo" << ClipboardCommand::Paste << QByteArray("alpha x\r\ny") << "12"
        << "x\ny" << 1 << 0;
    QTest::newRow("cut in the box's field")
        << "box" << ClipboardCommand::Cut << QByteArray("alpha beta") << "1"
        << "2" << 0 << 1;
    QTest::newRow("copy in the box's field")
        << "box" << ClipboardCommand::Copy << QByteArray("alpha beta") << "12"
        << "2" << 0 << 0;
    // The "2" of "12" gives way to the pasted text, and the field keeps the line feed: "1x\ny".
    QTest::newRow("paste in the box's field")
        << "box" << ClipboardCommand::Paste << QByteArray("alpha beta") << "1x\ny"
        << "x\ny" << 0 << 1;
    QTest::newRow("paste with the button focused")
        << "button" << ClipboardCommand::Paste << QByteArray("alpha beta") << "12"
        << "x\ny" << 0 << 0;
    // The clipboard still holds what the test put there, so a cut that found no text control has
    // not emptied or replaced it.
    QTest::newRow("cut with the button focused")
        << "button" << ClipboardCommand::Cut << QByteArray("alpha beta") << "12"
        << "x\ny" << 0 << 0;
    QTest::newRow("paste with no control focused")
        << "" << ClipboardCommand::Paste << QByteArray("alpha beta") << "12"
        << "x\ny" << 0 << 0;
}

void ClipboardTest::commandGoesToTheFocusedControl() {
    QFETCH(QString, focus);
    QFETCH(ClipboardCommand, command);
    QFETCH(QByteArray, memoText);
    QFETCH(QString, boxText);
    QFETCH(QString, clipboard);
    QFETCH(int, memoChanges);
    QFETCH(int, boxEdits);

    Window window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (focus == "memo") window.memo->setFocus();
    if (focus == "box") window.box->setFocus();
    if (focus == "button") window.button->setFocus();
    if (focus.isEmpty()) window.focusWidget()->clearFocus();
    // Focus must be missing in exactly the row that asks for none, or that row would test a
    // focused control.
    QCOMPARE(window.focusWidget() == nullptr, focus.isEmpty());
    window.selectParts();
    QGuiApplication::clipboard()->setText(QStringLiteral("x\ny"));
    // The spies start after the setup, whose own text changes would otherwise be counted.
    QSignalSpy memoSpy(window.memo, &Memo::changed);
    QSignalSpy boxSpy(window.box, &ComboBox::edited);

    sendClipboardCommand(&window, command);
    QCOMPARE(QByteArray::fromStdString(window.memo->text()), memoText);
    QCOMPARE(window.box->currentText(), boxText);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    QCOMPARE(memoSpy.count(), memoChanges);
    QCOMPARE(boxSpy.count(), boxEdits);
}

void ClipboardTest::noWindowDoesNothing() {
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    // The text set before must survive a cut that has no window to look for a focused control in.
    sendClipboardCommand(nullptr, ClipboardCommand::Cut);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

QTEST_MAIN(ClipboardTest)
#include "clipboard_test.moc"
