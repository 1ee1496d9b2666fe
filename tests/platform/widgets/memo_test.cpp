// SPDX-License-Identifier: MIT
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QtTest>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/widgets/memo.h"

using zorvane::platform::Memo;
using Lines = QList<QByteArray>;

namespace {

// Checks how a text pane cuts its text into display lines, edits it by display line index and
// reports changes. Most tests use a shown pane ten characters wide in a monospaced font, so that
// the expected breaks can be counted by hand. Text goes in and out as UTF-8 with CR LF between
// paragraphs, while soft breaks appear only in the lines. The cache test has no hand-written
// lines: it compares the pane after each kind of edit with a new pane given the same text, font,
// wrap mode and size.
constexpr int kColumns = 10;

// A size in pixels keeps the character width independent of the screen's resolution, which a size
// in points would not.
QFont fixedFont(int pixels = 12) {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(pixels);
    return font;
}

// Memo width whose viewport holds exactly `columns` characters of the font in
// one display line (half a character to spare, so rounding cannot tip it).
int widthFor(const Memo& memo, int columns, const QFont& font) {
    const qreal advance = QFontMetricsF(font).horizontalAdvance(u'x');
    // With a margin of 4 and an advance of 7 pixels, 10 columns give 8 + 73.5, rounded up to 82.
    // Ten characters need 78 and fit; an eleventh would need 85.
    const int viewport = qCeil(2 * memo.document()->documentMargin() + advance * (columns + 0.5));
    // The scroll bar's width is added, so the viewport has the computed width only while the bar
    // takes up its place.
    return viewport + 2 * memo.frameWidth() + memo.verticalScrollBar()->sizeHint().width();
}

// Gives null when the window is not exposed in time. QVERIFY cannot be used in a function that
// returns a value, so each caller has to check the pointer before using it.
std::unique_ptr<Memo> shownMemo(int columns = kColumns) {
    auto memo = std::make_unique<Memo>();
    memo->setFont(fixedFont());
    // The font has to be set first, as the width is measured from it.
    memo->resize(widthFor(*memo, columns, memo->font()), 200);
    memo->show();
    if (!QTest::qWaitForWindowExposed(memo.get())) return nullptr;
    return memo;
}

// Turns the lines into a list type that QCOMPARE can compare and print, down to the index of the
// first difference.
Lines toList(const std::vector<std::string>& lines) {
    Lines list;
    for (const auto& line : lines) list.append(QByteArray::fromStdString(line));
    return list;
}

std::string bytes(const QByteArray& array) { return array.toStdString(); }

// QTest::keyClicks takes ASCII only; a Cyrillic key press carries its text.
void typeText(QWidget* widget, const QString& text) {
    // Goes by UTF-16 units, so a character outside the basic plane would be torn into two key
    // events; the letters typed here take one unit each.
    for (const QChar ch : text) {
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Lines that a fresh memo of the same size and font gives for the same text:
// what the cached lines must always agree with.
Lines freshLines(const Memo& memo) {
    // This memo is never shown and relies on a hidden memo wrapping like a shown one, which has
    // its own test. A further setting that moves line breaks would have to be copied here as well,
    // or the comparison would fail for the wrong reason.
    Memo fresh;
    fresh.setFont(memo.font());
    fresh.setWordWrapMode(memo.wordWrapMode());
    fresh.resize(memo.size());
    fresh.setText(memo.text());
    return toList(fresh.lines());
}

}  // namespace

// Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
// row, so a test starts with a new memo in each row.
class MemoTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void displayLines_data();
    void displayLines();
    void hiddenMemoWrapsAtItsViewportWidth();
    void rewrapsOnWidthAndFontWithoutEvent();
    void lineEditing_data();
    void lineEditing();
    void setTextAndClear_data();
    void setTextAndClear();
    void userChangesRaiseOneEvent_data();
    void userChangesRaiseOneEvent();
    void cachedLinesFollowEdits_data();
    void cachedLinesFollowEdits();
    void optionChangePairLeavesCaretAndUndo();
};

void MemoTest::displayLines_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Lines>("lines");
    QTest::newRow("empty text") << QByteArray("") << Lines{};
    QTest::newRow("one letter") << QByteArray("Я") << Lines{"Я"};
    QTest::newRow("final break not counted") << QByteArray("Я\r\n") << Lines{"Я"};
    QTest::newRow("empty line before final break") << QByteArray("Я\r\n\r\n") << Lines{"Я", ""};
    QTest::newRow("only a break") << QByteArray("\r\n") << Lines{""};
    QTest::newRow("exactly full line") << QByteArray("abcdefghij") << Lines{"abcdefghij"};
    // "abc def " takes eight of the ten columns and "ghi" would need eleven, so the break falls
    // before it. The blank stays with the first line, which means the lines joined together give
    // the paragraph back.
    QTest::newRow("wrap at a word")
        << QByteArray("abc def ghi jkl") << Lines{"abc def ", "ghi jkl"};
    // The blank is the eleventh character: it hangs over the edge instead of opening the next
    // line.
    QTest::newRow("blank at the soft break ends the first line")
        << QByteArray("abcdefghij klm") << Lines{"abcdefghij ", "klm"};
    // абвгдежзийклмн: a word longer than the line breaks anywhere.
    QTest::newRow("long word") << QByteArray("абвгдежзийклмн") << Lines{"абвгдежзий", "клмн"};
    QTest::newRow("wrapped paragraph then another")
        << QByteArray("one two three four\r\nfive\r\n") << Lines{"one two ", "three four", "five"};
    QTest::newRow("empty lines in between")
        << QByteArray("a\r\n\r\n\r\nb") << Lines{"a", "", "", "b"};
    // U+0098 is written as its UTF-8 bytes C2 98. QPlainTextEdit::toPlainText() turns a no-break
    // space into a plain blank, so lines taken from it would fail this row.
    QTest::newRow("0x98, no-break space, 0xFF survive") << QByteArray(
                                                               "\xC2\x98"
                                                               "\u00A0я")
                                                        << Lines{
                                                               "\xC2\x98"
                                                               "\u00A0я"};
}

