// SPDX-License-Identifier: MIT
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/Unit1.h"
#include "app/encoding_menu.h"
#include "app/file_dialogs.h"
#include "app/fonts.h"
#include "app/status_bar.h"
#include "platform/widgets/memo.h"
#include "platform/widgets/option_boxes.h"
#include "support/recording_messages.h"
#include "support/test_files.h"

using namespace zorvane::app;
using zorvane::detect::Charset;
using zorvane::platform::RecordingMessages;

// Qt Test keeps table values in QVariant, so the type must be known to the meta-object system
// before addColumn and QFETCH can use it. An empty optional is a value of its own here: the
// detector decides.
Q_DECLARE_METATYPE(std::optional<Charset>)

namespace {

QString Utf(const char* text) { return QString::fromUtf8(text); }

}  // namespace

// The window's encodings, driven through the real window: the override in
// the "Файл" menu, the status bar's panel and the output pane's save.
class WindowEncodingsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Its path lies inside dir_, so dir_ is made before it and removed after it.
    std::unique_ptr<zorvane::platform::testing::ScopedXdgHome> home_;
    std::unique_ptr<RecordingMessages> messages_;
    std::unique_ptr<TForm1> form_;
    QStringList questions_;
    // Read by the question callback at the moment it is called, so a test sets it before choose().
    // True lets the file be read again over the edits.
    bool answer_ = true;

    // One path for the whole test: a second open() overwrites the file and opens the same name
    // again.
    QString file() const { return dir_->filePath(QStringLiteral("in.txt")); }
    QString input() const { return form_->InMemo->unicodeText(); }
    QString panel() const { return form_->StatusBar1->panelText(0); }
    QAction* item(std::optional<Charset> charset) const {
        return form_->encodingMenu()->item(charset);
    }
    // The bytes reach the disk unchanged, so each test fixes the file's encoding and line breaks
    // itself.
    void open(const QByteArray& bytes) {
        zorvane::platform::testing::WriteBytes(QFile::encodeName(file()).toStdString(),
                                               bytes.toStdString());
        form_->openFile(file());
    }
    // What a user does: the item in the "Файл" menu's "Кодировка".
    void choose(std::optional<Charset> charset) {
        QAction* action = item(charset);
        QVERIFY(action);
        QVERIFY(form_->MFile->actions().contains(form_->encodingMenu()->menu()->menuAction()));
        // An action's own enabled state does not tell whether its menu is enabled, so both are
        // checked. trigger() on a disabled action does nothing. A failed QVERIFY leaves only this
        // helper, and the calling test goes on.
        QVERIFY(action->isEnabled() && form_->encodingMenu()->menu()->isEnabled());
        action->trigger();
    }
    // Gives the first checked item in the order of the list. With none checked the result is a
    // real charset, because an empty optional would pass for the detector's item.
    std::optional<Charset> checked() const {
        for (const std::optional<Charset> c :
             {std::optional<Charset>(), std::optional(Charset::Windows1251),
              std::optional(Charset::Koi8R), std::optional(Charset::Utf8),
              std::optional(Charset::Ibm866)}) {
            if (item(c)->isChecked()) return c;
        }
        return Charset::Utf16BE;  // none of those the tests use
    }

