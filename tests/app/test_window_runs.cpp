// SPDX-License-Identifier: MIT
// Random edits and option changes in the real main window: after each, the
// output pane must hold exactly what a full conversion of the input pane's
// display lines gives, with the caret at the start, the progress bar at 0
// over the full run's range, and one error box per run that lacks a template.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <random>

#include "app/Unit1.h"
#include "app/fonts.h"
#include "app/output_pane.h"
#include "app/status_bar.h"
#include "engine/run.h"
#include "platform/core/codec.h"
#include "platform/core/template_reader.h"
#include "platform/widgets/memo.h"
#include "platform/widgets/option_boxes.h"
#include "support/recording_messages.h"
#include "support/test_files.h"

using zorvane::app::TForm1;
using zorvane::platform::RecordingMessages;

namespace {

QString Utf(const char* text) { return QString::fromUtf8(text); }

// Pieces of text a user types or pastes: Cyrillic, digits that follow a
// reference, markup, characters Windows-1251 lacks, emoji, breaks of every
// kind, a NUL, and a line long enough to wrap.
const QStringList& Pieces() {
    static const QStringList pieces = {
        Utf("Ж"),
        Utf("ёж5"),
        Utf("a"),
        Utf("7"),
        Utf(" "),
        Utf("«»"),
        Utf("—"),
        Utf("😀"),
        Utf("中文"),
        Utf("&amp;<b>\"$\\"),
        Utf("строка\nещё"),
        Utf("a\r\nb\r\n"),
        Utf("x\ry"),
        Utf("\n\n"),
        Utf("😀\n中\nЖ"),
        QString(QChar(0)) + Utf("ноль"),
        Utf("Длинная строка, которая не помещается в ширину панели и переносится на "
            "несколько строк экрана, а потом ещё и ещё раз 1234567890"),
    };
    return pieces;
}

}  // namespace

class WindowRunsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<zorvane::platform::testing::ScopedXdgHome> home_;
    std::unique_ptr<RecordingMessages> messages_;
    std::unique_ptr<TForm1> form_;
    std::mt19937 random_;

    int below(int n) { return n <= 0 ? 0 : static_cast<int>(random_() % static_cast<unsigned>(n)); }
    QString path(const char* name) const { return dir_->filePath(QString::fromLatin1(name)); }
    void writeTemplate(const char* name, const QByteArray& bytes) {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    void placeCaret(int position, int anchor = -1) {
        zorvane::platform::Memo& memo = *form_->InMemo;
        memo.setFocus();  // the clipboard commands act on the widget with the focus
        const int end = memo.document()->characterCount() - 1;
        QTextCursor cursor(memo.document());
        cursor.setPosition(std::clamp(anchor < 0 ? position : anchor, 0, end));
        cursor.setPosition(std::clamp(position, 0, end), QTextCursor::KeepAnchor);
        memo.setTextCursor(cursor);
    }
    int randomPosition() { return below(form_->InMemo->document()->characterCount()); }
    void key(Qt::Key key, const QString& text = QString()) {
        QTest::sendKeyEvent(QTest::Click, form_->InMemo, key, text, Qt::NoModifier);
    }

    // One random thing a user or the program does to the window; returns what.
    QString act() {
        TForm1& w = *form_;
        zorvane::platform::Memo& in = *w.InMemo;
        const QString piece = Pieces()[below(static_cast<int>(Pieces().size()))];
        switch (below(16)) {
            case 0:
            case 1:
            case 2: {
                // Typed one key event a character, an emoji's halves together.
                placeCaret(randomPosition());
                for (const uint cp : piece.toUcs4()) {
                    if (cp == '\n' || cp == '\r') {
                        key(Qt::Key_Return);
                    } else {
                        key(Qt::Key_unknown,
                            QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1));
                    }
                }
                return QStringLiteral("type ") + piece;
            }
            case 3:
                placeCaret(randomPosition());
                key(Qt::Key_Backspace);
                return QStringLiteral("backspace");
            case 4:
                placeCaret(randomPosition());
                key(Qt::Key_Delete);
                return QStringLiteral("delete");
            case 5: {
                // A selection pasted over, or cut: mostly short, at times many lines.
                const int at = randomPosition();
                const int reach = below(8) == 0 ? 400 : 30;
                placeCaret(at, at + below(2 * reach) - reach);
                if (below(2) == 0) {
                    QApplication::clipboard()->setText(piece + piece);
                    w.MEPaste->trigger();
                    return QStringLiteral("paste over a selection: ") + piece;
                }
                w.MECut->trigger();
                return QStringLiteral("cut");
            }
            case 6:
                placeCaret(randomPosition());
                QApplication::clipboard()->setText(piece);
                w.MEPaste->trigger();
                return QStringLiteral("paste ") + piece;
            case 7: {
                const int line = below(in.lineCount() + 1);
                in.insertLine(line, zorvane::platform::EncodeUtf8(piece));
                return QStringLiteral("insertLine %1").arg(line);
            }
            case 8: {
                const int line = below(in.lineCount());
                in.deleteLine(line);
                return QStringLiteral("deleteLine %1").arg(line);
            }
            case 9:
            case 10:
            case 11: {
                zorvane::platform::CheckBox* boxes[] = {w.InHtmlBox, w.PhpBox, w.HTMLBox, w.SemiBox,
                                                        w.HexBox,    w.ParBox, w.ListBox};
                zorvane::platform::CheckBox* box = boxes[below(7)];
                box->setChecked(!box->isChecked());
                return QStringLiteral("toggle ") + box->text();
            }
            case 12: {
                zorvane::platform::ComboBox* boxes[] = {w.PAlignBox, w.LAlignBox, w.LTypeBox};
                zorvane::platform::ComboBox* box = boxes[below(3)];
                box->setFocus();
                QTest::keyClick(box, below(2) == 0 ? Qt::Key_Down : Qt::Key_Up);
                return QStringLiteral("select in combo box %1").arg(box->x());
            }
            case 13:
                w.MPAscii->trigger();
                return QStringLiteral("only ASCII");
            case 14: {
                // A narrower or wider input pane wraps every line anew.
                QList<int> sizes = w.Splitter1->sizes();
                const int change = below(121) - 60;
                sizes[0] = std::max(80, sizes[0] + change);
                w.Splitter1->setSizes(sizes);
                // Nothing runs on a resize; the next keystroke converts the new lines.
                placeCaret(randomPosition());
                key(Qt::Key_unknown, QStringLiteral("w"));
                return QStringLiteral("input width %1, w typed").arg(sizes[0]);
            }
            default: {
                // The footer template comes and goes: each run with HTMLBox
                // then shows its error box.
                if (QFile::exists(path("end_ptrn.htm"))) {
                    QFile::remove(path("end_ptrn.htm"));
                    placeCaret(randomPosition());
                    key(Qt::Key_unknown, QStringLiteral("z"));
                    return QStringLiteral("footer removed, z typed");
                }
                writeTemplate("end_ptrn.htm", "</body>\r\n\xC6</html>\r\n");
                // A run after the change, or the pane would rightly show the old frame.
                placeCaret(randomPosition());
                key(Qt::Key_unknown, QStringLiteral("z"));
                return QStringLiteral("footer back, z typed");
            }
        }
    }

    // What a full conversion gives for the input pane as it stands.
    QByteArray fullConversion(int* errors) const {
        const std::vector<std::string> lines = form_->InMemo->lines();
        const std::vector<std::string_view> views = zorvane::ViewsOf(lines);
        const zorvane::platform::TemplateDirectory templates(
            std::filesystem::path(QFile::encodeName(dir_->path()).toStdString()));
        return QByteArray::fromStdString(zorvane::ConvertText(
            views, form_->options(), templates, [errors](const std::string&) { ++*errors; }));
    }