void MemoTest::displayLines() {
    QFETCH(QByteArray, text);
    QFETCH(Lines, lines);
    const auto memo = shownMemo();
    QVERIFY(memo);
    memo->setText(bytes(text));
    QCOMPARE(toList(memo->lines()), lines);
    // The count is a separate call and has to agree with the list, also for empty text, where both
    // are 0.
    QCOMPARE(memo->lineCount(), lines.size());
}

// Never shown, a QPlainTextEdit does not wrap at all; the memo wraps at the
// width its viewport gets at the current size, and showing keeps those lines.
void MemoTest::hiddenMemoWrapsAtItsViewportWidth() {
    const auto shown = shownMemo();
    QVERIFY(shown);
    const std::string text = "one two three four five six seven\r\neight nine ten eleven";
    shown->setText(text);

    Memo hidden;
    hidden.setFont(shown->font());
    hidden.resize(shown->size());
    hidden.setText(text);
    const Lines before = toList(hidden.lines());
    QCOMPARE(before, toList(shown->lines()));
    // The text has two paragraphs, so more than two lines prove that it was wrapped; otherwise two
    // unwrapped memos would agree as well.
    QVERIFY(before.size() > 2);
    QCOMPARE(hidden.viewport()->width(), shown->viewport()->width());

    hidden.show();
    QVERIFY(QTest::qWaitForWindowExposed(&hidden));
    QCOMPARE(toList(hidden.lines()), before);
}

// A new width or font moves soft breaks but not the text, so the lines must follow at once while
// no change is reported.
void MemoTest::rewrapsOnWidthAndFontWithoutEvent() {
    const auto memo = shownMemo();
    QVERIFY(memo);
    memo->setText("abc def ghi jkl mno");
    QCOMPARE(toList(memo->lines()), (Lines{"abc def ", "ghi jkl ", "mno"}));
    QSignalSpy changes(memo.get(), &Memo::changed);

    // The text has 19 characters and fits a line of 20 columns.
    memo->resize(widthFor(*memo, 20, memo->font()), memo->height());
    QCOMPARE(toList(memo->lines()), (Lines{"abc def ghi jkl mno"}));

    memo->setFont(fixedFont(24));  // twice the advance: half the columns
    // The width held 20.5 characters of the small font and holds about 10.25 of the one twice as
    // large, so the first breaks return.
    QCOMPARE(toList(memo->lines()), (Lines{"abc def ", "ghi jkl ", "mno"}));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(memo->text(), "abc def ghi jkl mno");
}

