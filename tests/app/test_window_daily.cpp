// SPDX-License-Identifier: MIT
// The window's daily path: "Копировать результат", "Просмотр", "Переносить
// строки" off (the window's save equals zorvane-convert's output), "HTML 5"
// documents that tidy passes, and the places remembered in the state file.
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QToolButton>
#include <random>

#include "app/Unit1.h"
#include "app/file_dialogs.h"
#include "app/fonts.h"
#include "app/preview.h"
#include "app/recent_files.h"
#include "app/window_state.h"
#include "platform/core/codec.h"
#include "platform/widgets/memo.h"
#include "platform/widgets/option_boxes.h"
#include "support/recording_messages.h"
#include "support/test_files.h"

using namespace zorvane::app;
using zorvane::platform::RecordingMessages;

namespace {

// Drives a real main window in a temporary portable directory and checks its results against other
// witnesses: zorvane-convert, tidy, PHP and plain QTextDocuments. Before each test row init()
// makes the directory, the XDG home, the message recorder and the window, and cleanup() removes
// them in reverse. A typical test calls setOptions(), puts text into the input pane and reads the
// result through save(), the clipboard or the preview. Tests of stored settings drop the window
// and call start() again, which reads what the files in the same directory hold.
QString Utf(const char* text) { return QString::fromUtf8(text); }

// Goes through QFile::encodeName so that the helpers open the same bytes as Qt does for a name;
// some tests use Cyrillic file names.
std::filesystem::path Native(const QString& path) { return QFile::encodeName(path).toStdString(); }
QByteArray ReadAll(const QString& path) {
    return QByteArray::fromStdString(zorvane::platform::testing::ReadBytes(Native(path)));
}
// The bytes go out as given, with no recoding and no change of line ends. A string literal passed
// here ends at its first NUL, so contents that hold one are built as a QByteArray with an explicit
// length.
void WriteAll(const QString& path, const QByteArray& bytes) {
    zorvane::platform::testing::WriteBytes(Native(path), bytes.toStdString());
}

// Whitespace as a browser treats it in text: any run is one blank.
QString Simplified(QString text) {
    text.replace(QChar::Nbsp, u' ');
    return text.simplified();
}

// The options of one row, as words: "php list lalign=2 html5" and so on.
struct Options {
    // A flag is on by being present; a number follows its key and '='. Words are compared whole,
    // so "list" is not found in "ltype=1".
    QStringList words;
    bool has(const char* word) const { return words.contains(QLatin1String(word)); }
    // The first word that starts with the key and '=' decides: value("lalign") is 2 for
    // "lalign=2". A missing key gives 0, the first entry of a combo box, so rows need to name only
    // what differs from that.
    int value(const char* key) const {
        for (const QString& w : words) {
            if (w.startsWith(QLatin1String(key) + u'=')) return w.section(u'=', 1).toInt();
        }
        return 0;
    }
};

// A block's format less the list it belongs to, as a map: equal formats may
// hold their properties in different orders.
QMap<int, QVariant> WithoutList(QTextBlockFormat format) {
    // The object index is the list's number within its own document. Two documents that look the
    // same may number their lists differently, so it would make equal blocks compare as different.
    format.clearProperty(QTextFormat::ObjectIndex);
    return format.properties();
}

// Indexed by the numbers in "palign" and "lalign": 2 is "right". setOptions() gives the same
// number to the combo box as an index, so this order has to be that of the box's entries, or the
// window and the converter would be given different alignments.
const char* const kAligns[] = {"left", "center", "right", "justify"};

}  // namespace

class WindowDailyTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Members are destroyed from the last to the first, so the window goes before the recorder,
    // the home and the directory that it works with. cleanup() keeps the same order by hand.
    std::unique_ptr<zorvane::platform::testing::ScopedXdgHome> home_;
    std::unique_ptr<RecordingMessages> messages_;
    std::unique_ptr<TForm1> form_;

    QString path(const QString& name) const { return dir_->filePath(name); }
    QString path(const char* name) const { return path(QString::fromUtf8(name)); }
    QString bin() const { return path("bin"); }
    // Right while bin/ contains Zorvane.ini. Without that file StateFile() turns to the XDG
    // directory instead.
    QString stateFile() const { return path("bin/state.ini"); }

    // A portable copy in bin/, with the sample templates beside it.
    TForm1& start() {
        // The old window is gone before the new one is made, so two never work on the same files
        // at once. References to the old window, such as a test's own w, are dead after this call.
        form_.reset();
        form_ = std::make_unique<TForm1>();
        // Comes before show(): callers expect the settings, position and size stored in this
        // directory to be in force when start() returns.
        form_->setProgramDirectory(bin());
        form_->show();
        form_->activateWindow();
        // Shortcuts and focus need an active window. Failing to get one is only a warning, since
        // many tests do without the keyboard.
        if (!QTest::qWaitForWindowActive(form_.get())) qWarning("window did not activate");
        return *form_;
    }
    // Sets the complete state and not a change to it: a box whose word is absent is switched off,
    // and an absent number selects entry 0. A second call therefore leaves nothing of the first.
    void setOptions(const Options& o) {
        TForm1& w = *form_;
        w.PAlignBox->selectIndex(o.value("palign"));
        w.LAlignBox->selectIndex(o.value("lalign"));
        w.LTypeBox->selectIndex(o.value("ltype"));
        const std::pair<const char*, zorvane::platform::CheckBox*> boxes[] = {
            {"inhtml", w.InHtmlBox}, {"php", w.PhpBox}, {"html", w.HTMLBox}, {"semi", w.SemiBox},
            {"hex", w.HexBox},       {"par", w.ParBox}, {"list", w.ListBox}};
        for (const auto& [word, box] : boxes) box->setChecked(o.has(word));
        w.MPAscii->setChecked(o.has("ascii"));
        w.MPHtml5->setChecked(o.has("html5"));
        w.Reconvert();  // the combo boxes changed from the program, which converts nothing
    }
    QByteArray save(const QString& target) {
        // The chooser stands in for the user: it answers with the target and the first file type.
        // It stays installed after this call, so it holds its own copy of the target and not a
        // reference to the parameter.
        form_->SFDialog->setChooser([target](QFileDialog&) { return FileChoice{target, 1}; });
        form_->FileSaveD();
        return ReadAll(target);
    }
    static QStringList CliArguments(const Options& o) {
        QStringList args;
        // The counterpart of the table in setOptions(). A word added to one has to be added to the
        // other, or the window and the converter are compared under different options.
        const std::pair<const char*, const char*> flags[] = {
            {"inhtml", "--in-html"}, {"php", "--php"},     {"html", "--html-header"},
            {"semi", "--semicolon"}, {"hex", "--hex"},     {"par", "--paragraph"},
            {"list", "--list"},      {"ascii", "--ascii"}, {"html5", "--html5"}};
        for (const auto& [word, flag] : flags) {
            if (o.has(word)) args << QLatin1String(flag);
        }
        // The alignments and the list type are always spelled out, even for 0, so the comparison
        // does not lean on the converter's defaults. "palign=3 ltype=1" becomes
        // --paragraph-align=justify --list-align=left --list-type=ordered.
        args
            << QStringLiteral("--paragraph-align=%1").arg(QLatin1String(kAligns[o.value("palign")]))
            << QStringLiteral("--list-align=%1").arg(QLatin1String(kAligns[o.value("lalign")]))
            << (o.value("ltype") == 1 ? QStringLiteral("--list-type=ordered")
                                      : QStringLiteral("--list-type=unordered"));
        return args;
    }
    // zorvane-convert's output for the text, in Windows-1251 as the window
    // saves it.  It reads and writes UTF-8 here, since the text holds
    // characters that Windows-1251 lacks; in its output those are references
    // already, so the output's own characters all have their byte.
    QByteArray convert(const QStringList& args, const QString& input) {
        QProcess cli;
        // The template directory is the window's own bin/, so both programs put the same header
        // and footer around the text.
        cli.start(QStringLiteral(ZORVANE_CONVERT),
                  args + QStringList{QStringLiteral("--utf8"),
                                     QStringLiteral("--template-dir=") + bin()});
        cli.write(input.toUtf8());
        // Closing the channel is what gives the program its end of input; a program that reads
        // standard input to the end would otherwise wait until the timeout.
        cli.closeWriteChannel();
        // A failure is only reported here. Whatever the program did print is returned, and the
        // caller's comparison decides.
        if (!cli.waitForFinished(20000) || cli.exitCode() != 0)
            qWarning("zorvane-convert failed: %s", cli.readAllStandardError().constData());
        return QByteArray::fromStdString(
            zorvane::platform::EncodeCp1251(QString::fromUtf8(cli.readAllStandardOutput())));
    }
    // tidy's verdict on a document: empty when it has nothing to say.  tidy
    // reads no Windows-1251: unless the document is ASCII, its bytes pass raw.
    static QString Tidy(const QByteArray& document, bool ascii) {
        QProcess tidy;
        QStringList args{QStringLiteral("-q"), QStringLiteral("-e")};
        if (!ascii) args << QStringLiteral("-raw");
        tidy.start(QStringLiteral("tidy"), args);
        tidy.write(document);
        tidy.closeWriteChannel();
        // The answer is not empty, so a row that should pass fails when tidy is absent or hangs.
        // It lacks the word "align" too, so the rows that should be rejected fail as well.
        if (!tidy.waitForFinished(20000)) return QStringLiteral("tidy did not run");
        // Both streams count, and so does the exit code by itself: a nonzero exit without a word
        // still gives a verdict that is not empty.
        return QString::fromLatin1(tidy.readAllStandardError() + tidy.readAllStandardOutput()) +
               (tidy.exitCode() == 0 ? QString() : QStringLiteral("exit %1").arg(tidy.exitCode()));
    }
    static QByteArray RunPhp(const QString& script) {
        QProcess php;
        // With -n PHP reads no php.ini, so the machine's settings cannot change what the script
        // prints.
        php.start(QStringLiteral("php"), {QStringLiteral("-n"), script});
        if (!php.waitForFinished(20000)) return "php did not run";
        return php.readAllStandardOutput();
    }

