// SPDX-License-Identifier: MIT
#include <sys/stat.h>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/file_dialogs.h"
#include "app/fonts.h"
#include "app/output_pane.h"
#include "app/status_bar.h"
#include "platform/core/codec.h"
#include "platform/widgets/memo.h"
#include "platform/widgets/option_boxes.h"
#include "support/recording_messages.h"
#include "support/test_files.h"

using namespace zorvane::app;
using zorvane::platform::RecordingMessages;

namespace {

// An unopenable file gives "<missing>" instead of an empty array, so a comparison can tell an
// absent file from one that was emptied. saveEdgeCases expects an empty file, while
// settingsFileFollowsThePortableOrTheXdgRule expects the marker.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Bytes go out as given, since the file is not opened in text mode, and the folder must already
// exist. A failed QVERIFY returns from this helper alone: the test is marked as failed but its
// body runs on. A plain string literal passed here ends at its first zero byte, so content with
// zeros needs a QByteArray with an explicit length.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Literals with Cyrillic text need this, as the source is UTF-8; fromLatin1 would turn each byte
// of a letter into a character of its own.
QString Utf(const char* text) { return QString::fromUtf8(text); }

}  // namespace

// Fixture and tests for the main window, driven through its real widgets. QTest calls init() and
// cleanup() around each test, and around each row of a test that has a _data slot, so a row starts
// with an empty program folder, its own XDG folders, an empty message record and a new window.
// Only the about window lives across tests. Tests write their files first and then call start()
// again, because init() has already brought up a window without them.
class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Declared after dir_, in which its folders lie. Members are destroyed in reverse order, so
    // even without cleanup() the window would go before the recorder, the XDG folders and the
    // directory.
    std::unique_ptr<zorvane::platform::testing::ScopedXdgHome> home_;
    // Records what the window would show: tests read errorBoxes, errorReports and openedUrls, and
    // set urlsOpen to choose whether opening a page succeeds.
    std::unique_ptr<RecordingMessages> messages_;
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<TForm2> about_;

    // The program's directory is dir_/bin, as installed; the XDG folders are
    // dir_/home/config, dir_/home/data and dir_/home/data-dirs.
    QString path(const char* name) const { return dir_->filePath(QString::fromLatin1(name)); }
    // A Zorvane.ini in this folder turns the program into a portable copy, which then ignores the
    // config folder. Tests that put settings here therefore check the portable rule as well.
    QString beside(const char* name) const { return path("bin/") + QString::fromLatin1(name); }
    QString config(const char* name) const {
        return path("home/config/zorvane/") + QString::fromLatin1(name);
    }
    QString installed(const char* name) const {
        return path("home/data-dirs/zorvane/") + QString::fromLatin1(name);
    }
    // Makes the parent folders first; mkpath also succeeds when they exist. Most of the XDG
    // folders are absent after init(), so a plain WriteAll would fail to open a file there.
    static void WriteMaking(const QString& file, const QByteArray& bytes) {
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        WriteAll(file, bytes);
    }

    // A fresh main window over the temporary program directory, shown and activated;
    // before shows it: what a test does to the window before it comes up.
    TForm1& start(const std::function<void(TForm1&)>& before = {}) {
        // The old window is destroyed before the new one is built; assigning the new one directly
        // would have both alive for a moment. References returned by an earlier start() are dead
        // from here on.
        form_.reset();
        form_ = std::make_unique<TForm1>();
        form_->setProgramDirectory(path("bin"));
        // At this point the program directory is set but nothing has been shown or loaded.
        // runsPerAction attaches its spy here to catch the runs made by loading the settings,
        // handEditedSettings changes the font that the settings may override, and
        // fileNamedAtStartOpens hands over its file.
        if (before) before(*form_);
        Form1 = form_.get();
        form_->show();
        form_->activateWindow();
        // A warning and no failure, as this function returns a reference and QVERIFY would need to
        // return nothing. Tests that depend on the activation then fail at their own checks.
        if (!QTest::qWaitForWindowActive(form_.get())) qWarning("window did not activate");
        return *form_;
    }
    // Reads the window that is current, so it follows a restart by start() without a new
    // reference. Expected values use "\r\n" between lines and UTF-8 for letters, which is the form
    // Memo::text() gives.
    QByteArray output() const { return QByteArray::fromStdString(form_->OutMemo->text()); }
    QByteArray input() const { return QByteArray::fromStdString(form_->InMemo->text()); }
    // Sends one key event per UTF-16 unit, so it fits characters up to U+FFFF. An emoji would
    // arrive as two halves; unicodeTextKeepsEveryCharacter sends whole code points for that
    // reason. A run follows each event, so typing three letters makes three runs.
    void type(const char* utf8) {
        form_->InMemo->setFocus();
        // keyClicks takes ASCII only; a Cyrillic key press carries its text.
        for (const QChar ch : Utf(utf8)) {
            QTest::sendKeyEvent(QTest::Click, form_->InMemo, Qt::Key_unknown, QString(ch),
                                Qt::NoModifier);
        }
    }
    // The names are also the keys of the [CheckBoxes] section, so a row of runsPerAction can use
    // one string for both the settings file and the widget. "MPAscii" is such a key too but
    // belongs to a menu action: it is not in the table, and asking for it here would end the
    // program through qFatal.
    zorvane::platform::CheckBox* checkBox(const QString& name) const {
        using Member = zorvane::platform::CheckBox* TForm1::*;
        const std::pair<const char*, Member> boxes[] = {
            {"InHtmlBox", &TForm1::InHtmlBox}, {"PhpBox", &TForm1::PhpBox},
            {"HTMLBox", &TForm1::HTMLBox},     {"SemiBox", &TForm1::SemiBox},
            {"HexBox", &TForm1::HexBox},       {"ParBox", &TForm1::ParBox},
            {"ListBox", &TForm1::ListBox}};
        for (const auto& [boxName, member] : boxes) {
            if (name == QLatin1String(boxName)) return (*form_).*member;
        }
        qFatal("no check box %s", qPrintable(name));
    }
    // Widens or narrows the input pane so that its memo holds `columns`
    // characters of its fixed-pitch font in a line.
    void setInputColumns(int columns) {
        zorvane::platform::Memo& memo = *form_->InMemo;
        const qreal advance = QFontMetricsF(memo.font()).horizontalAdvance(u'x');
        // The document margin counts on both sides. The extra half character keeps rounding from
        // pushing out the last column without making room for another: for 10 columns the text
        // gets 10.5 advances, so 10 characters fit and 11 do not.
        const int viewport =
            qCeil(2 * memo.document()->documentMargin() + advance * (columns + 0.5));
        // The viewport is what remains of the memo after its frame on both sides and its vertical
        // scroll bar, so these are added back to get the outer width.
        const int wanted =
            viewport + 2 * memo.frameWidth() + memo.verticalScrollBar()->sizeHint().width();
        // What the input pane gains, the output pane loses. The sum stays the same, so the
        // splitter has no difference to spread over the panes and takes the sizes as asked.
        QList<int> sizes = form_->Splitter1->sizes();
        const int change = wanted - memo.width();
        sizes[0] += change;
        sizes[1] -= change;
        form_->Splitter1->setSizes(sizes);
        // Checks that the splitter granted the width. A clamp by a minimum size would otherwise
        // show up later as a puzzling wrap in the calling test.
        QCOMPARE(memo.width(), wanted);
    }
    // Lets the open dialog answer with this file and the first filter without a user. The lambda
    // holds a copy of the name, because it runs later, when the caller's temporary string is gone.
    void chooseOpen(const QString& file) {
        form_->OFDialog->setChooser([file](QFileDialog&) { return FileChoice{file, 1}; });
    }