// Picks the call that a table row makes; Append ignores the row's index and Delete its line.
enum class Edit { Insert, Append, Delete };
Q_DECLARE_METATYPE(Edit)

void MemoTest::lineEditing_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("after");

    // Appending an empty line to empty text still adds its break, which makes the text count one
    // empty line.
    QTest::newRow("append to empty")
        << QByteArray("") << Edit::Append << 0 << QByteArray("") << QByteArray("\r\n");
    QTest::newRow("delete the one break")
        << QByteArray("\r\n") << Edit::Delete << 0 << QByteArray() << QByteArray("");
    QTest::newRow("append empty after a letter")
        << QByteArray("Я") << Edit::Append << 0 << QByteArray("") << QByteArray("Я\r\n");
    // "Я\r\n" counts one line, number 0. Index 1 names the place after the final break, where
    // there is nothing to delete.
    QTest::newRow("delete the empty line after a final break")
        << QByteArray("Я\r\n") << Edit::Delete << 1 << QByteArray() << QByteArray("Я\r\n");
    QTest::newRow("insert empty first line")
        << QByteArray("Ж") << Edit::Insert << 0 << QByteArray("") << QByteArray("\r\nЖ");
    QTest::newRow("delete empty first line")
        << QByteArray("\r\nЖ") << Edit::Delete << 0 << QByteArray() << QByteArray("Ж");
    // After a final break the new line brings its own break, "x\r\n". In the next row the last
    // line is open, so the break goes in front of "c" and the text stays open at its end.
    QTest::newRow("append after a final break")
        << QByteArray("a\r\n") << Edit::Append << 0 << QByteArray("x") << QByteArray("a\r\nx\r\n");
    QTest::newRow("append to a last line without break")
        << QByteArray("a\r\nb") << Edit::Append << 0 << QByteArray("c")
        << QByteArray("a\r\nb\r\nc");
    QTest::newRow("insert between lines") << QByteArray("a\r\nb") << Edit::Insert << 1
                                          << QByteArray("x") << QByteArray("a\r\nx\r\nb");
    QTest::newRow("insert at a wrapped continuation")
        << QByteArray("abc def ghi jkl") << Edit::Insert << 1 << QByteArray("X")
        << QByteArray("abc def X\r\nghi jkl");
    // The lone CR and the lone LF each become a CR LF, and one more closes the inserted line,
    // which gives three breaks in all.
    QTest::newRow("insert a line holding breaks")
        << QByteArray("") << Edit::Insert << 0 << QByteArray("x\ry\nz")
        << QByteArray("x\r\ny\r\nz\r\n");
    QTest::newRow("insert past the end")
        << QByteArray("a") << Edit::Insert << 2 << QByteArray("x") << QByteArray("a");
    // Empty text counts no lines, and index 1 is already out of range, so nothing is inserted.
    QTest::newRow("insert after an empty last line")
        << QByteArray("") << Edit::Insert << 1 << QByteArray("x") << QByteArray("");
    QTest::newRow("insert at a negative index")
        << QByteArray("a") << Edit::Insert << -1 << QByteArray("x") << QByteArray("a");
    // Only the eight characters of "abc def " go. There is no hard break behind them to remove,
    // and the rest of the paragraph stays.
    QTest::newRow("delete the first part of a wrapped line")
        << QByteArray("abc def ghi jkl") << Edit::Delete << 0 << QByteArray()
        << QByteArray("ghi jkl");
    QTest::newRow("delete the last part of a wrapped line")
        << QByteArray("abc def ghi jkl") << Edit::Delete << 1 << QByteArray()
        << QByteArray("abc def ");
    QTest::newRow("delete a middle line")
        << QByteArray("a\r\nb\r\nc") << Edit::Delete << 1 << QByteArray() << QByteArray("a\r\nc");
    // The break in front of the deleted line belongs to the line before it and stays.
    QTest::newRow("delete a last line without break")
        << QByteArray("a\r\nb") << Edit::Delete << 1 << QByteArray() << QByteArray("a\r\n");
    QTest::newRow("delete past the end")
        << QByteArray("a") << Edit::Delete << 2 << QByteArray() << QByteArray("a");
    QTest::newRow("delete at a negative index")
        << QByteArray("a") << Edit::Delete << -1 << QByteArray() << QByteArray("a");
}

