// SPDX-License-Identifier: MIT
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "platform/widgets/option_boxes.h"

using zorvane::platform::CheckBox;
using zorvane::platform::ComboBox;

namespace {

// The items start with four different letters, so one typed letter is enough to pick out a single
// item.
const QStringList kAlignments = {QStringLiteral("Left"), QStringLiteral("Center"),
                                 QStringLiteral("Right"), QStringLiteral("Justify")};

// Chooses row `row` in the open list with the mouse, as a user does.
void clickListItem(ComboBox& box, int row) {
    box.showPopup();
    QAbstractItemView* view = box.view();
    // A failed check returns from this helper only; the calling test still goes on to its own
    // comparisons.
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    // The list ignores a release that comes too soon after it opened.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // visualRect gives viewport coordinates, which is why the mouse events go to the viewport and
    // not to the view.
    const QPoint centre = view->visualRect(view->model()->index(row, 0)).center();
    QTest::mouseMove(view->viewport(), centre);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    // Keeps processing events until the list has closed, so the caller compares the state after
    // the choice is complete.
    QTRY_VERIFY(!view->window()->isVisible());
}

}  // namespace

// Each test builds a fresh box, acts on it as the program or as the user, and then compares both
// the final state and the number of signals. The counts matter as much as the state: they show
// whether a change was announced as the user's.
class OptionBoxesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checkBoxSwitches_data();
    void checkBoxSwitches();
    void comboStartsWithoutSelection();
    void comboProgramSelection();
    void comboUserActions_data();
    void comboUserActions();
};

enum class Toggle { ProgramOn, ProgramSameState, ProgramOnOff, Mouse, Space, MouseTwice };
// Lets the enum travel through the QVariant-based test table; it has to stand at namespace scope,
// ahead of the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(Toggle)

void OptionBoxesTest::checkBoxSwitches_data() {
    QTest::addColumn<Toggle>("toggle");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("switches");
    QTest::newRow("program switches on") << Toggle::ProgramOn << true << 1;
    // A new check box is off, so setting it to off changes nothing and no signal is due.
    QTest::newRow("program sets the state it has") << Toggle::ProgramSameState << false << 0;
    QTest::newRow("program on, then off") << Toggle::ProgramOnOff << false << 2;
    QTest::newRow("mouse click") << Toggle::Mouse << true << 1;
    QTest::newRow("two mouse clicks") << Toggle::MouseTwice << false << 2;
    QTest::newRow("space key") << Toggle::Space << true << 1;
}