private Q_SLOTS:
    // The font substitutes are in place before the first window exists. The about window is built
    // once and published in Form2, which the menu command "MHAbout" needs to find.
    void initTestCase() {
        InstallFontSubstitutes();
        about_ = std::make_unique<TForm2>();
        Form2 = about_.get();
    }
    // The order matters: path() reads dir_, the XDG folders lie inside it, and the recorder must
    // exist before the window, whose start can already report errors. This first window starts
    // without a settings file.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(path("bin")));
        home_ = std::make_unique<zorvane::platform::testing::ScopedXdgHome>(
            QFile::encodeName(path("home")).toStdString());
        messages_ = std::make_unique<RecordingMessages>();
        start();
    }
    // Undoes init() in reverse: the window goes while the recorder and the folders it may still
    // use exist, and the directory is deleted last.
    void cleanup() {
        form_.reset();
        messages_.reset();
        home_.reset();
        dir_.reset();
    }
    // The global pointer is cleared first, so that it does not point at a deleted window for any
    // time.
    void cleanupTestCase() {
        Form2 = nullptr;
        about_.reset();
    }

    // Activation is where the window finishes its layout, so the sizes are checked on a window
    // that start() has shown and activated.
    void activationLaysOutTheWindow() {
        TForm1& w = *form_;
        QVERIFY(w.activated());
        QVERIFY(w.ConvertEnabled);
        QVERIFY(w.OutLines);
        QCOMPARE(w.windowTitle(), Utf("Zorvane 1.0 Win32"));
        QCOMPARE(w.StatusBar1->width(), 592);
        QCOMPARE(w.StatusBar1->panelWidths(), (std::vector<int>{296, 276, 5}));
        // The bar lies inside the second status panel: it starts 2 pixels after the first panel's
        // 296, at 298, and its width of 274 takes it to 572, which is 296 + 276, the end of the
        // second panel.
        QCOMPARE(w.progress->geometry(), QRect(298, 2, 274, 17));
        QCOMPARE(w.progress->position(), 0);
        QVERIFY(w.FontBox->count() > 0);
        QCOMPARE(messages_->errorBoxes, QStringList());
    }

    // init() writes no Zorvane.ini anywhere, so what the window shows here comes from the program
    // alone.
    void noSettingsFileGivesBuiltInDefaults() {
        TForm1& w = *form_;
        for (QCheckBox* box :
             {static_cast<QCheckBox*>(w.InHtmlBox), static_cast<QCheckBox*>(w.PhpBox),
              static_cast<QCheckBox*>(w.HTMLBox), static_cast<QCheckBox*>(w.SemiBox),
              static_cast<QCheckBox*>(w.HexBox), static_cast<QCheckBox*>(w.ParBox),
              static_cast<QCheckBox*>(w.ListBox)}) {
            QVERIFY(!box->isChecked());
        }
        QCOMPARE(w.PAlignBox->currentText(), Utf("Left"));
        QCOMPARE(w.LTypeBox->currentText(), Utf("Неупорядоченный"));
        QCOMPARE(w.SizeBox->currentText(), Utf("8"));
        // QFont::family() returns the name that was asked for, not the font the system found, so
        // this holds on a machine without the font. untouchedDefaultsSaveWhatIsShown uses
        // QFontInfo where the font really in use matters.
        QCOMPARE(w.InMemo->font().family(), Utf("MS Sans Serif"));
        QCOMPARE(w.InMemo->font().pointSize(), 8);
        QVERIFY(!QFile::exists(config("Zorvane.ini")));  // loading never creates it
        // Loading leaves no trace in the config folder either, not even the folder itself.
        QVERIFY(!QFile::exists(path("home/config")));
    }

    // Ж is U+0416, decimal 1046. Without options the reference has no semicolon; SemiBox adds one
    // and HexBox changes the number to 416 after an x. Each switch converts the existing input
    // again, and the input text itself stays as typed.
    void typingConvertsAtOnce() {
        type("Ж");
        QCOMPARE(output(), QByteArray("&#1046\r\n"));
        QCOMPARE(form_->progress->position(), 0);
        form_->SemiBox->setChecked(true);
        QCOMPARE(output(), QByteArray("&#1046;\r\n"));
        form_->HexBox->setChecked(true);
        QCOMPARE(output(), QByteArray("&#x416;\r\n"));
        QCOMPARE(input(), QByteArray("Ж"));
    }

    // Every character typed or pasted survives: what Windows-1251 lacks becomes
    // a reference of its code point, and with "Только ASCII" everything above
    // ASCII does.  The saved file stays Windows-1251.
    void unicodeTextKeepsEveryCharacter_data() {
        // "output" is the pane as UTF-8, "saved" the bytes of the file in Windows-1251. Both ways
        // of entering the text must give the same result.
        QTest::addColumn<bool>("paste");
        QTest::addColumn<bool>("ascii");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QByteArray>("saved");
        // Cyrillic letters become references although Windows-1251 has them: Ж, у and к are 1046,
        // 1091 and 1082. The emoji U+1F600 and 中 U+4E2D are missing from the code page and become
        // 128512 and 20013. The quotes and the dash are in it and stay.
        const QByteArray kept = "&#1046&#1091&#1082 &#128512 &#20013 «» —\r\n";
        // With the option on, the quotes and the dash turn into 171, 187 and 8212. The result is
        // pure ASCII, so the same array serves as the expected file.
        const QByteArray ascii = "&#1046&#1091&#1082 &#128512 &#20013 &#171&#187 &#8212\r\n";
        // In the file the kept characters are single Windows-1251 bytes: AB and BB for the quotes,
        // 97 for the dash.
        const QByteArray keptBytes = "&#1046&#1091&#1082 &#128512 &#20013 \xAB\xBB \x97\r\n";
        for (const bool paste : {false, true}) {
            const char* how = paste ? "pasted" : "typed";
            QTest::addRow("%s", how) << paste << false << kept << keptBytes;
            QTest::addRow("%s, only ASCII", how) << paste << true << ascii << ascii;
        }
    }
    void unicodeTextKeepsEveryCharacter() {
        QFETCH(bool, paste);
        QFETCH(bool, ascii);
        form_->MPAscii->setChecked(ascii);
        const QString text = Utf("Жук 😀 中 «» —");
        form_->InMemo->setFocus();
        // Pasting inserts the text in one edit and typing in one per character. Both must keep
        // surrogate pairs together on their way through the conversion.
        if (paste) {
            QApplication::clipboard()->setText(text);
            form_->MEPaste->trigger();
        } else {
            // One key event a character, an emoji's two UTF-16 halves together.
            for (const uint cp : text.toUcs4())
                QTest::sendKeyEvent(QTest::Click, form_->InMemo, Qt::Key_unknown,
                                    QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1),
                                    Qt::NoModifier);
        }
        QCOMPARE(input(), text.toUtf8());
        QTEST(output(), "output");
        // Entry 1 is the filter for all files, which adds no extension, so the name is used as
        // given.
        form_->SFDialog->setChooser([this](QFileDialog&) {
            return FileChoice{path("out.htm"), 1};
        });
        form_->MFSave->trigger();
        QTEST(ReadAll(path("out.htm")), "saved");
    }

    // "Только ASCII" is an option like the check boxes: a change converts again,
    // the defaults store it, "Очистить критерии" clears it.
    void asciiOnlyIsAnOption() {
        type("«Ж»");
        QCOMPARE(output(), QByteArray("«&#1046»\r\n"));
        QVERIFY(form_->MPAscii->isCheckable());
        QStringList menus;
        // The ampersands mark the keyboard mnemonics in menu titles and are removed, so that
        // moving a mnemonic does not break the comparison.
        for (const QAction* menu : form_->MainMenu1->actions()) menus << menu->text().remove(u'&');
        QCOMPARE(menus, (QStringList{Utf("Файл"), Utf("Правка"), Utf("Параметры"), Utf("Помощь")}));
        // value(0) gives a null pointer on an empty menu, so the comparison fails cleanly where
        // indexing would assert.
        QCOMPARE(form_->MParams->actions().value(0), form_->MPAscii);
        form_->MPAscii->trigger();
        QCOMPARE(output(), QByteArray("&#171&#1046&#187\r\n"));
        QTest::mouseClick(form_->BitBtn2, Qt::LeftButton);
        // The settings file writes -1 for on and 0 for off. The menu option follows the last of
        // the check boxes in the same section.
        QVERIFY(ReadAll(config("Zorvane.ini")).contains("ListBox=0\r\nMPAscii=-1\r\n"));
        // The reset clears the option in the window but leaves the settings file alone, which is
        // why the restarted window below has it checked again.
        QTest::mouseClick(form_->ClrBtn, Qt::LeftButton);
        QVERIFY(!form_->MPAscii->isChecked());
        QCOMPARE(output(), QByteArray("«&#1046»\r\n"));
        TForm1& again = start();
        QVERIFY(again.MPAscii->isChecked());
        again.InMemo->setText("«");
        QCOMPARE(output(), QByteArray("&#171\r\n"));
    }

    void decodingShowsAndSavesTheText() {
        // The input mixes a reference with a semicolon, one without, a decimal and a named one,
        // and a snowman given as raw UTF-8 (U+2603, decimal 9731), so that decoded and literal
        // characters meet in one line.
        form_->InMemo->setText("&#1046;&amp &#9731; &check; \xE2\x98\x83\r\n&lt;b&gt;\xD0\xAF");
        // Kept to prove that leaving the decoding mode restores the very same conversion.
        const QByteArray converted = output();
        QCOMPARE(form_->MParams->actions().indexOf(form_->MPDecode), 1);
        form_->MPDecode->trigger();
        QCOMPARE(output(), Utf("Ж& ☃ ✓ ☃\r\n<b>Я\r\n").toUtf8());
        // These options shape HTML output and have no meaning while the program turns references
        // into text, so the mode disables them together with the two menu options below.
        const std::vector<QWidget*> html{
            form_->InHtmlBox, form_->PhpBox,    form_->HTMLBox, form_->SemiBox,   form_->HexBox,
            form_->ParBox,    form_->PAlignBox, form_->ListBox, form_->LAlignBox, form_->LTypeBox};
        for (QWidget* box : html) QVERIFY(!box->isEnabled());
        QVERIFY(!form_->MPAscii->isEnabled());
        QVERIFY(!form_->MPHtml5->isEnabled());

        // Saved as text in Windows-1251; what the code page lacks stays a reference.
        QStringList filters;
        // The decoding mode saves through a dialog of its own, with text files as its first
        // filter. The chosen name "text" has no extension, so the filter completes it to
        // "text.txt".
        form_->TextSaveDialog->setChooser([&](QFileDialog& dialog) {
            filters = dialog.nameFilters();
            return FileChoice{path("text"), 1};
        });
        form_->MFSave->trigger();
        QCOMPARE(filters.first(), QStringLiteral("Txt Files (*.txt)"));
        // Ж and Я are the bytes C6 and DF. The snowman and the check mark are not in the code page
        // and go back to references, the snowman by number and the check mark by name. The snowman
        // typed literally is saved just like the decoded one, since the pane no longer tells them
        // apart.
        QCOMPARE(ReadAll(path("text.txt")),
                 QByteArray("\xC6& &#9731; &check; &#9731;\r\n<b>\xDF\r\n"));

        // The mode is stored with the other options, so the restarted window below comes up
        // decoding, with SemiBox disabled from the start.
        QTest::mouseClick(form_->BitBtn2, Qt::LeftButton);
        QVERIFY(ReadAll(config("Zorvane.ini")).contains("MPAscii=0\r\nMPDecode=-1\r\n"));
        QTest::mouseClick(form_->ClrBtn, Qt::LeftButton);
        QVERIFY(!form_->MPDecode->isChecked());
        QCOMPARE(output(), converted);
        for (QWidget* box : html) QVERIFY(box->isEnabled());
        QVERIFY(form_->MPAscii->isEnabled());
        QVERIFY(form_->MPHtml5->isEnabled());

        TForm1& again = start();
        QVERIFY(again.MPDecode->isChecked());
        // A wrap of the input pane inside a reference does not cut it.
        setInputColumns(10);
        // Five references of 7 characters make 35 without a space, so a pane of ten columns must
        // break inside them. The lineCount check proves that the wrap took place before the output
        // is judged.
        again.InMemo->setText("&#1046;&#1046;&#1046;&#1046;&#1046;");
        QVERIFY(again.InMemo->lineCount() > 1);
        QCOMPARE(output(), Utf("ЖЖЖЖЖ\r\n").toUtf8());
        QVERIFY(!again.SemiBox->isEnabled());
        // An unfinished hexadecimal reference at the very end of the text is decoded as well:
        // nothing follows that could belong to the number.
        again.InMemo->setText("&quot;&#x416");
        QCOMPARE(output(), Utf("\"Ж\r\n").toUtf8());
    }
    void optionChangeRebuildsAndMovesTheCaretToTheStart() {
        type("Жж");
        QCOMPARE(form_->InMemo->textCursor().position(), 2);
        // The point near the left edge hits the box itself. QTest clicks the centre by default,
        // and on a wide widget that may lie beyond the caption, where QCheckBox does not react.
        QTest::mouseClick(form_->ListBox, Qt::LeftButton, {}, QPoint(5, 8));
        QVERIFY(form_->ListBox->isChecked());
        QCOMPARE(output(),
                 QByteArray("<ul align=\"left\">\r\n<li><p align=\"left\">&#1046&#1078</p></li>\r\n"
                            "</ul>\r\n"));
        // The rebuild after an option change puts the caret at the start and leaves no selection
        // behind, while the input text stays untouched.
        QCOMPARE(form_->InMemo->textCursor().position(), 0);
        QVERIFY(!form_->InMemo->textCursor().hasSelection());
        QCOMPARE(input(), QByteArray("Жж"));
        // A user's choice in an alignment box rebuilds too.
        form_->LAlignBox->setFocus();
        // A key press changes the selection as a user would and so fires the box's event. A change
        // by selectIndex() from code does not, as defaultsRoundTrip relies on.
        QTest::keyClick(form_->LAlignBox, Qt::Key_Down);
        QVERIFY(output().contains("<li><p align=\"center\">"));
    }

    // The output pane gets the smallest edit; what it holds must still be the whole
    // run's output, also after the user edited the pane.
    void outputPaneFollowsEveryRun() {
        form_->InMemo->setText("А\r\nБ\r\nВ");
        QCOMPARE(output(), QByteArray("&#1040\r\n&#1041\r\n&#1042\r\n"));
        QTextCursor cursor = form_->InMemo->textCursor();
        // Positions count characters and line breaks: А is 0, its break 1, Б 2, so position 3 is
        // just after Б.
        cursor.setPosition(3);
        form_->InMemo->setTextCursor(cursor);
        type("5");
        // The digit typed after Б would be read as part of the number, "&#10415", so the
        // conversion closes the reference with a semicolon here although SemiBox is off.
        QCOMPARE(output(), QByteArray("&#1040\r\n&#1041;5\r\n&#1042\r\n"));
        QTest::keyClick(form_->InMemo, Qt::Key_Return);
        QCOMPARE(output(), QByteArray("&#1040\r\n&#1041;5\r\n\r\n&#1042\r\n"));
        form_->OutMemo->setFocus();
        // Text typed into the output pane makes the pane differ from the last result. The next run
        // must notice this, as an edit computed against the old result would leave "typed" in the
        // pane.
        QTest::keyClicks(form_->OutMemo, QStringLiteral("typed"));
        form_->ParBox->setChecked(true);
        QCOMPARE(output(),
                 QByteArray("<p align=\"left\">\r\n&#1040\r\n&#1041;5\r\n\r\n&#1042\r\n</p>\r\n"));
        // The six lines are the two tags, the three texts and the empty line between them; the
        // final line break does not count as a seventh.
        QCOMPARE(form_->OutMemo->lineCount(), 6);
    }

    // Rows cover a change inside a line, an added line, a removed break, growing from and
    // shrinking to nothing, and equal texts, where the edit must change nothing.
    void smallestEditCutsBetweenWholeBreaks_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("line changed")
            << QByteArray("a\r\nb\r\nc\r\n") << QByteArray("a\r\nbx\r\nc\r\n");
        QTest::newRow("line added") << QByteArray("a\r\nc\r\n") << QByteArray("a\r\nb\r\nc\r\n");
        QTest::newRow("break removed") << QByteArray("a\r\n\r\nb") << QByteArray("a\r\nb");
        QTest::newRow("from empty") << QByteArray() << QByteArray("x\r\n");
        QTest::newRow("to empty") << QByteArray("x\r\n") << QByteArray();
        QTest::newRow("same") << QByteArray("x\r\n") << QByteArray("x\r\n");
    }
    void smallestEditCutsBetweenWholeBreaks() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const std::string b = before.toStdString(), a = after.toStdString();
        const TextEdit edit = SmallestEdit(b, a);
        // from and oldEnd are offsets in the old text, from and newEnd in the new one; the bytes
        // before from are the same in both. For "line changed" the values 4, 4 and 5 would fit:
        // "a\r\nb", then the inserted "x", then "\r\nc\r\n" from the old text.
        QCOMPARE(b.substr(0, edit.from) + a.substr(edit.from, edit.newEnd - edit.from) +
                     b.substr(edit.oldEnd),
                 a);
        // The pane stores a "\r\n" pair as one break, so a cut between the two bytes has no
        // position there. The tests against 0 and the size come first, so that b[cut - 1] is not
        // read before the start.
        for (const std::size_t cut : {edit.from, edit.oldEnd}) {
            QVERIFY(cut == 0 || cut == b.size() || !(b[cut - 1] == '\r' && b[cut] == '\n'));
        }
    }

    // Bytes with a lone CR or LF are no block-for-pair match: the pane must
    // still end up holding each text exactly, whatever came before.
    void outputPaneTakesLoneBreaks_data() {
        QTest::addColumn<QByteArrayList>("texts");
        QTest::newRow("lone CR, then pairs")
            << QByteArrayList{"x\ry\r\nz\r\n", "x\r\ny\r\nz\r\n", "x\r\ny\r\nzz\r\n"};
        QTest::newRow("pairs, then a lone LF")
            << QByteArrayList{"a\r\nb\r\n", "a\r\n\nb\r\n", "a\r\nb\r\n"};
    }
    void outputPaneTakesLoneBreaks() {
        QFETCH(QByteArrayList, texts);
        zorvane::platform::Memo memo;
        // A pane over a bare memo, without the main window. One object takes the whole list in
        // turn, since the point is the step from one text to the next and not each text alone.
        OutputPane pane(memo);
        for (const QByteArray& text : texts) {
            pane.show(text.toStdString());
            QByteArray expected = text;
            // The memo treats a lone CR or LF as a full break and gives "\r\n" back. The pairs are
            // folded first, or they would count as two breaks: "x\ry\r\nz\r\n" becomes "x\ny\nz\n"
            // and then "x\r\ny\r\nz\r\n".
            expected.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
            QCOMPARE(QByteArray::fromStdString(memo.text()), expected);
        }
    }

    // The lines of the memo test's ten-column pane, each an item of the list.
    void wrappedLineGivesSeveralOutputLines() {
        QFont mono(QStringLiteral("DejaVu Sans Mono"));
        // A size in pixels does not depend on the screen's resolution, unlike one in points.
        mono.setPixelSize(12);
        form_->InMemo->setFont(mono);
        setInputColumns(10);
        form_->ListBox->setChecked(true);
        // Ten columns hold "one two " but not the word after it, and "three four" fills them
        // exactly. The space at the wrap stays at the end of the first part.
        form_->InMemo->setText("one two three four\r\nfive");
        const QByteArray item = "<li><p align=\"left\">";
        QCOMPARE(output(), "<ul align=\"left\">\r\n" + item + "one two </p></li>\r\n" + item +
                               "three four</p></li>\r\n" + item + "five</p></li>\r\n</ul>\r\n");
        // Wider, the same text splits otherwise at the next run.
        setInputColumns(30);
        // Widening the pane does not convert by itself; switching an option starts the run that
        // sees the new wrap. "one two three four" has 18 characters and now fits into 30 columns.
        form_->ParBox->setChecked(true);
        QVERIFY2(output().contains(item + "one two three four</p></li>\r\n" + item + "five<"),
                 output().constData());
    }

    void splitterReleaseSetsTheInputWidth_data() {
        // releasedAt is the x position in the splitter at which the handle's left edge is let go.
        // A position of 30 or less closes the input pane.
        QTest::addColumn<int>("releasedAt");
        QTest::addColumn<int>("inputWidth");
        QTest::newRow("wider") << 500 << 500;
        QTest::newRow("just over the minimum") << 31 << 31;
        QTest::newRow("at the minimum closes") << 30 << 0;
        QTest::newRow("below the minimum closes") << 12 << 0;
        QTest::newRow("past the left edge closes") << -40 << 0;
        // The splitter is 592 wide. Its handle takes 3 and the output pane keeps at least 30, so
        // the input pane ends at 559 however far right the mouse goes.
        QTest::newRow("past the right edge leaves the output its minimum") << 700 << 592 - 3 - 30;
    }
    void splitterReleaseSetsTheInputWidth() {
        QFETCH(int, releasedAt);
        // QSplitter's handle 1 is the one between the first two panes; handle 0 exists but stays
        // hidden.
        QSplitterHandle* handle = form_->Splitter1->handle(1);
        const QPoint grip(1, handle->height() / 2);
        // Mouse positions are relative to the handle, so its present x is subtracted. The grip
        // offset is in both points and cancels out, leaving a move of exactly releasedAt - x.
        const QPoint released = grip + QPoint(releasedAt - handle->x(), 0);
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, released);
        QCOMPARE(form_->Panel2->width(), 393);  // a line marks the place until the release
        QTest::mouseRelease(handle, Qt::LeftButton, {}, released);
        QTEST(form_->Splitter1->sizes().at(0), "inputWidth");
    }

    void clearInput_data() {
        QTest::addColumn<bool>("list");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("no option") << false << QByteArray();
        // An empty input still gives the opening and closing tags of the list, so clearing the
        // input does not always clear the output.
        QTest::newRow("list") << true << QByteArray("<ul align=\"left\">\r\n</ul>\r\n");
    }
    void clearInput() {
        QFETCH(bool, list);
        QFETCH(QByteArray, expected);
        form_->ListBox->setChecked(list);
        type("Привет");
        QTest::mouseClick(form_->ClrMemoBtn, Qt::LeftButton);
        QCOMPARE(input(), QByteArray());
        QCOMPARE(output(), expected);
    }

    void pasteConvertsInInputAndFillsTheFontField() {
        QApplication::clipboard()->setText(Utf("Я5"));
        form_->InMemo->setFocus();
        form_->MEPaste->trigger();
        // The digit after Я forces the semicolon into the reference, as in
        // outputPaneFollowsEveryRun.
        QCOMPARE(output(), QByteArray("&#1071;5\r\n"));
        form_->FontBox->setFocus();
        // The field is emptied so that the pasted text is all it holds. With the focus in the font
        // field the paste button fills that field, and the input and its output stay as they were.
        form_->FontBox->lineEdit()->clear();
        QTest::mouseClick(form_->PasteButton, Qt::LeftButton);
        QCOMPARE(form_->FontBox->currentText(), Utf("Я5"));
        QCOMPARE(output(), QByteArray("&#1071;5\r\n"));
    }

    // How many runs each action makes; a run that changes nothing in the
    // output counts too.
    void runsPerAction_data() {
        // "box" names the option that a row concerns: the one clicked, stored in the settings or
        // checked before the reset. It is empty for actions without one.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("runs");
        QTest::newRow("typing") << "type" << QString() << 1;
        QTest::newRow("paste") << "paste" << QString() << 1;
        // A change of an option makes two runs, and the rows for the alignment, the menu and the
        // settings load expect the same. Tests that count message boxes after an option change
        // depend on this number.
        QTest::newRow("user clicks a check box") << "click" << QString("SemiBox") << 2;
        QTest::newRow("user selects an alignment") << "align" << QString() << 2;
        QTest::newRow("settings load switches nothing") << "load" << QString() << 0;
        // The empty line appended to the emptied pane and its deletion: two edits.
        QTest::newRow("clear input") << "clear input" << QString() << 2;
        // After "Я" the appended line break stays: deleting the empty last line
        // removes nothing, so only the append runs.
        QTest::newRow("reset with every box off") << "reset" << QString() << 1;
        QTest::newRow("user picks Только ASCII") << "menu" << QString() << 2;
        for (const char* name : {"InHtmlBox", "PhpBox", "HTMLBox", "SemiBox", "HexBox", "ParBox",
                                 "ListBox", "MPAscii"}) {
            QTest::addRow("settings load switches %s", name) << "load" << name << 2;
            // Two runs for the box that the reset switches off, and one for the line break it
            // appends, as in the row without a box.
            QTest::addRow("reset switches %s", name) << "reset" << name << 2 + 1;
        }
        QTest::newRow("open a file") << "open" << QString() << 1;
        QTest::newRow("font change") << "font" << QString() << 0;
        QTest::newRow("size change") << "size" << QString() << 0;
    }
    void runsPerAction() {
        QFETCH(QString, action);
        QFETCH(QString, box);
        // The templates exist, so that HTMLBox runs without a box to wait on.
        WriteMaking(config("beg_ptrn.htm"), "<html>\r\n");
        WriteMaking(config("end_ptrn.htm"), "</html>\r\n");
        if (action == "load" && !box.isEmpty())
            WriteMaking(config("Zorvane.ini"), "[CheckBoxes]\r\n" + box.toLatin1() + "=-1\r\n");
        // Declared outside the lambda, since the spy must exist before the window is shown and
        // still be there when the runs are counted at the end.
        std::unique_ptr<QSignalSpy> runs;
        TForm1& w = start([&](TForm1& fresh) {
            runs = std::make_unique<QSignalSpy>(&fresh, &TForm1::runFinished);
        });
        // For "load" the startup itself is measured, so nothing is typed and the spy is not
        // cleared. For the other actions the setup makes runs of its own, which clear() drops.
        if (action != "load") {
            type("Я");
            if (box == "MPAscii") {
                w.MPAscii->setChecked(true);
            } else if (!box.isEmpty()) {
                checkBox(box)->setChecked(true);
            }
            runs->clear();
        }
        if (action == "type") type("ж");
        if (action == "paste") {
            QApplication::clipboard()->setText(Utf("Ю"));
            w.InMemo->setFocus();
            w.MEPaste->trigger();
        }
        if (action == "click") QTest::mouseClick(checkBox(box), Qt::LeftButton, {}, QPoint(5, 8));
        if (action == "menu") w.MPAscii->trigger();
        if (action == "align") {
            w.PAlignBox->setFocus();
            QTest::keyClick(w.PAlignBox, Qt::Key_Down);
        }
        if (action == "clear input") QTest::mouseClick(w.ClrMemoBtn, Qt::LeftButton);
        if (action == "reset") QTest::mouseClick(w.ClrBtn, Qt::LeftButton);
        if (action == "open") {
            // The bytes are Я, a line break and the digit 5. Opening replaces the whole input, and
            // that counts as a single run.
            WriteAll(path("in.txt"), "\xDF\r\n5");  // Windows-1251
            chooseOpen(path("in.txt"));
            QTest::mouseClick(w.OpenButton, Qt::LeftButton);
        }
        if (action == "font") {
            w.FontBox->setFocus();
            QTest::keyClick(w.FontBox, Qt::Key_Down);
            QCOMPARE(w.InMemo->font().family(), w.FontBox->currentText());
        }
        if (action == "size") {
            w.SizeBox->setFocus();
            w.SizeBox->lineEdit()->selectAll();
            // The typed digits replace the selected text. The pane follows the field to 72 points
            // without any conversion.
            QTest::keyClicks(w.SizeBox, QStringLiteral("72"));
            QCOMPARE(w.InMemo->font().pointSize(), 72);
        }
        // The cast is needed because QTEST compares with the type of the column, which is int,
        // while count() may return a wider type.
        QTEST(int(runs->count()), "runs");
        QCOMPARE(messages_->errorBoxes, QStringList());
    }

    void defaultsRoundTrip() {
        TForm1& w = *form_;
        w.PhpBox->setChecked(true);
        w.ListBox->setChecked(true);
        // Index 3 is "Justify" and differs from the default 0, as do the other choices here, so a
        // value that was not stored would show up after the restart.
        w.PAlignBox->selectIndex(3);
        w.LAlignBox->selectIndex(3);
        w.LTypeBox->selectIndex(1);
        w.SizeBox->selectIndex(15);
        const QString family = w.FontBox->itemText(w.FontBox->count() - 1);
        w.FontBox->selectIndex(w.FontBox->count() - 1);
        QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
        QCOMPARE(messages_->errorBoxes, QStringList());
        // Not a portable copy: the first save makes the config folder.
        const QByteArray ini = ReadAll(config("Zorvane.ini"));
        QVERIFY(!QFile::exists(beside("Zorvane.ini")));
        // Check boxes are stored as 0 or -1 in a fixed order, with CRLF line ends.
        QVERIFY2(ini.startsWith("[CheckBoxes]\r\nInHtmlBox=0\r\nPhpBox=-1\r\n"), ini.constData());
        // These boxes are stored by index: 15 is the size entry "72". The font is the exception
        // and is stored by name.
        QVERIFY(ini.contains(
            "[ComboBoxes]\r\nPAlignBox=3\r\nLAlignBox=3\r\nLTypeBox=1\r\nSizeBox=15\r\n"));

        TForm1& again = start();
        QVERIFY(again.PhpBox->isChecked());
        QVERIFY(again.ListBox->isChecked());
        QVERIFY(!again.SemiBox->isChecked());
        QCOMPARE(again.PAlignBox->currentText(), Utf("Justify"));
        QCOMPARE(again.LAlignBox->currentText(), Utf("Justify"));
        QCOMPARE(again.LTypeBox->currentText(), Utf("Упорядоченный"));
        QCOMPARE(again.SizeBox->currentText(), Utf("72"));
        QCOMPARE(again.InMemo->font().pointSize(), 72);
        QCOMPARE(again.FontBox->currentText(), family);
        QCOMPARE(again.InMemo->font().family(), family);
        // The check boxes load first and rebuild as they switch; the combo boxes follow
        // without an event, so the output still shows the unordered list of that moment.
        QCOMPARE(
            output(),
            QByteArray("<?php\r\necho \"<ul align=\\\"left\\\">\";\r\necho \"</ul>\";\r\n?>\r\n"));
        // Calling the handler by hand makes the run that the silently loaded combo boxes did not
        // cause, and now the stored list type turns the list into an ordered one.
        again.ListBoxClick();
        QVERIFY(output().contains("<ol align=\\\"left\\\">"));
    }

    // Whether or not the system has the default font, saving the defaults
    // untouched brings the input pane back as it was at the next start.
    void untouchedDefaultsSaveWhatIsShown_data() {
        QTest::addColumn<bool>("reset");
        QTest::newRow("as started") << false;
        QTest::newRow("after the reset") << true;
    }
    void untouchedDefaultsSaveWhatIsShown() {
        QFETCH(bool, reset);
        if (reset) {
            // selectIndex() fires no event, so FontBoxChange() is called to bring the input pane
            // to the new font. The reset then has something to undo.
            form_->FontBox->selectIndex(form_->FontBox->count() - 1);
            form_->FontBoxChange();
            QTest::mouseClick(form_->ClrBtn, Qt::LeftButton);
        }
        // QFontInfo names the family really used for drawing, which differs from the requested one
        // when a substitute steps in. The font field must show this name and the settings must
        // store it.
        const QString shown = QFontInfo(form_->InMemo->font()).family();
        QCOMPARE(form_->FontBox->currentText(), shown);
        QTest::mouseClick(form_->BitBtn2, Qt::LeftButton);
        QVERIFY(ReadAll(config("Zorvane.ini")).contains("\r\nFontBox=" + shown.toUtf8() + "\r\n"));
        TForm1& again = start();
        QCOMPARE(QFontInfo(again.InMemo->font()).family(), shown);
        QCOMPARE(again.FontBox->currentText(), shown);
    }

    void handEditedSettings_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("semi");
        QTest::addColumn<int>("lType");
        QTest::addColumn<QString>("sizeText");
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<QString>("memoFont");
        // Section and key match in any case, spaces around the equals sign are dropped and plain
        // LF line ends are accepted.
        QTest::newRow("one means on") << QByteArray("[checkboxes]\nsemibox = 1\n") << true << 0
                                      << "8" << 8 << "MS Sans Serif";
        // Any number other than 0 counts as on, also in hexadecimal: 0x10 is 16. A word that is no
        // number counts as off, as the next row but one shows.
        QTest::newRow("hex means on") << QByteArray("[CheckBoxes]\nSemiBox=0x10\n") << true << 0
                                      << "8" << 8 << "MS Sans Serif";
        QTest::newRow("word means off") << QByteArray("[CheckBoxes]\nSemiBox=yes\n") << false << 0
                                        << "8" << 8 << "MS Sans Serif";
        // The pane starts at 11 points (below), so that "unchanged" is not item 0's 8.
        QTest::newRow("type 2 and size 16") << QByteArray("[ComboBoxes]\nLTypeBox=2\nSizeBox=16\n")
                                            << false << 0 << "8" << 11 << "MS Sans Serif";
        QTest::newRow("type -1 and size -1")
            << QByteArray("[ComboBoxes]\nLTypeBox=-1\nSizeBox=-1\n") << false << 0 << "8" << 11
            << "MS Sans Serif";
        QTest::newRow("size 14 points") << QByteArray("[ComboBoxes]\nSizeBox=5\n") << false << 0
                                        << "14" << 14 << "MS Sans Serif";
        QTest::newRow("font not installed")
            << QByteArray("[ComboBoxes]\nFontBox=No Such Font 123\n") << false << 0 << "8" << 8
            << "No Such Font 123";
        QTest::newRow("font empty keeps the memo's")
            << QByteArray("[ComboBoxes]\nFontBox=\n") << false << 0 << "8" << 8 << "Courier New";
        // The length is given because the data starts with a zero byte, at which a plain literal
        // would end. The load must survive such a file and fall back to the defaults without a
        // message.
        QTest::newRow("binary junk") << QByteArray("\x00\xFF[\x01\n=\n[[]]\n", 12) << false << 0
                                     << "8" << 8 << "MS Sans Serif";
    }
    void handEditedSettings() {
        QFETCH(QByteArray, ini);
        // Written beside the program, so the restarted window takes it as the settings of a
        // portable copy.
        WriteAll(beside("Zorvane.ini"), ini);
        // Runs before the settings load, so a pane still at 11 points afterwards shows that the
        // size was left alone, and one at 8 that it was set.
        TForm1& w = start([](TForm1& fresh) {
            QFont f = fresh.InMemo->font();
            f.setPointSize(11);
            fresh.InMemo->setFont(f);
        });
        QTEST(w.SemiBox->isChecked(), "semi");
        QTEST(w.LTypeBox->selectedIndex(), "lType");
        QTEST(w.SizeBox->currentText(), "sizeText");
        QTEST(w.InMemo->font().pointSize(), "pointSize");
        QTEST(w.InMemo->font().family(), "memoFont");
        QCOMPARE(messages_->errorBoxes, QStringList());
    }

    void fontNameMatchesIgnoringCase() {
        const QString family = form_->FontBox->itemText(0);
        WriteAll(beside("Zorvane.ini"),
                 "[ComboBoxes]\r\nFontBox=" + family.toLower().toUtf8() + "\r\n");
        TForm1& w = start();
        // The font field selects its own item despite the different case, but the pane's font
        // keeps the spelling from the file.
        QCOMPARE(w.FontBox->selectedIndex(), 0);
        QCOMPARE(w.InMemo->font().family(), family.toLower());
    }

    void readOnlySettingsFileIsReportedAndKept() {
        const QByteArray before = "; mine\r\n[CheckBoxes]\r\nSemiBox=0\r\n";
        WriteAll(beside("Zorvane.ini"), before);
        // Mode 0444 blocks writing for an ordinary user. Root is not held by it, so this test
        // needs to run under a normal account.
        QVERIFY(::chmod(QFile::encodeName(beside("Zorvane.ini")).constData(), 0444) == 0);
        // Makes the state differ from the file, so that a save that got through would change
        // SemiBox=0 and be noticed.
        form_->SemiBox->setChecked(true);
        QTest::mouseClick(form_->BitBtn2, Qt::LeftButton);
        QCOMPARE(messages_->errorBoxes, QStringList{Utf("Ошибка записи в ini файл!")});
        QCOMPARE(ReadAll(beside("Zorvane.ini")), before);
    }

    void resetOptions() {
        type("Я");
        form_->SemiBox->setChecked(true);
        form_->ParBox->setChecked(true);
        form_->SizeBox->selectIndex(5);
        // The handler is called because selectIndex() fires no event; index 5 is the entry "14".
        form_->SizeBoxChange();
        QCOMPARE(form_->InMemo->font().pointSize(), 14);
        QTest::mouseClick(form_->ClrBtn, Qt::LeftButton);
        QVERIFY(!form_->SemiBox->isChecked());
        QVERIFY(!form_->ParBox->isChecked());
        // The reset returns the size field to "8" but leaves the pane's own point size at 14, so
        // the two differ afterwards.
        QCOMPARE(form_->SizeBox->currentText(), Utf("8"));
        QCOMPARE(form_->InMemo->font().pointSize(), 14);
        QCOMPARE(form_->InMemo->font().family(), Utf("MS Sans Serif"));
        QCOMPARE(output(), QByteArray("&#1071\r\n"));
    }

    void openFile_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("encoding");
        const QString cp1251 = QStringLiteral("Windows-1251");
        // Lone LF line ends come in as CRLF. The byte DF is Я in Windows-1251, decimal 1071.
        QTest::newRow("lf line ends") << QByteArray("\xDF\n5\n") << QByteArray("Я\r\n5\r\n")
                                      << QByteArray("&#1071\r\n5\r\n") << cp1251;
        // The text ends at the first zero byte, so "tail" is dropped. The explicit length of 6
        // keeps the zero and what follows it in the test data.
        QTest::newRow("zero byte in the middle")
            << QByteArray("\xDF\0tail", 6) << QByteArray("Я") << QByteArray("&#1071\r\n") << cp1251;
        // With the zero in front nothing is left, so opening such a file empties both panes. An
        // empty file, in the next row, leaves them as they were.
        QTest::newRow("zero first byte")
            << QByteArray("\0abc", 4) << QByteArray() << QByteArray() << QStringLiteral("ASCII");
        QTest::newRow("empty file keeps both panes")
            << QByteArray() << QByteArray("old") << QByteArray("old\r\n") << QString();
        // Other encodings come in as the same text; a mark is no text.
        const QByteArray koi8(
            "\xF0\xD2\xC9\xD7\xC5\xD4 \xCD\xC9\xD2, \xCB\xC1\xCB "
            "\xC4\xC5\xCC\xC1?");
        QTest::newRow("KOI8-R") << koi8 << QByteArray("Привет мир, как дела?")
                                << QByteArray(
                                       "&#1055&#1088&#1080&#1074&#1077&#1090 &#1084&#1080&#1088, "
                                       "&#1082&#1072&#1082 &#1076&#1077&#1083&#1072?\r\n")
                                << QStringLiteral("KOI8-R");
        QTest::newRow("UTF-8 with its mark, beyond Windows-1251")
            << QByteArray("\xEF\xBB\xBFЖ 😀") << QByteArray("Ж 😀")
            << QByteArray("&#1046 &#128512\r\n") << QStringLiteral("UTF-8");
        // FF FE is the byte order mark, then the units 0416, 003D, D83D and DE00 follow with the
        // low byte first. The last two are the halves of U+1F600. The zero bytes inside require
        // the explicit length of 10.
        QTest::newRow("UTF-16LE") << QByteArray("\xFF\xFE\x16\x04=\x00\x3D\xD8\x00\xDE", 10)
                                  << QByteArray("Ж=😀") << QByteArray("&#1046=&#128512\r\n")
                                  << QStringLiteral("UTF-16LE");
    }
    void openFile() {
        QFETCH(QByteArray, content);
        // Text already in the pane makes the two empty results distinguishable: replaced by
        // nothing, or not touched.
        type("old");
        WriteAll(path("in.txt"), content);
        chooseOpen(path("in.txt"));
        QTest::mouseClick(form_->OpenButton, Qt::LeftButton);
        QTEST(input(), "input");
        QTEST(output(), "output");
        // The first status panel names the detected encoding and stays blank when the file was
        // empty.
        QTEST(form_->StatusBar1->panelText(0), "encoding");
        QCOMPARE(messages_->errorBoxes, QStringList());
    }

    void openMissingFileOrCancelChangesNothing() {
        type("old");
        chooseOpen(path("missing.txt"));
        form_->MFopen->trigger();
        QCOMPARE(messages_->errorBoxes, QStringList{Utf("Неверное имя файла!")});
        // An empty optional stands for a dialog that the user cancelled. The count of one box at
        // the end shows that cancelling adds no message.
        form_->OFDialog->setChooser([](QFileDialog&) { return std::optional<FileChoice>(); });
        form_->MFopen->trigger();
        QCOMPARE(input(), QByteArray("old"));
        QCOMPARE(output(), QByteArray("old\r\n"));
        QCOMPARE(messages_->errorBoxes.size(), 1);
    }

    void saveNamesTheTarget_data() {
        // entry is the number of the chosen filter, counted from 1. Entry 1 leaves the name as it
        // is; 2, 3 and 4 add .htm, .txt and .php when the name has no known extension.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("target");
        QTest::newRow("page all") << "page" << 1 << "page";
        QTest::newRow("page html") << "page" << 2 << "page.htm";
        QTest::newRow("page txt") << "page" << 3 << "page.txt";
        QTest::newRow("page php") << "page" << 4 << "page.php";
        QTest::newRow("known extension wins") << "page.txt" << 2 << "page.txt";
        // Extensions are compared with regard to case, so "page.HTM" counts as a name without a
        // known one and gets ".htm" appended.
        QTest::newRow("upper case is not known") << "page.HTM" << 2 << "page.HTM.htm";
    }
    void saveNamesTheTarget() {
        QFETCH(QString, name);
        QFETCH(int, entry);
        QFETCH(QString, target);
        type("Я");
        const QString chosen = dir_->filePath(name);
        form_->SFDialog->setChooser([&](QFileDialog&) { return FileChoice{chosen, entry}; });
        form_->SaveButton->click();
        QCOMPARE(ReadAll(dir_->filePath(target)), QByteArray("&#1071\r\n"));
        QCOMPARE(messages_->errorBoxes, QStringList());
    }

    void saveEdgeCases() {
        WriteAll(path("out.htm"), "previous");
        // If the dialog were to ask before replacing, this chooser answers as if cancelled. The
        // file would then keep "previous" and the comparison below would fail.
        form_->SFDialog->setChooser([this](QFileDialog& dialog) {
            // The dialog replaces without asking.
            if (!dialog.testOption(QFileDialog::DontConfirmOverwrite))
                return std::optional<FileChoice>();
            return std::optional<FileChoice>(FileChoice{path("out.htm"), 1});
        });
        form_->MFSave->trigger();
        QCOMPARE(ReadAll(path("out.htm")), QByteArray());  // an empty pane empties the file

        WriteAll(path("locked.htm"), "keep");
        // A file that cannot be written gets the same message as a bad name and keeps its content.
        // As with the settings file, the mode has no hold on root.
        QVERIFY(::chmod(QFile::encodeName(path("locked.htm")).constData(), 0444) == 0);
        type("Я");
        form_->SFDialog->setChooser([this](QFileDialog&) {
            return FileChoice{path("locked.htm"), 1};
        });
        form_->MFSave->trigger();
        QCOMPARE(messages_->errorBoxes, QStringList{Utf("Неверное имя файла!")});
        QCOMPARE(ReadAll(path("locked.htm")), QByteArray("keep"));
    }

    void dialogsRememberTheLastChoice() {
        QCOMPARE(form_->SFDialog->nameFilters(),
                 (QStringList{"All Files (*)", "Html Files (*.htm*)", "Txt Files (*.txt)",
                              "Php Files (*.php)"}));
        QCOMPARE(form_->OFDialog->nameFilters(),
                 (QStringList{"All files (*)", "TXT files (*.txt)", "HTML files (*.htm*)"}));
        form_->SFDialog->setChooser([this](QFileDialog&) { return FileChoice{path("a.php"), 4}; });
        form_->MFSave->trigger();
        QString seenFilter;
        // The second call looks at the filter the dialog preselects and then cancels. Cancelling
        // must not wipe the remembered choice, which last() still returns afterwards.
        form_->SFDialog->setChooser([&](QFileDialog& dialog) {
            seenFilter = dialog.selectedNameFilter();
            return std::optional<FileChoice>();
        });
        form_->MFSave->trigger();
        QCOMPARE(seenFilter, QStringLiteral("Php Files (*.php)"));
        QCOMPARE(form_->SFDialog->last()->path, path("a.php"));
    }

    void missingTemplateIsReportedTwicePerOptionChange() {
        form_->HTMLBox->setChecked(true);
        // Both templates are missing, but a run stops asking after the header, so the two runs of
        // one option change give two boxes and not four.
        QCOMPARE(messages_->errorBoxes, (QStringList{Utf("Файл beg_ptrn.htm не найден!"),
                                                     Utf("Файл beg_ptrn.htm не найден!")}));
        // The templates appear while the window is open, and the next run finds them, so they are
        // looked up again at every run. The header's LF comes out as CRLF.
        WriteMaking(installed("beg_ptrn.htm"), "<html>\n");
        WriteMaking(installed("end_ptrn.htm"), "</html>\r\n");
        type("Я");
        QCOMPARE(output(), QByteArray("<html>\r\n&#1071\r\n</html>\r\n"));
    }

    // A header of the user's own that declares another charset than the
    // saved Windows-1251: used as it is, and said once.
    void headerDeclaringAnotherCharsetIsSaidOnce() {
        WriteMaking(config("beg_ptrn.htm"), "<html>\r\n<meta charset=\"koi8-r\">\r\n");
        WriteMaking(config("end_ptrn.htm"), "</html>\r\n");
        form_->HTMLBox->setChecked(true);
        type("Я");
        QCOMPARE(output(),
                 QByteArray("<html>\r\n<meta charset=\"koi8-r\">\r\n&#1071\r\n</html>\r\n"));
        // Three runs have read this header by now, two from the check box and one from the letter,
        // yet there is a single message.
        QCOMPARE(messages_->errorBoxes.size(), 1);
        QVERIFY2(messages_->errorBoxes[0].contains(QStringLiteral("koi8-r")),
                 qPrintable(messages_->errorBoxes[0]));
        // Windows-1251 under another of its names, or ASCII only: nothing to say.
        WriteMaking(config("beg_ptrn.htm"), "<meta charset=\"cp1251\">\r\n");
        // The runs started here read a header that names Windows-1251 by its alias cp1251, so the
        // count must stay at 1.
        form_->MPAscii->setChecked(true);
        WriteMaking(config("beg_ptrn.htm"), "<meta charset=\"utf-8\">\r\n");
        // Switching the option off starts two runs with the utf-8 header that was just written. A
        // charset not yet mentioned is reported anew, once for both runs, and the count goes from
        // 1 to 2.
        form_->MPAscii->setChecked(false);
        QCOMPARE(messages_->errorBoxes.size(), 2);
        WriteMaking(config("beg_ptrn.htm"), "<meta charset=\"x-cp1251\">\r\n");
        type("a");
        QCOMPARE(messages_->errorBoxes.size(), 2);
    }

    void errorInAHandlerIsReportedAndSurvived() {
        // Reading /proc/self/mem fails after it was opened: a read error inside a run.
        WriteMaking(config("end_ptrn.htm"), "");
        // The first page of a process is not mapped, so reading from the start of this Linux file
        // fails although opening it works. That reaches the path for errors in the middle of a
        // run, which a missing file does not.
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), config("beg_ptrn.htm")));
        form_->HTMLBox->setChecked(true);
        // One report for each of the two runs of the option change. They go to errorReports and
        // not to the boxes meant for expected problems.
        QCOMPARE(messages_->errorReports.size(), 2);
        QVERIFY(messages_->errorBoxes.isEmpty());
        // Removes the link, not its target. It has to go before WriteAll, which would otherwise
        // follow it and write to the process's own memory file.
        QFile::remove(config("beg_ptrn.htm"));
        WriteAll(config("beg_ptrn.htm"), "");
        // With readable, empty templates the next run works again, so the errors left no lasting
        // damage in the window.
        type("Я");
        QCOMPARE(output(), QByteArray("&#1071\r\n"));
    }

    void aboutShownTwiceWithoutNewActivation() {
        // An option that is on but not saved serves as the probe: loading the settings again would
        // switch it off.
        form_->SemiBox->setChecked(true);
        int shown = 0;
        for (int i = 0; i < 2; ++i) {
            // trigger() does not return until the about window closes, so the check and the
            // closing click are queued beforehand and run inside that window's event loop.
            QTimer::singleShot(50, Form2, [&] {
                shown += Form2->isVisible() ? 1 : 0;
                Form2->BitBtn1->click();
            });
            form_->MHAbout->trigger();
            QVERIFY(!Form2->isVisible());
            // Closing the dialog and this call activate the main window again, and the wait lets
            // the events arrive. The settings belong to the first activation.
            form_->activateWindow();
            QTest::qWait(20);
        }
        QCOMPARE(shown, 2);
        QVERIFY(form_->SemiBox->isChecked());  // the stored defaults were not applied again
    }

    // A portable copy (Zorvane.ini beside the program) keeps its settings there;
    // otherwise they are in the config folder, which the first save makes.
    void settingsFileFollowsThePortableOrTheXdgRule_data() {
        QTest::addColumn<QByteArray>("besideIni");  // null: no file beside the program
        QTest::addColumn<QByteArray>("configIni");  // null: none in the config folder
        QTest::addColumn<bool>("semi");
        QTest::addColumn<bool>("hex");
        QTest::addColumn<bool>("savedBeside");
        QTest::newRow("portable: beside, the config folder ignored")
            << QByteArray("[CheckBoxes]\nSemiBox=1\n") << QByteArray("[CheckBoxes]\nHexBox=1\n")
            << true << false << true;
        // QByteArray("") is empty but not null, so a file of no bytes is written. Its mere
        // presence makes the copy portable; the config folder's HexBox is ignored.
        QTest::newRow("portable with an empty file")
            << QByteArray("") << QByteArray("[CheckBoxes]\nHexBox=1\n") << false << false << true;
        QTest::newRow("installed: the config folder")
            << QByteArray() << QByteArray("[CheckBoxes]\nHexBox=1\n") << false << true << false;
        QTest::newRow("installed, first start")
            << QByteArray() << QByteArray() << false << false << false;
    }
    void settingsFileFollowsThePortableOrTheXdgRule() {
        QFETCH(QByteArray, besideIni);
        QFETCH(QByteArray, configIni);
        QFETCH(bool, savedBeside);
        if (!besideIni.isNull()) WriteAll(beside("Zorvane.ini"), besideIni);
        if (!configIni.isNull()) WriteMaking(config("Zorvane.ini"), configIni);
        // A second start, since init() brought up its window before these files existed.
        TForm1& w = start();
        QTEST(w.SemiBox->isChecked(), "semi");
        QTEST(w.HexBox->isChecked(), "hex");

        w.ListBox->setChecked(true);
        QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
        QCOMPARE(messages_->errorBoxes, QStringList());
        const QString saved = savedBeside ? beside("Zorvane.ini") : config("Zorvane.ini");
        const QString other = savedBeside ? config("Zorvane.ini") : beside("Zorvane.ini");
        QVERIFY(ReadAll(saved).contains("ListBox=-1"));
        // The file at the other place must be untouched: a portable copy leaves the config
        // folder's content as it was, and an installed program creates nothing beside itself.
        QCOMPARE(
            ReadAll(other),
            QByteArray(savedBeside && !configIni.isNull() ? configIni : QByteArray("<missing>")));
        QVERIFY(start().ListBox->isChecked());  // and read back at the next start
    }

    void configFolderThatCannotBeMadeIsAWriteError() {
        // With a plain file at this path the folder below it cannot be created, so the save fails
        // before any settings file is opened.
        WriteMaking(path("home/config"), "a file where the folder should be");
        QTest::mouseClick(form_->BitBtn2, Qt::LeftButton);
        QCOMPARE(messages_->errorBoxes, QStringList{Utf("Ошибка записи в ini файл!")});
    }

    // Each template comes from the first folder that has it: beside the program
    // in a portable copy and nowhere else; else the config folder, then the data
    // folders (share/zorvane beside bin, then XDG_DATA_DIRS).
    void templatesComeFromTheFirstFolderThatHasThem_data() {
        QTest::addColumn<QStringList>("files");  // path under the test folder, then content
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("boxes");
        QTest::newRow("portable") << QStringList{"bin/Zorvane.ini",
                                                 "",
                                                 "bin/beg_ptrn.htm",
                                                 "<p1>",
                                                 "bin/end_ptrn.htm",
                                                 "</p1>",
                                                 "home/config/zorvane/beg_ptrn.htm",
                                                 "<c>"}
                                  << QByteArray("<p1>\r\n&#1071\r\n</p1>\r\n") << 0;
        // The missing header is not searched for in the data folders of a portable copy. Each of
        // the two runs reports it, and the output then has no footer either, although that file
        // exists.
        QTest::newRow("portable without the header")
            << QStringList{"bin/Zorvane.ini",
                           "",
                           "bin/end_ptrn.htm",
                           "</p1>",
                           "home/data-dirs/zorvane/beg_ptrn.htm",
                           "<s>"}
            << QByteArray("&#1071\r\n") << 2;
        // The search is made for each template on its own, so header and footer may come from
        // different folders.
        QTest::newRow("config header, installed footer")
            << QStringList{"home/config/zorvane/beg_ptrn.htm", "<c>",
                           "share/zorvane/beg_ptrn.htm",       "<s>",
                           "share/zorvane/end_ptrn.htm",       "</s>"}
            << QByteArray("<c>\r\n&#1071\r\n</s>\r\n") << 0;
        QTest::newRow("beside bin before XDG_DATA_DIRS")
            << QStringList{"share/zorvane/beg_ptrn.htm",          "<near>",
                           "home/data-dirs/zorvane/beg_ptrn.htm", "<far>",
                           "home/data-dirs/zorvane/end_ptrn.htm", "</far>"}
            << QByteArray("<near>\r\n&#1071\r\n</far>\r\n") << 0;
        QTest::newRow("templates beside an installed program are not read")
            << QStringList{"bin/beg_ptrn.htm", "<b>", "bin/end_ptrn.htm", "</b>"}
            << QByteArray("&#1071\r\n") << 2;
    }
    void templatesComeFromTheFirstFolderThatHasThem() {
        QFETCH(QStringList, files);
        QFETCH(int, boxes);
        // Takes the list two entries at a time as path and content. i + 1 in the condition keeps
        // an odd last entry from being read without its partner.
        for (int i = 0; i + 1 < files.size(); i += 2) {
            WriteMaking(dir_->filePath(files[i]), files[i + 1].toUtf8());
        }
        TForm1& w = start();
        // The text goes in while HTMLBox is still off, so the boxes counted below come from the
        // two runs of the check box alone.
        w.InMemo->setText("Я");
        w.HTMLBox->setChecked(true);
        QTEST(output(), "expected");
        QCOMPARE(messages_->errorBoxes.size(), boxes);
    }

    // zorvane FILE: the file opens as "Открыть..." opens it, once the stored
    // defaults are in force, with the same limits and messages.
    void fileNamedAtStartOpens_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");  // -1: the file does not exist
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("a text file") << "in.txt" << qint64(0) << QByteArray("Я") << QStringList();
        QTest::newRow("missing") << "none.txt" << qint64(-1) << QByteArray()
                                 << QStringList{Utf("Неверное имя файла!")};
        // 16 << 20 is 16777216, so this file is exactly one byte over the limit. Shifting a qint64
        // matches the type of the column.
        QTest::newRow("over 16 MB") << "big.txt" << (qint64(16) << 20) + 1 << QByteArray()
                                    << QStringList{Utf("Файл слишком велик (больше 16 МБ)!")};
    }
    void fileNamedAtStartOpens() {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        const QString file = dir_->filePath(name);
        if (size >= 0) {
            WriteAll(file, "\xDF");
            // Growing the file by resize avoids building 16 MB in memory. Size 0 means that the
            // single byte written above is kept.
            if (size > 0) QVERIFY(QFile::resize(file, size));
        }
        // HexBox is on in the stored settings, so the expected "&#x42F" proves that they were in
        // force before the file was converted. With the defaults it would read "&#1071".
        WriteAll(beside("Zorvane.ini"), "[CheckBoxes]\nHexBox=1\n");
        TForm1& w = start([&](TForm1& form) { form.openAtStart(file); });
        // The file opens after the window has come up, so the test waits until there is either
        // output or a message, whichever the row leads to.
        QTRY_COMPARE(messages_->errorBoxes.size() + output().size() > 0, true);
        QVERIFY(w.HexBox->isChecked());
        QTEST(input(), "input");
        QTEST(messages_->errorBoxes, "boxes");
        if (!input().isEmpty()) QCOMPARE(output(), QByteArray("&#x42F\r\n"));
    }

    // A file dropped anywhere on the window opens (of several, the first); text
    // and web addresses dropped onto a pane are inserted as text.
    void dropsOpenFilesAndInsertText_data() {
        QTest::addColumn<QString>("target");
        // An entry with a colon is taken as a full address, any other as the name of a file in the
        // test folder.
        QTest::addColumn<QStringList>("urls");  // names in the test folder, or whole addresses
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("output");
        QTest::newRow("file onto the input pane") << "input" << QStringList{"a.txt"} << QString()
                                                  << QByteArray("А") << QByteArray("&#1040\r\n");
        QTest::newRow("file onto the output pane") << "output" << QStringList{"a.txt"} << QString()
                                                   << QByteArray("А") << QByteArray("&#1040\r\n");
        QTest::newRow("file onto the option panel") << "window" << QStringList{"a.txt"} << QString()
                                                    << QByteArray("А") << QByteArray("&#1040\r\n");
        QTest::newRow("two files: the first")
            << "input" << QStringList{"b.txt", "a.txt"} << QString() << QByteArray("Б")
            << QByteArray("&#1041\r\n");
        QTest::newRow("a web address and a file: the file")
            << "input" << QStringList{"https://example.org/", "a.txt"} << QString()
            << QByteArray("А") << QByteArray("&#1040\r\n");
        QTest::newRow("text onto the input pane")
            << "input" << QStringList() << Utf("Да") << QByteArray("Да")
            << QByteArray("&#1044&#1072\r\n");
        // The drag carries the address both as a URL and as text, as a browser would send it. No
        // local file is among the URLs, so the text is inserted.
        QTest::newRow("a web address is text")
            << "input" << QStringList{"https://example.org/"}
            << QStringLiteral("https://example.org/") << QByteArray("https://example.org/")
            << QByteArray("https://example.org/\r\n");
    }
    void dropsOpenFilesAndInsertText() {
        QFETCH(QString, target);
        QFETCH(QStringList, urls);
        QFETCH(QString, text);
        // C0 and C1 are А and Б in Windows-1251, so the input pane shows which of the two files
        // was opened.
        WriteAll(path("a.txt"), "\xC0");
        WriteAll(path("b.txt"), "\xC1");
        // The viewport of a scroll area is the widget that receives drops, so the panes are
        // addressed through it.
        QWidget* widget = target == "input"    ? form_->InMemo->viewport()
                          : target == "output" ? form_->OutMemo->viewport()
                                               : static_cast<QWidget*>(form_.get());
        QMimeData data;
        QList<QUrl> addresses;
        for (const QString& url : urls) {
            addresses << (url.contains(u':') ? QUrl(url)
                                             : QUrl::fromLocalFile(path(qPrintable(url))));
        }
        if (!addresses.isEmpty()) data.setUrls(addresses);
        if (!text.isEmpty()) data.setText(text);
        // For the window as target the point is the middle of the option panel, in window
        // coordinates, away from both panes.
        const QPoint at =
            widget == form_.get() ? form_->Panel1->geometry().center() : widget->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The events are sent by hand in the order of a real drag. Unless the entry is accepted, a
        // drop would not be delivered, hence the check between them.
        QCoreApplication::sendEvent(widget, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &drop);
        QTEST(input(), "input");
        QTEST(output(), "output");
        QCOMPARE(messages_->errorBoxes, QStringList());
    }

    // The standard keys reach the commands wherever the focus is.
    void standardKeysRunTheMenuCommands() {
        WriteAll(path("in.txt"), "\xDF");
        chooseOpen(path("in.txt"));
        // A check box holds the focus, so the keys have to reach the menu commands as shortcuts of
        // the window and not through a pane.
        form_->HexBox->setFocus();
        QTest::keyClick(form_.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(input(), QByteArray("Я"));
        form_->SFDialog->setChooser([this](QFileDialog&) {
            return FileChoice{path("out.txt"), 1};
        });
        QTest::keyClick(form_.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(ReadAll(path("out.txt")), QByteArray("&#1071\r\n"));
        WriteMaking(installed("help.html"), "<html></html>");
        QTest::keyClick(form_.get(), Qt::Key_F1);
        QCOMPARE(messages_->openedUrls,
                 QStringList{QUrl::fromLocalFile(installed("help.html")).toString()});
        int quits = 0;
        // The callback counts the requests, so that Ctrl+Q can be tested while the test program
        // keeps running.
        form_->setQuitRequest([&] { ++quits; });
        QTest::keyClick(form_.get(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(quits, 1);
    }

    // What a screen reader says for the two boxes that both show "Left": on
    // Linux a combo box's name is its text, and the name comes from its label.
    void alignBoxesHaveDistinctAccessibleNames_data() {
        QTest::addColumn<bool>("list");
        QTest::addColumn<QString>("name");
        QTest::newRow("paragraph") << false << "Выравнивание абзаца";
        QTest::newRow("list") << true << "Выравнивание списка";
    }
    void alignBoxesHaveDistinctAccessibleNames() {
        QFETCH(bool, list);
        QFETCH(QString, name);
        QAccessibleInterface* box =
            QAccessible::queryAccessibleInterface(list ? form_->LAlignBox : form_->PAlignBox);
        QVERIFY(box);
        // Asks for the widgets that label the box. Exactly one is expected, and its text must
        // equal the name set on the box itself, so both ways of finding the name agree.
        const auto labels = box->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels[0].first->text(QAccessible::Name), name);
        QCOMPARE(box->object()->property("accessibleName").toString(), name);
    }

    void helpOpensTheNearestInstalledPage_data() {
        QTest::addColumn<QStringList>("pages");  // where help.html is, under the test folder
        QTest::addColumn<QString>("opened");     // empty: none, and an error box
        QTest::addColumn<bool>("browser");       // false: nothing on the desktop shows HTML
        // Two pages exist in this row, and the one in share/zorvane beside bin wins over
        // XDG_DATA_DIRS, the order the templates follow as well.
        QTest::newRow("beside bin")
            << QStringList{"share/zorvane", "home/data-dirs/zorvane"} << "share/zorvane" << true;
        QTest::newRow("XDG_DATA_DIRS")
            << QStringList{"home/data-dirs/zorvane"} << "home/data-dirs/zorvane" << true;
        QTest::newRow("nowhere") << QStringList() << QString() << true;
        QTest::newRow("no browser") << QStringList{"share/zorvane"} << "share/zorvane" << false;
    }
    void helpOpensTheNearestInstalledPage() {
        QFETCH(QStringList, pages);
        QFETCH(QString, opened);
        QFETCH(bool, browser);
        for (const QString& folder : pages) WriteMaking(dir_->filePath(folder + "/help.html"), "");
        // Set to false, it plays a desktop that cannot open the page. The address is recorded all
        // the same, so the test can check which page was tried.
        messages_->urlsOpen = browser;
        QTest::keyClick(form_.get(), Qt::Key_F1);
        // No page was found, so nothing is handed to the desktop and the one message names the
        // file that was looked for.
        if (opened.isEmpty()) {
            QCOMPARE(messages_->openedUrls, QStringList());
            QCOMPARE(messages_->errorBoxes.size(), 1);
            QVERIFY(messages_->errorBoxes[0].contains(u"help.html"));
        } else {
            const QString page = dir_->filePath(opened + "/help.html");
            QCOMPARE(messages_->openedUrls, QStringList{QUrl::fromLocalFile(page).toString()});
            QVERIFY(QFileInfo(page).isFile());
            // The box names the page, so that it can be opened by hand.
            QCOMPARE(messages_->errorBoxes.size(), browser ? 0 : 1);
            if (!browser) QVERIFY(messages_->errorBoxes[0].contains(page));
        }
    }

    void closeRunsFormCloseExitDoesNot() {
        int quits = 0;
        form_->setQuitRequest([&] { ++quits; });
        // The exit command just asks to quit: the window stays visible and keeps OutLines. Closing
        // the window is what runs the form's close handling, after which OutLines is null.
        form_->MFExit->trigger();
        QCOMPARE(quits, 1);
        QVERIFY(form_->OutLines);
        QVERIFY(form_->isVisible());
        form_->close();
        QVERIFY(!form_->OutLines);
    }
};

// Supplies main() with a QApplication, which widgets need, and runs the slots in order of
// declaration. The moc output is included below because a class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