// One change event exactly when the text changes, delivered before the call
// returns, with the new text already in place.
void MemoTest::lineEditing() {
    QFETCH(QByteArray, before);
    QFETCH(Edit, edit);
    QFETCH(int, index);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, after);
    const auto memo = shownMemo();
    QVERIFY(memo);
    memo->setText(bytes(before));
    QCOMPARE(QByteArray::fromStdString(memo->text()), before);

    // Keeps the text as the receiver sees it during the signal, so a single comparison covers the
    // number of events and whether the new text was already there.
    std::vector<std::string> seen;
    // Declared after the list and so destroyed before it, which ends the connection while the list
    // the lambda writes to still exists.
    QObject context;
    QObject::connect(memo.get(), &Memo::changed, &context, [&] { seen.push_back(memo->text()); });
    switch (edit) {
        case Edit::Insert:
            memo->insertLine(index, bytes(line));
            break;
        case Edit::Append:
            memo->appendLine(bytes(line));
            break;
        case Edit::Delete:
            memo->deleteLine(index);
            break;
    }
    QCOMPARE(QByteArray::fromStdString(memo->text()), after);
    // An edit that was ignored must also stay silent.
    if (after == before) {
        QVERIFY(seen.empty());
    } else {
        QCOMPARE(seen, std::vector<std::string>{bytes(after)});
    }
}

void MemoTest::setTextAndClear_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("set");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("lone LF") << QByteArray("") << QByteArray("a\nb") << QByteArray("a\r\nb");
    QTest::newRow("lone CR") << QByteArray("") << QByteArray("a\rb") << QByteArray("a\r\nb");
    QTest::newRow("CR LF") << QByteArray("") << QByteArray("a\r\nb\r\n")
                           << QByteArray("a\r\nb\r\n");
    // The first CR is a break by itself and the second belongs to the LF, so two breaks come out
    // with an empty line between them.
    QTest::newRow("CR before CR LF")
        << QByteArray("") << QByteArray("a\r\r\nb") << QByteArray("a\r\n\r\nb");
    QTest::newRow("LF before CR") << QByteArray("") << QByteArray("a\n\rb")
                                  << QByteArray("a\r\n\r\nb");
    QTest::newRow("same text") << QByteArray("a\r\nb") << QByteArray("a\r\nb")
                               << QByteArray("a\r\nb");
    // Once its LF has become CR LF the new text equals the old one, so no change may be reported
    // although the bytes passed in differ.
    QTest::newRow("same text, other breaks")
        << QByteArray("a\r\nb") << QByteArray("a\nb") << QByteArray("a\r\nb");
    QTest::newRow("empty to empty") << QByteArray("") << QByteArray("") << QByteArray("");
    QByteArray all;
    // Starts at 1 to leave out NUL and skips the two break characters, which would not come back
    // as they went in.
    for (int byte = 1; byte < 128; ++byte) {
        if (byte != '\r' && byte != '\n') all.append(static_cast<char>(byte));
    }
    // Adds characters of two, three and four bytes in UTF-8, up to U+10FFFF, the highest code
    // point there is.
    all.append("\xC2\x80\xC2\x98 «Жё» 中 😀 \xF4\x8F\xBF\xBF");
    QTest::newRow("every ASCII character but the breaks and NUL, and Unicode")
        << QByteArray("") << all << all;
}