void OptionBoxesTest::checkBoxSwitches() {
    QFETCH(Toggle, toggle);
    QFETCH(bool, checked);
    QFETCH(int, switches);
    CheckBox box(QStringLiteral("Как список"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy spy(&box, &CheckBox::switched);
    switch (toggle) {
        case Toggle::ProgramOn:
            box.setChecked(true);
            QCOMPARE(spy.count(), 1);  // delivered before setChecked returned
            break;
        case Toggle::ProgramSameState:
            box.setChecked(false);
            break;
        case Toggle::ProgramOnOff:
            box.setChecked(true);
            // Repeats the current state and must stay silent: on, on, off gives two signals, not
            // three.
            box.setChecked(true);
            box.setChecked(false);
            break;
        case Toggle::Mouse:
            QTest::mouseClick(&box, Qt::LeftButton, {}, box.rect().center());
            break;
        case Toggle::MouseTwice:
            QTest::mouseClick(&box, Qt::LeftButton, {}, box.rect().center());
            QTest::mouseClick(&box, Qt::LeftButton, {}, box.rect().center());
            break;
        case Toggle::Space:
            box.setFocus();
            // A check box switches when the space key is released; keyClick sends both the press
            // and the release.
            QTest::keyClick(&box, Qt::Key_Space);
            break;
    }
    QCOMPARE(box.isChecked(), checked);
    // Tells "on, then off" from "never touched": both end unchecked, but with 2 signals against 0.
    QCOMPARE(spy.count(), switches);
}

// QComboBox selects the first item put into an empty box; ours does not, and the window relies on
// it (text "Left", nothing selected).
void OptionBoxesTest::comboStartsWithoutSelection() {
    ComboBox box;
    QSignalSpy clicks(&box, &ComboBox::userSelected);
    QSignalSpy edits(&box, &ComboBox::edited);
    // The text is set before any item exists, so the check below shows that adding items leaves it
    // alone.
    box.setEditText(QStringLiteral("Left"));
    box.addItems(kAlignments);
    QCOMPARE(box.selectedIndex(), -1);
    QCOMPARE(box.currentText(), QStringLiteral("Left"));

    box.clear();  // empties the field too
    QCOMPARE(box.currentText(), QString());
    // The box is empty again, so this repeats the first-item case, now with an empty field.
    box.addItem(QStringLiteral("8"));
    QCOMPARE(box.selectedIndex(), -1);
    QCOMPARE(box.currentText(), QString());
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(edits.count(), 0);
}

void OptionBoxesTest::comboProgramSelection() {
    ComboBox box;
    box.addItems(kAlignments);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy clicks(&box, &ComboBox::userSelected);
    QSignalSpy edits(&box, &ComboBox::edited);

    box.selectIndex(2);
    QCOMPARE(box.selectedIndex(), 2);
    QCOMPARE(box.currentText(), QStringLiteral("Right"));
    // Text set by the program does not touch the selection: the field reads "Rig" while item 2
    // stays selected.
    box.setEditText(QStringLiteral("Rig"));
    QCOMPARE(box.selectedIndex(), 2);
    box.selectIndex(-1);
    QCOMPARE(box.selectedIndex(), -1);
    QCOMPARE(box.currentText(), QString());
    // Gives the next call something to clear; valid indexes end at 3, so 4 is the first one past
    // the end.
    box.selectIndex(1);
    box.selectIndex(4);  // no such item: cleared
    QCOMPARE(box.selectedIndex(), -1);
    QCOMPARE(box.currentText(), QString());
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(edits.count(), 0);

    // The selection made from the program is what the user then moves from.
    box.selectIndex(1);
    box.setFocus();
    QTest::keyClick(box.lineEdit(), Qt::Key_Down);
    QCOMPARE(box.selectedIndex(), 2);
    // Both counts were still 0 before the key press, so this one signal comes from the key alone.
    QCOMPARE(clicks.count(), 1);
}

enum class UserAction { ListItem, DownKey, UpKey, Type, Backspace, PasteText };
Q_DECLARE_METATYPE(UserAction)

void OptionBoxesTest::comboUserActions_data() {
    QTest::addColumn<int>("start");  // selected index before; -1 leaves the text "Left"
    QTest::addColumn<UserAction>("action");
    QTest::addColumn<QString>("input");  // typed or pasted text, or the list row
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("completion");  // the selected part of the field
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("edits");

    QTest::newRow("list: another item") << -1 << UserAction::ListItem << "1" << 1 << "Center"
                                        << "" << 1 << 1;
    // Choosing the same item still counts as an edit, though neither text nor index changes;
    // userSelected needs a new index.
    QTest::newRow("list: the selected item again")
        << 2 << UserAction::ListItem << "2" << 2 << "Right"
        << "" << 0 << 1;
    QTest::newRow("down arrow in the field") << 0 << UserAction::DownKey << "" << 1 << "Center"
                                             << "" << 1 << 1;
    QTest::newRow("up arrow on the first item") << 0 << UserAction::UpKey << "" << 0 << "Left"
                                                << "" << 0 << 0;
    // The typed "c" replaces "Left" and is completed without regard to case. The field takes the
    // item's spelling, "Center", and the added "enter" stays selected so that the next key
    // overwrites it.
    QTest::newRow("typed prefix completes to an item")
        << 0 << UserAction::Type << "c" << 1 << "Center"
        << "enter" << 1 << 1;
    // "c" selects item 1 and "e" replaces the selected "enter". The item stays the same, so there
    // are two edits but one selection.
    QTest::newRow("typing on inside the completion")
        << 0 << UserAction::Type << "ce" << 1 << "Center"
        << "nter" << 1 << 2;
    QTest::newRow("prefix of the item already selected")
        << 1 << UserAction::Type << "C" << 1 << "Center"
        << "enter" << 0 << 1;
    // Seven letters make seven edits, but "J" alone already moves the index from -1 to 3; the
    // other six keep it there.
    QTest::newRow("whole item typed, other case")
        << -1 << UserAction::Type << "JUSTIFY" << 3 << "Justify"
        << "" << 1 << 7;
    // Falling back to -1 is not reported as a user selection.
    QTest::newRow("typed text that is no item") << 0 << UserAction::Type << "x" << -1 << "x"
                                                << "" << 0 << 1;
    // "r" completes to "Right" and selects item 2. Then "x" replaces "ight", which leaves "Rx"
    // with the item's capital, and the selection is dropped without a second userSelected.
    QTest::newRow("prefix then a letter that fits no item")
        << -1 << UserAction::Type << "rx" << -1 << "Rx"
        << "" << 1 << 2;
    // Typing "ri" gives two edits and "Right" with "ght" selected. Backspace removes only that
    // part as the third edit, and the remaining "Ri" must not complete again.
    QTest::newRow("backspace takes the completion away, no completing again")
        << 0 << UserAction::Backspace << "ri" << -1 << "Ri"
        << "" << 1 << 3;
    QTest::newRow("pasted prefix is not completed")
        << 0 << UserAction::PasteText << "Cen" << -1 << "Cen"
        << "" << 0 << 1;
    // Unlike typed text, pasted text keeps its own case: the field stays "right" although item 2,
    // "Right", gets selected.
    QTest::newRow("pasted item text selects it")
        << 0 << UserAction::PasteText << "right" << 2 << "right"
        << "" << 1 << 1;
}

void OptionBoxesTest::comboUserActions() {
    QFETCH(int, start);
    QFETCH(UserAction, action);
    QFETCH(QString, input);
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(QString, completion);
    QFETCH(int, clicks);
    QFETCH(int, edits);

    ComboBox box;
    box.addItems(kAlignments);
    if (start >= 0) {
        box.selectIndex(start);
    } else {
        box.setEditText(QStringLiteral("Left"));
    }
    box.resize(150, box.sizeHint().height());
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setFocus();
    QLineEdit* field = box.lineEdit();
    // Created after the starting state is set, so the preparation does not count towards the
    // expected signals.
    QSignalSpy clickSpy(&box, &ComboBox::userSelected);
    QSignalSpy editSpy(&box, &ComboBox::edited);

    switch (action) {
        case UserAction::ListItem:
            clickListItem(box, input.toInt());
            break;
        case UserAction::DownKey:
            QTest::keyClick(field, Qt::Key_Down);
            break;
        case UserAction::UpKey:
            QTest::keyClick(field, Qt::Key_Up);
            break;
        case UserAction::Type:
            // Selects the starting text so that the first key replaces it instead of adding to it.
            field->selectAll();
            // Sends one key at a time, which is why the table expects one edit for each letter.
            QTest::keyClicks(field, input);
            break;
        case UserAction::Backspace:
            field->selectAll();
            QTest::keyClicks(field, input);
            QTest::keyClick(field, Qt::Key_Backspace);
            break;
        case UserAction::PasteText:
            field->selectAll();
            // Replaces the selected text in a single change, hence one edit however long the input
            // is.
            field->insert(input);  // stands in for the clipboard: a non-typed edit
            break;
    }
    QCOMPARE(box.selectedIndex(), index);
    QCOMPARE(field->text(), text);
    QCOMPARE(field->selectedText(), completion);
    QCOMPARE(clickSpy.count(), clicks);
    QCOMPARE(editSpy.count(), edits);

    // Leaving the field selects nothing by itself (QComboBox would select an
    // item whose text the field holds, as if the user had chosen it).
    box.selectIndex(-1);
    box.setEditText(QStringLiteral("Left"));
    QWidget other;
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    other.setFocus();
    // Sent straight to the field, so Return is tried even though another window has asked for the
    // focus.
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(box.selectedIndex(), -1);
    // Unchanged since the action above: neither the program's reset nor the focus change nor
    // Return may add a signal.
    QCOMPARE(clickSpy.count(), clicks);
    QCOMPARE(editSpy.count(), edits);
}

QTEST_MAIN(OptionBoxesTest)
#include "option_boxes_test.moc"