private Q_SLOTS:
    // Runs before init() makes the first window, so every window of the test is built with the
    // substitutes in place.
    void initTestCase() { InstallFontSubstitutes(); }
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(bin()));
        home_ = std::make_unique<zorvane::platform::testing::ScopedXdgHome>(
            QFile::encodeName(path("home")).toStdString());
        // Stands before the window is made, so that it is there for anything the window reports
        // while it starts.
        messages_ = std::make_unique<RecordingMessages>();
        // An empty settings file is enough to make bin/ a portable copy; it holds no setting, so
        // the window starts with its defaults.
        WriteAll(path("bin/Zorvane.ini"), "");
        // The "html" option wraps the text in these two templates, and the tidy tests need them to
        // get a complete document.
        for (const char* name : {"beg_ptrn.htm", "end_ptrn.htm"}) {
            QVERIFY(QFile::copy(QStringLiteral(ZORVANE_BUILD_SHARE "/zorvane/") + name,
                                path("bin/") + QLatin1String(name)));
        }
        start();
    }
    void cleanup() {
        // The window goes first, while the recorder, the home and the directory still exist.
        // start() relies on the same reset, so a window dropped earlier in a test does no harm
        // here.
        form_.reset();
        messages_.reset();
        home_.reset();
        dir_.reset();
    }

    void copyResultHoldsTheSavedText_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("edit");  // typed into the output pane afterwards
        QTest::newRow("plain") << Utf("Жили-были «коты» 5") << QStringList{} << QString();
        QTest::newRow("php list header")
            << Utf("Да\r\nНет $x \"q\"") << QStringList{"php", "list", "html", "lalign=1"}
            << QString();
        QTest::newRow("empty input, list") << QString() << QStringList{"list"} << QString();
        // What the code page lacks is saved as '?', and so is it copied.
        QTest::newRow("output edited by hand") << Utf("Ж") << QStringList{} << Utf("😀 и ё");
    }
    void copyResultHoldsTheSavedText() {
        QFETCH(QString, input);
        QFETCH(QStringList, options);
        QFETCH(QString, edit);
        setOptions({options});
        form_->InMemo->setUnicodeText(input);
        // The text is added at the end of the converted output, so the copy and the save must both
        // take what the pane holds now and not a new conversion of the input.
        if (!edit.isEmpty()) {
            form_->OutMemo->setFocus();
            form_->OutMemo->moveCursor(QTextCursor::End);
            form_->OutMemo->insertPlainText(edit);
        }
        // Emptied first, so that text left by an earlier row cannot pass for the copy.
        QGuiApplication::clipboard()->clear();
        // The shortcut from the window, as the user presses it.
        form_->InMemo->setFocus();
        QTest::keyClick(form_->InMemo, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        // The save comes after the copy and serves as the expected value. Its bytes are decoded
        // again for the comparison, so a character that the code page lacks has already become
        // what the file holds.
        const QByteArray saved = save(path("saved.htm"));
        // Keeps the comparison below from passing on two empty texts; only empty input may give an
        // empty file.
        QVERIFY(!saved.isEmpty() || input.isEmpty());
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 zorvane::platform::DecodeCp1251(saved.toStdString()));
        QCOMPARE(form_->InMemo->unicodeText(), input);  // nothing else changed
    }

    void copyResultIsInTheMenuAndOnTheToolBar() {
        TForm1& w = *form_;
        const QList<QAction*> edit = w.MEdit->actions();
        QVERIFY(edit.contains(w.MECopyResult));
        QVERIFY(edit.indexOf(w.MECopyResult) > edit.indexOf(w.MEPaste));
        // The button shares the menu's action, so text, shortcut and enabled state cannot drift
        // apart between the two.
        QCOMPARE(w.CopyResultButton->defaultAction(), w.MECopyResult);
        // The button begins exactly where the paste button ends, with no gap, and the next check
        // keeps it clear of the size box.
        QCOMPARE(w.CopyResultButton->x(), w.PasteButton->x() + w.PasteButton->width());
        QVERIFY(w.CopyResultButton->geometry().right() < w.SizeBox->x());
        // setText() takes UTF-8: the bytes D0 96 are the letter Ж, U+0416, which is 1046 in
        // decimal. With the default options it is written as a decimal reference without a
        // semicolon, followed by CR LF.
        w.InMemo->setText("\xD0\x96");
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(w.CopyResultButton, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), Utf("&#1046\r\n"));
    }

    // Every combination of the check boxes that keeps the text as text (the
    // input not read as HTML): the preview shows the input's words, and a
    // list item for every line.
    void previewShowsTheText_data() {
        QTest::addColumn<QStringList>("options");
        const char* const words[] = {"php", "html", "semi", "hex", "par", "list", "ascii", "html5"};
        // Each bit of the mask switches one word, which gives 2^8 = 256 rows. Mask 33 is 1 + 32,
        // bits 0 and 5: "php list lalign=1 ltype=1". The alignment and the list type come from the
        // low bits too, so they vary without adding rows.
        for (int mask = 0; mask < 256; ++mask) {
            QStringList options;
            for (int bit = 0; bit < 8; ++bit) {
                if ((mask & (1 << bit)) != 0) options << QLatin1String(words[bit]);
            }
            options << QStringLiteral("lalign=%1").arg(mask % 4)
                    << QStringLiteral("ltype=%1").arg(mask % 2);
            QTest::addRow("%s", qPrintable(options.join(u' '))) << options;
        }
    }
    void previewShowsTheText() {
        QFETCH(QStringList, options);
        // Three lines without a final break, hence three list items. They hold what could be taken
        // for markup or PHP: a tag, an entity spelled out, quotes, a dollar sign and a backslash
        // before n, besides characters outside the code page.
        const QString input =
            Utf("Жили-были 5 «котов» — ab\n"
                "& <b>не тег</b> \"$x\" \\n 😀 中\n"
                "ЁЖИК 1234 &amp; конец");
        setOptions({options});
        // Switched on before the text is set, so the preview follows the conversion itself. The
        // checks below read it without waiting, which works because so short an output is shown at
        // once.
        form_->MPPreview->setChecked(true);
        form_->InMemo->setUnicodeText(input);
        QVERIFY(form_->OutMemo->isHidden());
        QVERIFY(form_->PreviewPane->isVisible());
        // A script's echo lines print with nothing between them: outside a
        // list, its lines run together.
        const Options o{options};
        // Taking the breaks out joins the end of one line to the start of the next: "ab" and "&"
        // are expected as "ab&". In a list each line is a block of its own and stays apart even
        // when PHP prints it.
        const QString shown = o.has("php") && !o.has("list") ? QString(input).remove(u'\n') : input;
        QCOMPARE(Simplified(form_->PreviewPane->toPlainText()), Simplified(shown));
        int items = 0;
        // Each list item is one text block that belongs to a list, so counting such blocks counts
        // the items.
        for (QTextBlock b = form_->PreviewPane->document()->begin(); b.isValid(); b = b.next())
            items += b.textList() != nullptr ? 1 : 0;
        QCOMPARE(items, o.has("list") ? 3 : 0);
    }

    void previewFollowsTheRunsOnlyWhileShown() {
        TForm1& w = *form_;
        w.InMemo->setText("\xD0\x96");  // Ж
        QVERIFY(w.PreviewPane->isHidden());
        QCOMPARE(w.PreviewPane->toPlainText(), QString());  // nothing built while hidden
        w.MPPreviewClick();                                 // not checked: nothing to show
        // trigger() flips the check mark as a click would: this one shows the preview, and the
        // second one below brings the output pane back.
        w.MPPreview->trigger();
        QCOMPARE(Simplified(w.PreviewPane->toPlainText()), Utf("Ж"));
        w.InMemo->setText("\xD0\xAF");  // Я
        QCOMPARE(Simplified(w.PreviewPane->toPlainText()), Utf("Я"));
        w.ListBox->setChecked(true);  // an option change shows the second run's output
        QCOMPARE(w.PreviewPane->document()->begin().textList() != nullptr, true);
        w.MPPreview->trigger();
        QVERIFY(w.OutMemo->isVisible());
        w.InMemo->setText("\xD0\x96");
        QCOMPARE(Simplified(w.PreviewPane->toPlainText()), Utf("Я"));  // left as it was
    }

    void largePreviewIsBuiltAsideAndShowsTheNewest() {
        TForm1& w = *form_;
        w.MPPreview->setChecked(true);
        // Set up before the first text, so that no signal is missed.
        QSignalSpy shown(w.PreviewPane, &Preview::upToDate);
        QString text;
        while (text.size() <= Preview::kShownAtOnce) text += Utf("Длинный текст ");
        // The three texts differ in their last character alone, which tells whose output is shown
        // in the end.
        w.InMemo->setUnicodeText(text + u'1');
        w.InMemo->setUnicodeText(text + u'2');  // given while the first is built
        w.InMemo->setUnicodeText(text + u'3');
        QTRY_VERIFY_WITH_TIMEOUT(!w.PreviewPane->pending(), 20000);
        // How many of the three texts reach the view is left open, since a newer one may overtake
        // a build. What is fixed is that at least one signal came and that the last text is the
        // one shown.
        QVERIFY(shown.size() >= 1);
        QCOMPARE(Simplified(w.PreviewPane->toPlainText()), Simplified(text + u'3'));
    }

    // While a large output is built, a view that has nothing of it yet says
    // so; one that shows the last output as it builds the next says nothing.
    void previewNotesItsFirstBuild_data() {
        QTest::addColumn<bool>("shownBefore");
        QTest::addColumn<bool>("hiddenBetween");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("noted");
        QTest::newRow("first large output") << false << false << 40'000 << true;
        QTest::newRow("first after being hidden") << true << true << 40'000 << true;
        QTest::newRow("the next while shown") << true << false << 40'000 << false;
        QTest::newRow("small, shown at once") << false << false << 100 << false;
    }
    void previewNotesItsFirstBuild() {
        QFETCH(bool, shownBefore);
        QFETCH(bool, hiddenBetween);
        QFETCH(int, size);
        QFETCH(bool, noted);
        TForm1& w = *form_;
        QString text;
        while (text.size() < size) text += Utf("Длинный текст ");
        const QLabel& note = w.PreviewPane->buildingNote();
        // Brings the view to the state the row asks for: one large output fully built and shown,
        // and then, for the second row, hidden again. Waiting for it to finish keeps this build
        // from being mistaken for the next.
        if (shownBefore) {
            w.InMemo->setUnicodeText(text + u'1');
            w.MPPreview->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(!w.PreviewPane->pending(), 20000);
            QVERIFY(!note.isVisible());
            if (hiddenBetween) w.MPPreview->trigger();
        }
        w.InMemo->setUnicodeText(text + u'2');
        // Only when the preview is off: trigger() flips the mark, so for the row where it is still
        // shown it would hide it.
        if (!w.MPPreview->isChecked()) w.MPPreview->trigger();
        // Read before events are processed again, so this is the state just after the build began.
        QCOMPARE(note.isVisible(), noted);
        // The row's size is that of the input, while the output is longer, as a Cyrillic letter
        // turns into a reference of several characters. The sizes in the rows therefore have to
        // stay well away from the limit, as 100 and 40,000 do.
        QCOMPARE(w.PreviewPane->pending(), size > Preview::kShownAtOnce);
        if (noted) QCOMPARE(note.text(), Utf("Просмотр строится…"));
        QTRY_VERIFY_WITH_TIMEOUT(!w.PreviewPane->pending(), 20000);
        QVERIFY(!note.isVisible());
        QCOMPARE(Simplified(w.PreviewPane->toPlainText()), Simplified(text + u'2'));
    }

    // A list of hundreds of lines, built aside and read in pieces: every line
    // is still one item, and the text is the input's.
    void longListPreviewHasEveryLine() {
        TForm1& w = *form_;
        w.ListBox->setChecked(true);
        w.MPPreview->setChecked(true);
        QString text;
        for (int i = 0; i < 300; ++i) text += Utf("Строка номер %1 длинного списка\n").arg(i);
        // Drops the last break, so the text has exactly 300 lines and ends within the last one.
        text.chop(1);
        w.InMemo->setUnicodeText(text);
        // A precondition: with a shorter output the preview would be shown at once, and the test
        // would no longer reach the build aside.
        QVERIFY(w.OutMemo->unicodeText().size() > Preview::kShownAtOnce);
        QTRY_VERIFY_WITH_TIMEOUT(!w.PreviewPane->pending(), 20000);
        int items = 0;
        QSet<QTextList*> lists;
        for (QTextBlock b = w.PreviewPane->document()->begin(); b.isValid(); b = b.next()) {
            if (b.textList() == nullptr) continue;
            ++items;
            lists.insert(b.textList());
        }
        QCOMPARE(items, 300);
        // More than one list object shows that the long list was really cut, while the item count
        // and the text show that nothing was lost by it.
        QVERIFY(lists.size() > 1);
        QCOMPARE(Simplified(w.PreviewPane->toPlainText()), Simplified(text));
    }

    void printedDocument_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("php");
        QTest::addColumn<QString>("printed");
        QTest::newRow("html as it is")
            << Utf("<b>&#1046</b>\r\n") << false << Utf("<b>&#1046;</b>\r\n");
        // The breaks between the echo lines are not printed, and PHP swallows the one right after
        // the closing tag. Inside the string \$ prints $, \" prints a quote and a double backslash
        // prints one, so the text ends in a backslash and the letter n, not in a line feed.
        QTest::newRow("php echo lines run together")
            << Utf("<?php\r\necho \"<p>\";\r\necho \"&#1046\\$5 \\\"q\\\" \\\\n\";\r\n?>\r\n")
            << true << Utf("<p>&#1046;$5 \"q\" \\n");
        // Both \x41 and \101 are the letter A, in hexadecimal and in octal, and \e is the escape
        // character 0x1B. PHP does not know \q, so its backslash stays.
        QTest::newRow("php escapes")
            << Utf("echo \"a\\tb\\x41\\101\\e\\q\";") << true << Utf("a\tbAA\x1b\\q");
        // A hexadecimal reference takes every hexadecimal digit that follows, so the b belongs to
        // &#x416b. A reference that is closed already gets no second semicolon, those without
        // digits stay as they are, and the end of the text ends a reference too.
        QTest::newRow("references closed where a browser ends them")
            << Utf("&#1046&#x416b&#x41F; &#; &#x; &#123") << false
            << Utf("&#1046;&#x416b;&#x41F; &#; &#x; &#123;");
    }
    void printedDocument() {
        QFETCH(QString, output);
        QFETCH(bool, php);
        QTEST(ClosedReferences(PrintedDocument(output, php)), "printed");
    }

    // A long list cut into pieces reads as the same document: the same text,
    // blocks, margins and list formats; only the count of lists differs.
    void splitLongListsShowsTheSame_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("lists");
        // Builds the items with their number in place of %1, one to a line, so that an item lost
        // or out of order shows in the text.
        const auto items = [](int count, const char* item) {
            QString body;
            for (int i = 0; i < count; ++i) body += Utf(item).arg(i) + u'\n';
            return body;
        };
        const char* const paragraph = "<li><p align=\"left\">&#1046; %1</p></li>";
        // The test cuts after every 4 items, so 10 items make lists of 4, 4 and 2: three.
        QTest::newRow("the window's list") << Utf("<p>head</p>\n<ul align=\"left\">\n") +
                                                  items(10, paragraph) + Utf("</ul>\n<p>end</p>")
                                           << 3;
        QTest::newRow("HTML 5 list in its div")
            << Utf("<div style=\"text-align:center\"><ul>\n") +
                   items(9, "<li><p style=\"text-align:right\">%1</p></li>") + Utf("</ul></div>")
            << 3;
        QTest::newRow("tags in capitals, no end tags")
            << Utf("<UL TYPE=square>") + items(5, "<LI> <P>%1") + Utf("</UL>") << 2;
        // Counting starts anew with each list: 8 items give 4 and 4, and 5 items give 4 and 1,
        // four lists together.
        QTest::newRow("two long lists") << Utf("<ul>") + items(8, paragraph) + Utf("</ul><ul>") +
                                               items(5, paragraph) + Utf("</ul>")
                                        << 4;
        QTest::newRow("four items stay one list")
            << Utf("<ul>") + items(4, paragraph) + Utf("</ul>") << 1;
        QTest::newRow("ordered list left whole")
            << Utf("<ol>") + items(10, paragraph) + Utf("</ol>") << 1;
        QTest::newRow("items without a paragraph left whole")
            << Utf("<ul>") + items(10, "<li>%1</li>") + Utf("</ul>") << 1;
        // The two expected lists are the outer one and the one inside it, both uncut. An item that
        // holds a list of its own makes the whole outer list stay as it is, although it has 13
        // items.
        QTest::newRow("list inside left whole")
            << Utf("<ul>") + items(6, paragraph) + Utf("<li><p>x<ul><li>y</li></ul></li>") +
                   items(6, paragraph) + Utf("</ul>")
            << 2;
        // The tags inside the comment are not items. Such a list is left alone rather than cut at
        // a wrong place.
        QTest::newRow("comment left whole")
            << Utf("<ul><!-- <li><p>no -->") + items(10, paragraph) + Utf("</ul>") << 1;
    }
    void splitLongListsShowsTheSame() {
        QFETCH(QString, html);
        QFETCH(int, lists);
        // The uncut document is the yardstick: both texts go through the same HTML reader, so any
        // difference comes from the cutting.
        QTextDocument whole;
        whole.setHtml(html);
        QTextDocument split;
        split.setHtml(SplitLongLists(html, 4));
        QCOMPARE(split.toPlainText(), whole.toPlainText());
        // Has to hold before the walk below, which steps through both documents together and asks
        // only the first whether it has ended.
        QCOMPARE(split.blockCount(), whole.blockCount());
        QSet<QTextList*> seen;
        for (QTextBlock a = whole.begin(), b = split.begin(); a.isValid();
             a = a.next(), b = b.next()) {
            QCOMPARE(WithoutList(b.blockFormat()), WithoutList(a.blockFormat()));
            QCOMPARE(b.textList() != nullptr, a.textList() != nullptr);
            if (b.textList() == nullptr) continue;
            // Each piece has to repeat the type and the indent of the list it was cut from, or the
            // markers would change in the middle of the list.
            QCOMPARE(b.textList()->format(), a.textList()->format());
            seen.insert(b.textList());
        }
        QCOMPARE(seen.size(), lists);
    }

    // Without wrapping, the window's save is what zorvane-convert writes for
    // the same text and options, however narrow the input pane.
    void withoutWrappingTheSaveEqualsTheConverter_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("options");
        // Joined at random, the pieces put next to each other what is easy to get wrong. A 5 right
        // after a Cyrillic letter, or a b after one written in hexadecimal, could be read as part
        // of an unclosed reference. The breaks come in all their forms, and U+2028 must not act as
        // one.
        const QStringList pieces = {
            Utf("Ж"),
            Utf("ёж5"),
            Utf("a"),
            Utf("7"),
            Utf(" "),
            Utf("\t"),
            Utf("«»"),
            Utf("😀"),
            Utf("中文"),
            Utf("&amp;<b>\"$\\"),
            Utf("Жb"),
            Utf("\n"),
            Utf("\r\n"),
            Utf("\r"),
            Utf("\n\n"),
            Utf("\u2028"),
            Utf("Длинная строка, которая не помещается в ширину панели и переносится на "
                "несколько строк экрана, а потом ещё и ещё раз 1234567890 abcdef"),
        };
        const char* const flags[] = {"inhtml", "php",  "html",  "semi", "hex",
                                     "par",    "list", "ascii", "html5"};
        // The fixed seed gives the same rows on each run, so a failing row can be run again by its
        // name. The C++ standard fixes the numbers of std::mt19937 but not those of its
        // distributions, which is why the remainder is used below.
        std::mt19937 random(24);
        const auto below = [&](int n) {
            return static_cast<int>(random() % static_cast<unsigned>(n));
        };
        for (int row = 0; row < 40; ++row) {
            QString input;
            // below(14) gives 0 to 13 and the loop counts down through 0, so an input has 1 to 14
            // pieces and is never empty.
            for (int i = below(14); i >= 0; --i)
                input += pieces[below(static_cast<int>(pieces.size()))];
            // The input ends at a NUL.  (One right after a break is left out:
            // the window then counts the empty line before it, the converter not.)
            if (row % 13 == 5) input += Utf("Ж") + QChar(0) + Utf("после нуля");
            QStringList options;
            for (const char* flag : flags) {
                // Each flag is on in about one row of three, which mixes them without switching on
                // nearly everything at once.
                if (below(3) == 0) options << QLatin1String(flag);
            }
            options << QStringLiteral("palign=%1").arg(below(4))
                    << QStringLiteral("lalign=%1").arg(below(4))
                    << QStringLiteral("ltype=%1").arg(below(2));
            // The row number keeps the names apart when two rows draw the same options.
            QTest::addRow("random %d: %s", row, qPrintable(options.join(u' '))) << input << options;
        }
    }
    void withoutWrappingTheSaveEqualsTheConverter() {
        QFETCH(QString, input);
        QFETCH(QStringList, options);
        form_->MPWrap->setChecked(false);
        // At this width the long piece would break into several display lines if wrapping were on.
        // An output equal to the converter's shows that the width plays no part.
        form_->Splitter1->setSizes({90, 500});
        setOptions({options});
        form_->InMemo->setUnicodeText(input);
        const QByteArray saved = save(path("saved.htm"));
        QCOMPARE(saved, convert(CliArguments({options}), input));
        QCOMPARE(messages_->errorBoxes, QStringList());
    }

    // Opening a large file without wrapping converts it before the input pane
    // holds it, and the output's document is filled aside: the save is still
    // the converter's, before and after a keystroke, and texts with a break
    // of Qt's own take the usual way.
    void openingALargeFileWithoutWrapping_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("breaks");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("aside");
        const QString line = Utf("Строка «текста» с ёжиком, 😀 и &amp; номер");
        QTest::newRow("CR LF, plain") << line << Utf("\r\n") << QStringList() << 100'000 << true;
        QTest::newRow("LF, list, header, semicolons")
            << line << Utf("\n") << QStringList{"list", "html", "semi", "ltype=1"} << 100'000
            << true;
        QTest::newRow("PHP, paragraphs, HTML 5")
            << line << Utf("\r\n") << QStringList{"php", "par", "html5", "palign=2"} << 100'000
            << true;
        QTest::newRow("lone CR, line separators inside lines")
            << line + QChar(QChar::LineSeparator) << Utf("\r") << QStringList{"list"} << 100'000
            << true;
        QTest::newRow("small, filled in place")
            << line << Utf("\r\n") << QStringList{"par"} << 2'000 << false;
    }
    void openingALargeFileWithoutWrapping() {
        QFETCH(QString, line);
        QFETCH(QString, breaks);
        QFETCH(QStringList, options);
        QFETCH(int, size);
        QFETCH(bool, aside);
        TForm1& w = *form_;
        w.MPWrap->setChecked(false);
        setOptions({options});
        QString text;
        // The number at the end makes each line different, so lines swapped or lost show in the
        // comparison. The text ends with a break.
        for (int i = 0; text.size() < size; ++i) text += line + QString::number(i) + breaks;
        const QString file = path("large.txt");
        // The byte order mark says that the file is UTF-8, which it has to be, as the emoji has no
        // byte in Windows-1251. The mark is no part of the text, so the converter gets the text
        // without it.
        WriteAll(file, "\xEF\xBB\xBF" + text.toUtf8());
        for (int open = 0; open < 2; ++open) {  // the second replaces a document built aside
            w.openFile(file);
            // The parent tells the two ways apart: a document built aside was handed over to the
            // memo and belongs to it, while the one filled in place does not have the memo itself
            // as its parent.
            QCOMPARE(w.OutMemo->document()->parent() == w.OutMemo, aside);
            // A document made outside the pane does not start with the pane's font, so the text
            // would change its look if the font were not carried over.
            QCOMPARE(w.OutMemo->document()->defaultFont(), w.OutMemo->font());
            QCOMPARE(save(path("opened.htm")), convert(CliArguments({options}), text));
        }
        QTextCursor cursor = w.InMemo->textCursor();
        // The middle of the text, far from the start, so that the edit falls inside the converted
        // output and not at one of its ends.
        cursor.setPosition(static_cast<int>(w.InMemo->document()->characterCount() / 2));
        w.InMemo->setTextCursor(cursor);
        // The letter has no key code in Qt's Latin key set, so the event carries it as text with
        // an unknown key.
        QTest::sendKeyEvent(QTest::Click, w.InMemo, Qt::Key_unknown, Utf("Ж"), Qt::NoModifier);
        QTest::keyClick(w.InMemo, Qt::Key_Return);
        // What the pane holds after typing is given to the converter, so the expected output rests
        // on the same text as the window's.
        const QString typed = w.InMemo->unicodeText();
        QVERIFY(typed != text);
        QCOMPARE(save(path("typed.htm")), convert(CliArguments({options}), typed));
        QCOMPARE(messages_->errorBoxes, QStringList());
    }

    void wrappingDecidesTheListItems() {
        TForm1& w = *form_;
        w.Splitter1->setSizes({90, 500});
        w.ListBox->setChecked(true);
        const QString line = Utf("Одна длинная строка текста, которую узкая панель переносит");
        w.InMemo->setUnicodeText(line);
        // Only --list is passed, so this also requires that the window's defaults for the other
        // options are the converter's. The converter knows no pane, and one line of input is one
        // item.
        const QByteArray cli = convert({QStringLiteral("--list")}, line);
        const int wrappedItems = static_cast<int>(save(path("wrapped.htm")).count("<li>"));
        QVERIFY(wrappedItems > 1);  // the pane's display lines
        w.MPWrap->trigger();
        QVERIFY(!w.MPWrap->isChecked());
        QCOMPARE(w.InMemo->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(save(path("unwrapped.htm")).count("<li>"), 1);
        QCOMPARE(save(path("unwrapped.htm")), cli);
        w.Splitter1->setSizes({400, 190});  // the width no longer matters
        // The text is changed and set back, so that the save below rests on a new conversion at
        // the new width and not on the earlier output.
        w.InMemo->setUnicodeText(line + u'.');
        w.InMemo->setUnicodeText(line);
        QCOMPARE(save(path("wider.htm")), cli);
    }

    // Without wrapping the memo's lines are its blocks, found without laying
    // anything out; a line separator stays inside its line, as in the converter.
    void withoutWrappingALineIsABlock() {
        zorvane::platform::Memo& memo = *form_->InMemo;
        form_->MPWrap->setChecked(false);
        form_->Splitter1->setSizes({60, 530});
        const QString longLine(400, u'ж');
        memo.setUnicodeText(longLine + u'\n' + Utf("а\u2028б") + u'\n');
        // The last break ends the second line and opens no third one. The U+2028 stays within its
        // line.
        QCOMPARE(memo.lineCount(), 2);
        QCOMPARE(memo.lines(), (std::vector<std::string>{longLine.toStdString(), "а\u2028б"}));
        memo.insertLine(1, "x");
        QCOMPARE(memo.lines().at(1), std::string("x"));
        memo.deleteLine(0);
        QCOMPARE(memo.lines(), (std::vector<std::string>{"x", "а\u2028б"}));
        // Far below the view, nothing is laid out to count the lines.
        memo.setUnicodeText(QString(longLine + u'\n').repeated(3000));
        QCOMPARE(memo.lineCount(), 3000);
        // A block's layout has no lines until it is laid out, so this counts the blocks that were.
        // The limit of 100 leaves room for those the view shows and is far below the 3000 in the
        // text.
        int laidOut = 0;
        for (QTextBlock b = memo.document()->begin(); b.isValid(); b = b.next())
            laidOut += b.layout()->lineCount() > 0 ? 1 : 0;
        QVERIFY2(laidOut < 100, qPrintable(QString::number(laidOut)));  // those in view
        form_->MPWrap->setChecked(true);
        QVERIFY(memo.lineCount() > 2);
    }

    // "Переносить строки" and "HTML 5" are options like "Только ASCII":
    // stored, cleared to their defaults, loaded at start.
    void newOptionsAreStoredClearedAndLoaded() {
        TForm1& w = *form_;
        QVERIFY(w.MPWrap->isChecked());
        QVERIFY(!w.MPHtml5->isChecked());
        // The order of the first four menu entries is fixed here too, and the settings are
        // expected in the same order below.
        QCOMPARE(w.MParams->actions().mid(0, 4),
                 (QList<QAction*>{w.MPAscii, w.MPDecode, w.MPWrap, w.MPHtml5}));
        QVERIFY(w.MParams->actions().contains(w.MPPreview));
        w.ParBox->setChecked(true);
        w.InMemo->setText("x");
        w.MPHtml5->trigger();
        QCOMPARE(QByteArray::fromStdString(w.OutMemo->text()),
                 QByteArray("<p style=\"text-align:left\">\r\nx\r\n</p>\r\n"));
        w.MPWrap->trigger();
        // This button stores the settings. The values differ from the defaults at this moment,
        // wrapping off and HTML 5 on, so a new window can be told from one that loaded nothing.
        QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
        const QByteArray ini = ReadAll(path("bin/Zorvane.ini"));
        // A checked option is written as -1 and an unchecked one as 0, with CR LF after each line.
        QVERIFY2(ini.contains("MPAscii=0\r\nMPDecode=0\r\nMPWrap=0\r\nMPHtml5=-1\r\n"),
                 ini.constData());
        // Clearing changes the window but not the file: the window started next still finds the
        // stored values, not these defaults.
        QTest::mouseClick(w.ClrBtn, Qt::LeftButton);
        QVERIFY(w.MPWrap->isChecked());
        QVERIFY(!w.MPHtml5->isChecked());
        QCOMPARE(w.InMemo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        TForm1& again = start();
        QVERIFY(!again.MPWrap->isChecked());
        QVERIFY(again.MPHtml5->isChecked());
        QCOMPARE(again.InMemo->lineWrapMode(), QPlainTextEdit::NoWrap);
        // Settings saved before the option existed: wrapping, as always.
        WriteAll(path("bin/Zorvane.ini"), "[CheckBoxes]\r\nParBox=-1\r\n");
        QVERIFY(start().MPWrap->isChecked());
    }

    // With the sample templates, HTML 5 documents pass tidy, in HTML mode and
    // as what the PHP script prints; the same documents without it do not.
    void tidyPassesHtml5Documents_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("passes");
        for (const bool php : {false, true}) {
            for (const char* shape : {"par", "list", "par list"}) {
                for (int align = 0; align < 4; ++align) {
                    QStringList options = QString::fromLatin1(shape).split(u' ');
                    // The two alignments always differ, since align and 3 - align are never equal:
                    // align 1 gives palign=1, lalign=2 and ltype=1. An alignment taken from the
                    // wrong box could not stay hidden behind an equal one.
                    options << QStringLiteral("palign=%1").arg(align)
                            << QStringLiteral("lalign=%1").arg(3 - align)
                            << QStringLiteral("ltype=%1").arg(align % 2) << QStringLiteral("semi")
                            << QStringLiteral("html");
                    if (php) options << QStringLiteral("php");
                    // Each combination gives two rows that differ in "html5" alone, so it is this
                    // option and nothing else that decides whether tidy complains.
                    QTest::addRow("html5 %s", qPrintable(options.join(u' ')))
                        << (options + QStringList{QStringLiteral("html5")}) << true;
                    QTest::addRow("old %s", qPrintable(options.join(u' '))) << options << false;
                }
            }
        }
        QTest::newRow("html5 plain text, hexadecimal")
            << QStringList{"html", "html5", "semi", "hex"} << true;
        QTest::newRow("html5 only ASCII, read as UTF-8")
            << QStringList{"html", "html5", "semi", "list", "par", "ascii"} << true;
        QTest::newRow("old only ASCII, read as UTF-8")
            << QStringList{"html", "semi", "list", "ascii"} << false;
    }
    void tidyPassesHtml5Documents() {
        QFETCH(QStringList, options);
        QFETCH(bool, passes);
        setOptions({options});
        form_->InMemo->setUnicodeText(Utf("Жили-были «коты» & <b>мыши</b>\n5 ёжиков — 😀\nКонец"));
        const bool php = options.contains(QStringLiteral("php"));
        const QString target = path(php ? "page.php" : "page.htm");
        QByteArray document = save(target);
        // For PHP the judged document is what the script prints when run, not the script.
        if (php) document = RunPhp(target);
        // An empty result or the text of a PHP that did not run stops here, before tidy is asked.
        QVERIFY(document.startsWith("<!DOCTYPE html>"));
        const QString verdict = Tidy(document, options.contains(QStringLiteral("ascii")));
        if (passes) {
            QVERIFY2(verdict.isEmpty(), qPrintable(verdict));
        } else {
            // Being rejected is not enough: the complaint has to name the align attributes that
            // HTML 5 dropped, so a document broken in another way does not count.
            QVERIFY2(verdict.contains(QLatin1String("align")), qPrintable(verdict));
        }
    }

    void stateFileRoundTrips() {
        WindowState state;
        state.geometry = QRect(12, 34, 640, 480);
        state.maximized = true;
        state.inputWidth = 250;
        // The two folders put a strain on the format: one has Cyrillic letters, the other the " =
        // " that also separates a key from its value.
        state.openFolder = path("тексты");
        state.saveFolder = path("site = public");
        // Fills the list to its limit, so an entry lost at the end would show.
        for (int i = 0; i < RecentFiles::kMost; ++i)
            state.recentFiles << path("статья %1.txt").arg(i);
        // The directory state/ does not exist yet, so the writer has to make it.
        QVERIFY(WriteWindowState(path("state/state.ini"), state));
        bool readable = false;
        QCOMPARE(ReadWindowState(path("state/state.ini"), &readable), state);
        QVERIFY(readable);
        QCOMPARE(ReadWindowState(path("none.ini"), &readable), WindowState{});
        QVERIFY(readable);  // a missing file is no damage
    }

    void stateFileFollowsThePortableOrTheXdgRule() {
        QCOMPARE(StateFile(bin()), stateFile());
        // Taking away Zorvane.ini ends the portable mode, and the state moves to the XDG
        // directory.
        QVERIFY(QFile::remove(path("bin/Zorvane.ini")));
        QCOMPARE(StateFile(bin()), path("home/state/zorvane/state.ini"));
        // The XDG rules accept absolute paths only, so a relative value counts as unset and the
        // default below the home directory is used.
        qputenv("XDG_STATE_HOME", "relative/state");
        QCOMPARE(StateFile(bin()),
                 QDir::homePath() + QStringLiteral("/.local/state/zorvane/state.ini"));
    }

    void windowRemembersItsPlaces() {
        TForm1& w = *form_;
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        w.move(screen.topLeft() + QPoint(17, 23));
        w.resize(640, 470);
        // The window system may carry out a resize later, so the test waits for the size before it
        // sets the splitter.
        QTRY_COMPARE(w.size(), QSize(640, 470));
        // The panes and the 3 pixels between them add up to the window's width: 222 + 415 + 3 =
        // 640. Sizes with another sum would be scaled, and the first pane would not get its 222.
        w.Splitter1->setSizes({222, 640 - 222 - 3});
        QVERIFY(QDir().mkpath(path("texts")));
        QVERIFY(QDir().mkpath(path("site")));
        // The byte C6 is the letter Ж in Windows-1251.
        WriteAll(path("texts/article.txt"), "\xC6");
        w.OFDialog->setChooser([&](QFileDialog&) {
            return FileChoice{path("texts/article.txt"), 1};
        });
        w.FileOpenD();
        QString proposed;
        w.SFDialog->setChooser([&](QFileDialog& dialog) {
            proposed = dialog.selectedFiles().value(0);
            // Answers with the second file type, whose effect the second save below is to show: it
            // proposes "article.htm" where the first proposed "article".
            return FileChoice{path("site/page.htm"), 2};
        });
        w.FileSaveD();
        QCOMPARE(proposed, path("texts/article"));  // "All Files": the base name alone
        w.FileOpenD();
        w.FileSaveD();
        QCOMPARE(proposed, path("texts/article.htm"));  // the type chosen last time
        // Taken just before closing, since the window system may have put the window elsewhere
        // than asked.
        const QPoint corner = w.pos();
        // Closing is what writes the state file.
        w.close();
        QVERIFY(QFileInfo(stateFile()).isFile());
        QVERIFY(!ReadAll(path("bin/Zorvane.ini")).contains("article"));  // never mixed

        TForm1& again = start();
        QCOMPARE(again.pos(), corner);
        QCOMPARE(again.size(), QSize(640, 470));
        QCOMPARE(again.Splitter1->sizes().value(0), 222);
        // The file was opened twice but is listed once.
        QCOMPARE(again.recentFiles().paths(), QStringList{path("texts/article.txt")});
        QString openStart, saveStart;
        again.OFDialog->setChooser([&](QFileDialog& dialog) {
            openStart = dialog.directory().absolutePath();
            // No choice means that the dialog was cancelled. The callbacks only note the folder in
            // which it began, so nothing is opened or saved.
            return std::nullopt;
        });
        again.SFDialog->setChooser([&](QFileDialog& dialog) {
            saveStart = dialog.directory().absolutePath();
            return std::nullopt;
        });
        again.FileOpenD();
        again.FileSaveD();
        QCOMPARE(openStart, path("texts"));
        QCOMPARE(saveStart, path("site"));
        QCOMPARE(messages_->errorBoxes, QStringList());
    }

    void geometryOffEveryScreenIsIgnored_data() {
        QTest::addColumn<QString>("geometry");
        QTest::newRow("far right and down") << QStringLiteral("9000,9000,600,400");
        QTest::newRow("above the screen") << QStringLiteral("10,-2000,600,400");
        // The window would cover the columns from -595 to -595 + 600 - 1 = 4. It touches the
        // screen, but five columns are too few to get hold of it.
        QTest::newRow("left of it, a sliver showing") << QStringLiteral("-595,10,600,400");
    }
    void geometryOffEveryScreenIsIgnored() {
        QFETCH(QString, geometry);
        // The window that init() started had no state file, so its place and size are the ones to
        // expect when the stored geometry is refused.
        const QPoint before = form_->pos();
        const QSize size = form_->size();
        form_.reset();
        WriteAll(stateFile(), "[Window]\nGeometry=" + geometry.toLatin1() + "\nInputWidth=100\n");
        TForm1& w = start();
        QCOMPARE(w.pos(), before);
        QCOMPARE(w.size(), size);
        QCOMPARE(w.Splitter1->sizes().value(0), 100);  // the rest of the file still counts
    }

    void damagedStateFileIsIgnoredAndReplaced_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe[Window]\nGeometry=1,2,3,4", 29)
                                << false;
        QTest::newRow("not UTF-8") << QByteArray("[Window]\nGeometry=\xC6\xC6\n") << false;
        QTest::newRow("far too large") << QByteArray(200000, 'x') << false;
        QTest::newRow("nonsense lines")
            << QByteArray("[Window\nGeometry=a,b\n=\n[RecentFiles]\n\n") << false;
        // Without its write bit the file cannot be replaced in place; it goes.
        QTest::newRow("damaged and read-only") << QByteArray("\x00\x01", 2) << true;
    }
    void damagedStateFileIsIgnoredAndReplaced() {
        QFETCH(QByteArray, content);
        QFETCH(bool, readOnly);
        const QSize size = form_->size();
        // The window goes before the file is written, so nothing it does can touch the prepared
        // content.
        form_.reset();
        WriteAll(stateFile(), content);
        if (readOnly) QVERIFY(::chmod(QFile::encodeName(stateFile()).constData(), 0444) == 0);
        TForm1& w = start();
        QCOMPARE(w.size(), size);
        QCOMPARE(w.recentFiles().paths(), QStringList());
        // Closing writes the state anew, so the checks below can tell whether the damaged file was
        // replaced.
        w.close();
        QCOMPARE(messages_->errorBoxes, QStringList());
        bool readable = false;
        const WindowState state = ReadWindowState(stateFile(), &readable);
        QVERIFY(readable);
        // The geometry is optional and is read here without asking, so a new file without one
        // would not get past this line in good order.
        QCOMPARE(state.geometry->size(), size);
    }

    void unreadableStateFileIsIgnored() {
        // As an unprivileged user, for whom a file without read bits is unreadable.
        WriteAll(stateFile(), "[RecentFiles]\nFile1=/etc/hostname\n");
        QVERIFY(::chmod(QFile::encodeName(stateFile()).constData(), 0) == 0);
        // A temporary directory is open to its owner alone. Without these rights the other user
        // could not even reach the file, and the test would not be about the file's own bits.
        for (const QString& folder : {dir_->path(), bin()})
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        // Giving up root cannot be taken back, so it happens in a child process. Its exit status
        // tells the cases apart: 0 as expected, 1 for a wrong answer, 3 when the user could not be
        // changed. A test not started by root skips the change.
        const int status = zorvane::platform::testing::RunInChild([&] {
            if (::getuid() == 0 && ::setuid(zorvane::platform::testing::kNobody) != 0) return 3;
            // Starts as true, so that the reader has to clear it for the check to pass.
            bool readable = true;
            const WindowState state = ReadWindowState(stateFile(), &readable);
            return !readable && state == WindowState{} ? 0 : 1;
        });
        QCOMPARE(status, 0);
    }

    void recentFilesNewestFirstMissingDropped() {
        TForm1& w = *form_;
        QStringList files;
        for (int i = 0; i < 10; ++i) {
            files << path("file %1.txt").arg(i);
            // Each file holds one letter, from "a" for file 0 to "j" for file 9, so the text in
            // the pane tells which file was opened.
            WriteAll(files.back(), QByteArray(1, static_cast<char>('a' + i)));
            w.openFile(files.back());
        }
        w.openFile(files[3]);  // again: to the front, once
        QFile::remove(files[8]);
        // The menu is filled when it is about to open; the signal does this without showing it.
        // Newest first and without the removed file 8, the seven entries are 3, 9, 7, 6, 5, 4 and
        // 2.
        Q_EMIT w.MFile->aboutToShow();
        QStringList shown;
        for (const QAction* item : w.MFRecent->actions()) shown << item->text();
        QCOMPARE(shown.size(), 7);
        QCOMPARE(shown.front(), QStringLiteral("&1 ") + files[3]);
        QCOMPARE(shown[1], QStringLiteral("&2 ") + files[9]);
        QVERIFY(!shown.join(u'\n').contains(files[8]));
        QVERIFY(w.MFRecent->menuAction()->isEnabled());
        // Emptied first, so the "j" below can come only from the menu entry, the second one, which
        // is file 9.
        w.InMemo->clearText();
        w.MFRecent->actions().at(1)->trigger();
        QCOMPARE(w.InMemo->text(), std::string("j"));
        QCOMPARE(w.MFile->actions().indexOf(w.MFRecent->menuAction()), 2);  // before "Выход"

        // Dropped without close(), and it is closing that stores the list.
        form_.reset();
        TForm1& fresh = start();  // nothing stored: the list is empty and so is the menu
        Q_EMIT fresh.MFile->aboutToShow();
        QVERIFY(fresh.MFRecent->actions().isEmpty());
        QVERIFY(!fresh.MFRecent->menuAction()->isEnabled());
    }
};

QTEST_MAIN(WindowDailyTest)
#include "test_window_daily.moc"