void MemoTest::setTextAndClear() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, set);
    QFETCH(QByteArray, after);
    Memo memo;
    memo.setText(bytes(before));
    // Attached after the starting text is set, so that only the second setText counts.
    QSignalSpy changes(&memo, &Memo::changed);
    memo.setText(bytes(set));
    QCOMPARE(QByteArray::fromStdString(memo.text()), after);
    QCOMPARE(changes.count(), after == before ? 0 : 1);

    memo.clearText();
    QCOMPARE(memo.text(), "");
    QCOMPARE(memo.lineCount(), 0);
    // The count has not moved since the check before: clearText empties the text without reporting
    // a change.
    QCOMPARE(changes.count(), after == before ? 0 : 1);
}

enum class UserEdit {
    Type,
    Backspace,
    Enter,
    Cut,
    Paste,
    Undo,
    Redo,
    ImePreedit,
    ImeCommit,
    EmptyCut,
    ArrowKey
};
Q_DECLARE_METATYPE(UserEdit)

void MemoTest::userChangesRaiseOneEvent_data() {
    QTest::addColumn<UserEdit>("action");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("changes");
    // Each starts from "abc" typed by the user, caret at the end.
    QTest::newRow("typing a letter") << UserEdit::Type << QByteArray("abcЖ") << 1;
    QTest::newRow("backspace") << UserEdit::Backspace << QByteArray("ab") << 1;
    QTest::newRow("enter") << UserEdit::Enter << QByteArray("abc\r\n") << 1;
    // Two steps left with Shift select "bc", and the cut leaves "a".
    QTest::newRow("cut the selection") << UserEdit::Cut << QByteArray("a") << 1;
    QTest::newRow("paste several lines") << UserEdit::Paste << QByteArray("abcp\r\nq") << 1;
    // The three letters typed in a row form one undo step, so a single undo empties the text.
    QTest::newRow("undo") << UserEdit::Undo << QByteArray("") << 1;
    QTest::newRow("redo") << UserEdit::Redo << QByteArray("abc") << 1;
    // Text still being composed is displayed but is not part of the memo's text, so it must
    // neither appear in text() nor raise a change.
    QTest::newRow("input method preedit") << UserEdit::ImePreedit << QByteArray("abc") << 0;
    QTest::newRow("input method commit") << UserEdit::ImeCommit << QByteArray("abcЖ") << 1;
    QTest::newRow("cut with nothing selected") << UserEdit::EmptyCut << QByteArray("abc") << 0;
    QTest::newRow("moving the caret") << UserEdit::ArrowKey << QByteArray("abc") << 0;
}

void MemoTest::userChangesRaiseOneEvent() {
    QFETCH(UserEdit, action);
    QFETCH(QByteArray, after);
    QFETCH(int, changes);
    const auto memo = shownMemo();
    QVERIFY(memo);
    memo->activateWindow();
    memo->setFocus();
    QTest::keyClicks(memo.get(), QStringLiteral("abc"));
    QCOMPARE(memo->text(), "abc");
    // A redo needs something undone. This happens before the spy is attached, so only the redo
    // itself is counted.
    if (action == UserEdit::Redo) QTest::keyClick(memo.get(), Qt::Key_Z, Qt::ControlModifier);

    QSignalSpy spy(memo.get(), &Memo::changed);
    switch (action) {
        case UserEdit::Type:
            typeText(memo.get(), QStringLiteral("Ж"));
            break;
        case UserEdit::Backspace:
            QTest::keyClick(memo.get(), Qt::Key_Backspace);
            break;
        case UserEdit::Enter:
            QTest::keyClick(memo.get(), Qt::Key_Return);
            break;
        case UserEdit::Cut:
            QTest::keyClick(memo.get(), Qt::Key_Left, Qt::ShiftModifier);
            QTest::keyClick(memo.get(), Qt::Key_Left, Qt::ShiftModifier);
            QTest::keyClick(memo.get(), Qt::Key_X, Qt::ControlModifier);
            break;
        case UserEdit::Paste:
            QGuiApplication::clipboard()->setText(QStringLiteral("p\nq"));
            QTest::keyClick(memo.get(), Qt::Key_V, Qt::ControlModifier);
            break;
        case UserEdit::Undo:
            QTest::keyClick(memo.get(), Qt::Key_Z, Qt::ControlModifier);
            break;
        case UserEdit::Redo:
            QTest::keyClick(memo.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            break;
        case UserEdit::ImePreedit: {
            QInputMethodEvent first(QStringLiteral("Ж"), {});
            QCoreApplication::sendEvent(memo.get(), &first);
            // A second event replaces the composed text of the first, which is an edit on the
            // screen but none in the text.
            QInputMethodEvent second(QStringLiteral("Жу"), {});
            QCoreApplication::sendEvent(memo.get(), &second);
            break;
        }
        case UserEdit::ImeCommit: {
            QInputMethodEvent preedit(QStringLiteral("Ж"), {});
            QCoreApplication::sendEvent(memo.get(), &preedit);
            // The commit replaces the composed letter with the final one, and the two events
            // together must report one change.
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("Ж"));
            QCoreApplication::sendEvent(memo.get(), &commit);
            break;
        }
        case UserEdit::EmptyCut:
            QTest::keyClick(memo.get(), Qt::Key_X, Qt::ControlModifier);
            break;
        case UserEdit::ArrowKey:
            QTest::keyClick(memo.get(), Qt::Key_Left);
            // Moves the caret and then selects up to the start of the line, so neither a caret
            // move nor a new selection may count as a change.
            QTest::keyClick(memo.get(), Qt::Key_Home, Qt::ShiftModifier);
            break;
    }
    QCOMPARE(QByteArray::fromStdString(memo->text()), after);
    QCOMPARE(spy.count(), changes);
}