private Q_SLOTS:
    void initTestCase() { zorvane::app::InstallFontSubstitutes(); }

    void everyRunShowsTheFullConversion_data() {
        QTest::addColumn<unsigned>("seed");
        for (const unsigned seed : {1u, 2u, 3u}) QTest::addRow("seed %u", seed) << seed;
    }
    void everyRunShowsTheFullConversion() {
        QFETCH(unsigned, seed);
        random_.seed(seed);
        dir_ = std::make_unique<QTemporaryDir>();
        home_ = std::make_unique<zorvane::platform::testing::ScopedXdgHome>(
            std::filesystem::path(QFile::encodeName(dir_->filePath("home")).toStdString()));
        messages_ = std::make_unique<RecordingMessages>();
        // A portable copy: settings and templates beside the program, nothing else read.
        writeTemplate("Zorvane.ini", "");
        writeTemplate("beg_ptrn.htm", "<html>\r\n<body>\r\n");
        writeTemplate("end_ptrn.htm", "</body>\r\n</html>\r\n");
        form_ = std::make_unique<TForm1>();
        form_->setProgramDirectory(dir_->path());
        form_->show();
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        // Enough lines that most of the output stays the same from run to run.
        std::string start;
        for (int i = 0; i < 40; ++i) {
            start +=
                zorvane::platform::EncodeUtf8(Pieces()[below(static_cast<int>(Pieces().size()))]);
            start += i % 3 == 0 ? "\r\n\r\n" : "\r\n";
        }
        form_->InMemo->setText(start);

        QSignalSpy runs(form_.get(), &TForm1::runFinished);
        for (int step = 0; step < 150; ++step) {
            runs.clear();
            const qsizetype boxesBefore = messages_->errorBoxes.size();
            const QString what = act();
            const QByteArray context = QStringLiteral("step %1: %2").arg(step).arg(what).toUtf8();
            int errors = 0;
            const QByteArray expected = fullConversion(&errors);
            const QByteArray shown = QByteArray::fromStdString(form_->OutMemo->text());
            if (shown != expected) qDebug() << "shown" << shown << "\nexpected" << expected;
            QVERIFY2(shown == expected, context.constData());
            // Every run of the step reported what the last one does.
            QCOMPARE(messages_->errorBoxes.size() - boxesBefore, errors * runs.size());
            const QTextCursor caret = form_->OutMemo->textCursor();
            QVERIFY2(caret.position() == 0 && !caret.hasSelection(), context.constData());
            QCOMPARE(form_->progress->position(), 0);
            if (runs.size() > 0 && form_->InMemo->lineCount() > 0) {
                QCOMPARE(form_->progress->min(), 0);
                QCOMPARE(form_->progress->max(), form_->InMemo->lineCount() - 1);
            }
        }
    }
    // Lines that Qt would split into several blocks (a CR, U+2029, Qt's frame
    // marks) cannot be edited line for block: the pane must still hold what
    // setting the whole text gives, now and after the next edit.
    void outputPaneTakesLinesThatAreNoBlock_data() {
        QTest::addColumn<QByteArray>("odd");
        QTest::newRow("CR") << QByteArray("a\rb");
        QTest::newRow("LF") << QByteArray("a\nb");
        QTest::newRow("paragraph separator") << QByteArray(
            "a\xE2\x80\xA9"
            "b");
        QTest::newRow("frame mark") << QByteArray(
            "a\xEF\xB7\x90"
            "b");
    }
    void outputPaneTakesLinesThatAreNoBlock() {
        QFETCH(QByteArray, odd);
        zorvane::platform::Memo memo;
        zorvane::platform::Memo reference;
        zorvane::app::OutputPane pane(memo);
        const std::vector<std::string> head = {"<p>"};
        const std::vector<std::string> tail = {"</p>"};
        const struct {
            std::vector<std::string> body;
            std::vector<zorvane::LineKey> keys;
        } outputs[] = {
            {{"x", "y", "z"}, {1, 2, 3}},
            {{"x", odd.toStdString(), "z"}, {1, 4, 3}},
            {{"x", odd.toStdString(), "w"}, {1, 4, 5}},
            {{"v", "y", "w"}, {6, 2, 5}},
            {{"v", "y", "u"}, {6, 2, 7}},
        };
        for (const auto& output : outputs) {
            const zorvane::OutputLines lines{head, output.body, output.keys, tail};
            pane.showLines(lines);
            reference.setText(lines.Text());
            QCOMPARE(memo.text(), reference.text());
        }
    }

    void cleanup() {
        form_.reset();
        messages_.reset();  // after the window, whose runs may still report
        dir_.reset();
    }
};

QTEST_MAIN(WindowRunsTest)
#include "test_window_runs.moc"