private Q_SLOTS:
    void initTestCase() { InstallFontSubstitutes(); }
    // Runs before each row of a data-driven test as well, so no row sees the file, the choice or
    // the questions of another.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        home_ = std::make_unique<zorvane::platform::testing::ScopedXdgHome>(
            QFile::encodeName(dir_->filePath(QStringLiteral("home"))).toStdString());
        messages_ = std::make_unique<RecordingMessages>();
        questions_.clear();
        answer_ = true;
        // Set on the class rather than on one window, and it captures this test object, so
        // cleanup() has to put an empty function in its place.
        EncodingMenu::setQuestion([this](const QString& text) {
            questions_ << text;
            return answer_;
        });
        form_ = std::make_unique<TForm1>();
        form_->setProgramDirectory(dir_->filePath(QStringLiteral("bin")));
        Form1 = form_.get();
        form_->show();
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }
    void cleanup() {
        // The window goes first, while the question callback, the message recorder and the
        // directories it was created with still exist.
        form_.reset();
        Form1 = nullptr;
        EncodingMenu::setQuestion({});
        messages_.reset();
        home_.reset();
        dir_.reset();
    }

    void choosingAnEncodingReadsTheFileAgain_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("detected");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<std::optional<Charset>>("choice");
        QTest::addColumn<QString>("reread");
        QTest::addColumn<QString>("panel");
        const QByteArray privet = "\xCF\xD0\xC8\xC2\xC5\xD2\r\n";  // ПРИВЕТ in Windows-1251
        // The same six bytes are letters in both code pages: CF D0 C8 C2 C5 D2 is ПРИВЕТ in
        // Windows-1251 and опхбер in KOI8-R. No byte is lost, so going back to the detector can
        // restore the first text.
        QTest::newRow("Windows-1251 read as KOI8-R")
            << privet << "Windows-1251" << Utf("ПРИВЕТ\r\n") << std::optional(Charset::Koi8R)
            << Utf("опхбер\r\n") << "KOI8-R";
        // D0 AF is one character in UTF-8, Я, but two in Windows-1251, Р and Ї. The file's lone LF
        // shows as CR LF in either reading.
        QTest::newRow("UTF-8 read as Windows-1251")
            << QByteArray("\xD0\xAF\n") << "UTF-8" << Utf("Я\r\n")
            << std::optional(Charset::Windows1251) << Utf("РЇ\r\n") << "Windows-1251";
        // The choice equals what was detected, so text and panel stay the same and only the check
        // mark moves. The file ends without a break, and none is added.
        QTest::newRow("IBM866 named")
            << QByteArray("\x8F\xE0\xA8\xA2\xA5\xE2, \xAC\xA8\xE0!") << "IBM866"
            << Utf("Привет, мир!") << std::optional(Charset::Ibm866) << Utf("Привет, мир!")
            << "IBM866";
    }
    void choosingAnEncodingReadsTheFileAgain() {
        QFETCH(QByteArray, bytes);
        QFETCH(std::optional<Charset>, choice);
        QVERIFY(!form_->encodingMenu()->menu()->isEnabled());  // nothing opened yet
        open(bytes);
        QTEST(panel(), "detected");
        QTEST(input(), "shown");
        // The panel names the detected charset, yet the check mark stays on the detector's item
        // until a charset is chosen.
        QCOMPARE(checked(), std::optional<Charset>());
        choose(choice);
        QTEST(input(), "reread");
        QTEST(panel(), "panel");
        QCOMPARE(checked(), choice);
        QCOMPARE(questions_, QStringList());  // nothing was edited
        // Back to the detector's reading.
        choose(std::nullopt);
        QTEST(input(), "shown");
        QCOMPARE(checked(), std::optional<Charset>());
        // A file opened anew is judged afresh.
        choose(choice);
        // The same bytes at the same path, so only the act of opening can have dropped the choice
        // made just before.
        open(bytes);
        QTEST(input(), "shown");
        QCOMPARE(checked(), std::optional<Charset>());
        QCOMPARE(messages_->errorBoxes, QStringList());
    }

    void anEditedInputIsReadAgainOnlyIfTheUserSaysSo_data() {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("input");
        QTest::addColumn<std::optional<Charset>>("checked");
        QTest::newRow("yes") << true << Utf("опхбер\r\n") << std::optional(Charset::Koi8R);
        QTest::newRow("no") << false << Utf("ПРИВЕТ\r\nи ещё\r\n") << std::optional<Charset>();
    }
    void anEditedInputIsReadAgainOnlyIfTheUserSaysSo() {
        QFETCH(bool, answer);
        open("\xCF\xD0\xC8\xC2\xC5\xD2\r\n");
        form_->InMemo->appendLine("и ещё");  // typed after opening
        QCOMPARE(input(), Utf("ПРИВЕТ\r\nи ещё\r\n"));
        answer_ = answer;
        choose(Charset::Koi8R);
        QCOMPARE(questions_.size(), 1);
        // The question must name the encoding chosen, not the one the text was read in, which is
        // Windows-1251 here.
        QVERIFY2(questions_[0].contains(Utf("«KOI8-R»")), qPrintable(questions_[0]));
        QTEST(input(), "input");
        QTEST(checked(), "checked");
        // After a "no" the panel, like the check mark, must still describe the text on screen,
        // although the KOI8-R item was triggered.
        QCOMPARE(panel(), answer ? QStringLiteral("KOI8-R") : QStringLiteral("Windows-1251"));
    }

    // Changes that leave the text as it was opened (an option change inserts
    // and removes a line; a line typed and taken back) ask nothing, whatever
    // the file's breaks.
    void anInputBackAsOpenedAsksNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("asked");
        QTest::newRow("CR LF, option change")
            << QByteArray("\xCF\xD0\r\n\xC8\r\n") << false << false;
        QTest::newRow("lone CR and LF, line taken back")
            << QByteArray("\xCF\xD0\r\xC8\n\xC2") << true << false;
        QTest::newRow("UTF-8 paragraph separator, option change")
            << QByteArray("\xD0\xAF\xE2\x80\xA9\xD0\xAF\n") << false << false;
        QTest::newRow("edited") << QByteArray("\xCF\xD0\r\n") << true << true;
    }
    void anInputBackAsOpenedAsksNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, typed);
        QFETCH(bool, asked);
        open(bytes);
        if (typed) {
            form_->InMemo->insertLine(0, "x");
            if (!asked) form_->InMemo->deleteLine(0);
        } else {
            // Toggled rather than set to a fixed value, so the option changes whatever state the
            // box starts in.
            form_->SemiBox->setChecked(!form_->SemiBox->isChecked());
        }
        choose(Charset::Koi8R);
        QCOMPARE(questions_.size(), asked ? 1 : 0);
    }

    // A file gone since it was opened cannot be read again: the text and the
    // choice in force stay.
    void aFileGoneKeepsTheText() {
        open("\xCF\xD0\xC8\xC2\xC5\xD2");
        // Removed only after a successful open, so the missing file is first met when the choice
        // tries to read it again.
        QVERIFY(QFile::remove(file()));
        choose(Charset::Koi8R);
        QCOMPARE(messages_->errorBoxes, QStringList{Utf("Неверное имя файла!")});
        QCOMPARE(input(), Utf("ПРИВЕТ"));
        QCOMPARE(checked(), std::optional<Charset>());
        QCOMPARE(panel(), QStringLiteral("Windows-1251"));
    }

    void thePanelEmptiesWithTheInput() {
        open("\xCF\xD0\xC8\xC2\xC5\xD2");
        QCOMPARE(panel(), QStringLiteral("Windows-1251"));
        QTest::mouseClick(form_->ClrMemoBtn, Qt::LeftButton);
        QCOMPARE(input(), QString());
        QCOMPARE(panel(), QString());
        // Deleting every character does it too.
        open("plain");
        QCOMPARE(panel(), QStringLiteral("ASCII"));
        // This way empties the pane by an ordinary edit instead of the button, so the panel has to
        // follow the text and not just the click.
        form_->InMemo->selectAll();
        QTest::keyClick(form_->InMemo, Qt::Key_Delete);
        QCOMPARE(input(), QString());
        QCOMPARE(panel(), QString());
    }

    // Typed into the output pane: what Windows-1251 lacks is saved as a
    // reference in the form of the hexadecimal box.
    void theOutputPaneSavesWhatTheCodePageLacks_data() {
        QTest::addColumn<bool>("hex");
        QTest::addColumn<QByteArray>("saved");
        // ✓ is U+2713, decimal 10003, and 中 is U+4E2D, decimal 20013. Ж exists in Windows-1251 and
        // is saved as the single byte C6. The LF of the text becomes CR LF.
        QTest::newRow("decimal") << false << QByteArray("ok &#10003 &#20013 \xC6\r\n");
        QTest::newRow("hexadecimal") << true << QByteArray("ok &#x2713 &#x4E2D \xC6\r\n");
    }
    void theOutputPaneSavesWhatTheCodePageLacks() {
        QFETCH(bool, hex);
        form_->HexBox->setChecked(hex);
        // Put straight into the output pane, so the references in the saved file come from the
        // save and not from a conversion of the input.
        form_->OutMemo->setUnicodeText(Utf("ok ✓ 中 Ж\n"));
        const QString saved = dir_->filePath(QStringLiteral("out.htm"));
        // Answers in place of the user, so FileSaveD() gets its path without waiting for a dialog.
        // The path is captured by copy.
        form_->SFDialog->setChooser([saved](QFileDialog&) { return FileChoice{saved, 2}; });
        form_->FileSaveD();
        // Raw bytes are compared, so a wrong encoding or a wrong line break fails the row.
        QTEST(QByteArray::fromStdString(
                  zorvane::platform::testing::ReadBytes(QFile::encodeName(saved).toStdString())),
              "saved");
    }
};

QTEST_MAIN(WindowEncodingsTest)
#include "test_window_encodings.moc"