enum class Step {
    NoWordWrap,
    BiggerFont,
    TwoBlocks,
    ReplaceAll,
    ClearAndType,
    Retype,
    RetypeWrapped,
    SlightlyWider,
    LaterThenEarlier,
    TypeMiddle,
    Split,
    Join,
    PasteLines,
    UndoRedo,
    Narrower,
    ProgramLines
};
Q_DECLARE_METATYPE(Step)

void MemoTest::cachedLinesFollowEdits_data() {
    QTest::addColumn<Step>("step");
    QTest::newRow("word wrap switched off") << Step::NoWordWrap;
    QTest::newRow("a bigger font") << Step::BiggerFont;
    QTest::newRow("two blocks changed between two looks") << Step::TwoBlocks;
    QTest::newRow("the last block typed into, then an earlier one split") << Step::LaterThenEarlier;
    QTest::newRow("the whole text typed over") << Step::ReplaceAll;
    QTest::newRow("cleared, then typed into") << Step::ClearAndType;
    QTest::newRow("a letter typed over another, same breaks") << Step::Retype;
    QTest::newRow("a letter typed over another in a wrapped paragraph") << Step::RetypeWrapped;
    QTest::newRow("letters typed inside a wrapped paragraph") << Step::TypeMiddle;
    QTest::newRow("a paragraph split by enter") << Step::Split;
    QTest::newRow("two paragraphs joined by backspace") << Step::Join;
    QTest::newRow("several lines pasted") << Step::PasteLines;
    QTest::newRow("undo and redo") << Step::UndoRedo;
    QTest::newRow("narrower pane") << Step::Narrower;
    QTest::newRow("a pixel wider, the same breaks") << Step::SlightlyWider;
    QTest::newRow("lines inserted and deleted") << Step::ProgramLines;
}

// The per-block line cache must never serve lines of an old text or width:
// after each step the lines equal those of a fresh memo holding the same text.
void MemoTest::cachedLinesFollowEdits() {
    QFETCH(Step, step);
    const auto memo = shownMemo();
    QVERIFY(memo);
    memo->setText(
        "first paragraph of several words\r\nsecond one\r\n\r\nthird paragraph "
        "wraps too\r\nlast");
    memo->setFocus();
    QCOMPARE(toList(memo->lines()), freshLines(*memo));  // fills the cache
    // Remembers the text each key stood for before the edit, to be looked up by the keys found
    // afterwards.
    std::map<std::uint64_t, std::string> before;
    for (std::size_t i = 0; i < memo->lines().size(); ++i)
        before[memo->lineKeys()[i]] = memo->lines()[i];

    QTextCursor middle(memo->document());
    middle.setPosition(12);  // inside "paragraph" of the first block
    memo->setTextCursor(middle);
    switch (step) {
        case Step::NoWordWrap:
            memo->setWordWrapMode(QTextOption::NoWrap);
            // Without wrapping each of the five paragraphs is one line, the empty one included.
            QCOMPARE(memo->lineCount(), 5);
            break;
        case Step::BiggerFont:
            memo->setFont(fixedFont(15));
            break;
        // The first and the last block change with no call of lines() in between, so the cache
        // learns of both edits only at the next look and must not keep just the latest one.
        case Step::TwoBlocks:
            QTest::keyClicks(memo.get(), QStringLiteral("Q"));
            QTest::keyClick(memo.get(), Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(memo.get(), Qt::Key_Backspace);
            QTest::keyClicks(memo.get(), QStringLiteral("W"));
            break;
        // The split comes after the edit of the last block and moves that block one number down,
        // so a note of changed blocks kept by number would point to the wrong one.
        case Step::LaterThenEarlier:
            QTest::keyClick(memo.get(), Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(memo.get(), QStringLiteral("Q"));
            QTest::keyClick(memo.get(), Qt::Key_Home, Qt::ControlModifier);
            QTest::keyClick(memo.get(), Qt::Key_Return);
            break;
        case Step::ReplaceAll:
            memo->selectAll();
            QTest::keyClicks(memo.get(), QStringLiteral("new"));
            break;
        case Step::ClearAndType:
            memo->clearText();
            // This look makes the cache hold the state of the empty text before typing starts.
            QCOMPARE(toList(memo->lines()), Lines{});
            QTest::keyClicks(memo.get(), QStringLiteral("one two three four"));
            QTest::keyClick(memo.get(), Qt::Key_Return);
            break;
        case Step::Retype: {
            // "second" becomes "sXcond" in the second paragraph: same breaks.
            QTextCursor letter(memo->document()->findBlockByNumber(1));
            // The caret moves past "s", then a step that keeps the anchor selects the "e", which
            // the typed "X" replaces.
            letter.movePosition(QTextCursor::NextCharacter);
            letter.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            memo->setTextCursor(letter);
            QTest::keyClicks(memo.get(), QStringLiteral("X"));
            QVERIFY(memo->text().find("sXcond") != std::string::npos);
            break;
        }
        case Step::RetypeWrapped: {
            // "words", the first paragraph's last display line, becomes "wXrds".
            QTextCursor letter(memo->document());
            // The length of the text up to and including the "w" is 28, the position just before
            // the "o" that gets replaced.
            letter.setPosition(
                static_cast<int>(std::string("first paragraph of several w").size()));
            letter.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            memo->setTextCursor(letter);
            QTest::keyClicks(memo.get(), QStringLiteral("X"));
            QVERIFY(memo->text().find("wXrds") != std::string::npos);
            break;
        }
        case Step::TypeMiddle:
            QTest::keyClicks(memo.get(), QStringLiteral("xx yy"));
            break;
        case Step::Split:
            QTest::keyClick(memo.get(), Qt::Key_Return);
            break;
        case Step::Join:
            // The caret stands in "paragraph ", the second display line. Three steps down pass "of
            // several " and "words" and reach "second one"; Home and Backspace then remove the
            // break before it.
            QTest::keyClick(memo.get(), Qt::Key_Down);
            QTest::keyClick(memo.get(), Qt::Key_Down);
            QTest::keyClick(memo.get(), Qt::Key_Down);
            QTest::keyClick(memo.get(), Qt::Key_Home);
            QTest::keyClick(memo.get(), Qt::Key_Backspace);
            break;
        case Step::PasteLines:
            // The text ends with a break, so the rest of the split paragraph becomes a block of
            // its own after the pasted lines.
            QGuiApplication::clipboard()->setText(QStringLiteral("one\ntwo three four five\n"));
            QTest::keyClick(memo.get(), Qt::Key_V, Qt::ControlModifier);
            break;
        case Step::UndoRedo:
            QTest::keyClicks(memo.get(), QStringLiteral(" qq"));
            // Looked at after each stage, so that the cache is filled with lines that the
            // following undo or redo makes out of date.
            QCOMPARE(toList(memo->lines()), freshLines(*memo));
            QTest::keyClick(memo.get(), Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(toList(memo->lines()), freshLines(*memo));
            QTest::keyClick(memo.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            break;
        case Step::Narrower:
            // Six columns are fewer than "paragraph" has letters, so words are broken inside as
            // well.
            memo->resize(widthFor(*memo, 6, memo->font()), memo->height());
            break;
        case Step::SlightlyWider:
            // The width has room for ten and a half characters; one more pixel is not enough for
            // an eleventh, so no break moves.
            memo->resize(memo->width() + 1, memo->height());
            break;
        case Step::ProgramLines:
            // Index 2 is a display line inside the first paragraph, so the insertion also splits
            // that paragraph. The lines are compared here once more because deleteLine(0) counts
            // by them.
            memo->insertLine(2, "inserted line");
            QCOMPARE(toList(memo->lines()), freshLines(*memo));
            memo->deleteLine(0);
            break;
    }
    QCOMPARE(toList(memo->lines()), freshLines(*memo));
    QCOMPARE(memo->lineCount(), freshLines(*memo).size());

    // A kept key means the same line; one letter retyped without moving a
    // break gives exactly one line a new key, in a wrapped paragraph too, and
    // a resize that moves no break none.
    const std::vector<std::string> after = memo->lines();
    // The span does not own the keys, so it is used up before the memo is changed again.
    const std::span<const std::uint64_t> keys = memo->lineKeys();
    QCOMPARE(keys.size(), after.size());
    // A set drops duplicates, so equal sizes mean that no two lines share a key.
    QCOMPARE(std::set<std::uint64_t>(keys.begin(), keys.end()).size(), after.size());
    std::size_t renamed = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        const auto old = before.find(keys[i]);
        // An unknown key counts as a new line, a known one must still stand for the same text.
        // After "second one" became "sXcond one" just that line's key is unknown, and the count is
        // 1.
        if (old == before.end()) {
            ++renamed;
        } else {
            QCOMPARE(after[i], old->second);
        }
    }
    if (step == Step::SlightlyWider) QCOMPARE(renamed, std::size_t{0});
    if (step == Step::Retype || step == Step::RetypeWrapped) {
        // Five paragraphs give six lines or more only if one of them wraps.
        QVERIFY(before.size() >= 6);  // the first paragraph wraps into several lines
        QCOMPARE(renamed, std::size_t{1});
    }
}

// The option change inserts and deletes an empty first line: the text comes
// back as it was, the caret stands at the start with no selection, and the
// user's own undo steps are still there, first in line.
void MemoTest::optionChangePairLeavesCaretAndUndo() {
    const auto memo = shownMemo();
    QVERIFY(memo);
    memo->setFocus();
    QTest::keyClicks(memo.get(), QStringLiteral("ab cd"));
    // Selects the "d", so that the later checks for no selection have something to prove.
    QTest::keyClick(memo.get(), Qt::Key_Left, Qt::ShiftModifier);
    QVERIFY(memo->textCursor().hasSelection());

    QSignalSpy changes(memo.get(), &Memo::changed);
    memo->insertLine(0, "");
    QCOMPARE(memo->text(), "\r\nab cd");
    QCOMPARE(memo->textCursor().position(), 0);
    QVERIFY(!memo->textCursor().hasSelection());
    memo->deleteLine(0);
    QCOMPARE(memo->text(), "ab cd");
    // The insertion and the deletion each report a change, although together they leave the text
    // as it was.
    QCOMPARE(changes.count(), 2);
    QCOMPARE(memo->textCursor().position(), 0);
    QVERIFY(!memo->textCursor().hasSelection());

    // The twin gets the same keys but not the pair of edits. Comparing the two after one undo
    // shows that the pair left no undo step of its own, without assuming how typing is grouped
    // into steps.
    const auto twin = shownMemo();
    QVERIFY(twin);
    twin->setFocus();
    QTest::keyClicks(twin.get(), QStringLiteral("ab cd"));
    QTest::keyClick(twin.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(memo.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo->text(), twin->text());
    // Rules out that both memos agree simply because neither undid anything.
    QVERIFY(memo->text() != "ab cd");
    // The third change is the undo.
    QCOMPARE(changes.count(), 3);
}

QTEST_MAIN(MemoTest)
#include "memo_test.moc"
