// SPDX-License-Identifier: MIT
// The window's opens and saves as a hostile user tries them: in-place saves on
// a full disk as an unprivileged user, the real save dialog, a file that
// decodes to nothing, no home, the focus keys, the command line, and the
// language of every box.

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "app/fonts.h"
#include "big_files.h"
#include "platform/widgets/option_boxes.h"
#include "small_tmpfs.h"
#include "support/test_files.h"
#include "window_fixture.h"

using namespace zorvane;
using faults::kMiB;
using faults::kRussianLine;
using faults::Window;
using platform::RecordingMessages;
using platform::testing::ReadBytes;
using platform::testing::WriteBytes;

namespace {

std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

QStringList Entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                               QDir::NoDotAndDotDot);
}

// A child run: --child <mode> <program directory> <path> <user>; "nobody"
// runs it as the unprivileged user, for whom a locked folder stays locked.
int RunChild(int argc, char** argv) {
    const std::string_view mode = argv[2];
    const QString dir = QString::fromLocal8Bit(argv[3]);
    const QString path = QString::fromLocal8Bit(argv[4]);
    if (std::string_view(argv[5]) == "nobody" &&
        (::setgid(platform::testing::kNobody) != 0 || ::setuid(platform::testing::kNobody) != 0))
        return 121;
    QApplication application(argc, argv);
    app::InstallFontSubstitutes();
    RecordingMessages messages;
    Window window(dir);
    if (mode == "save-output") {
        // Some 1.4 MB of output from 256 KB of Russian text.
        std::string text;
        while (text.size() < 256 * 1024) text += kRussianLine;
        window->InMemo->setText(text);
        window.chooseSave(path, 1);
        window->SaveButton->click();
    } else if (mode == "save-defaults") {
        window->InHtmlBox->setChecked(true);
        window->PhpBox->setChecked(true);
        window->BitBtn2->click();
    } else {
        return 2;
    }
    faults::PrintMessages(messages);
    return 0;
}

// Fills the file system of dir until no byte more fits.
void FillUp(const QString& dir) {
    std::ofstream filler(Native(dir + QStringLiteral("/filler")), std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
           filler.flush()) {
    }
}

// Opens the folder for the unprivileged user to enter, and locks dir.
void Lock(const QTemporaryDir& scene, const QString& dir) {
    ::chmod(Native(scene.path()).c_str(), 0755);
    ::chmod(Native(dir).c_str(), 0555);
}

// Accepts the real save dialog, once it is up, after typing name and then
// picking filter entry (1-based) from the list by keyboard, passing the
// other entries on the way, as a user looking for it would.
void DriveSaveDialog(const QString& name, int entry, bool* driven) {
    QTimer::singleShot(50, [=] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return DriveSaveDialog(name, entry, driven);
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        if (!edit || !types) return dialog->reject();
        if (!QTest::qWaitForWindowActive(dialog)) qWarning("the save dialog did not activate");
        // Set, not typed key by key: the path's completer would offer folders
        // on the way and may take the name for one.
        edit->setText(name);
        types->setFocus();
        while (types->currentIndex() + 1 < types->count()) QTest::keyClick(types, Qt::Key_Down);
        while (types->currentIndex() + 1 > entry) QTest::keyClick(types, Qt::Key_Up);
        *driven = true;
        // Accepted as the button does it: a Return could go to the name
        // completer's popup when the folder's listing comes in late.
        QPointer<QFileDialog> open(dialog);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        // A dialog that stays open fails its row instead of hanging the suite.
        QTimer::singleShot(30000, [open, driven] {
            if (!open || !open->isVisible()) return;
            if (auto* name = open->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                qWarning("the save dialog stayed open on %s", qPrintable(name->text()));
            *driven = false;
            open->reject();
        });
    });
}

}  // namespace

class WindowSavesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { app::InstallFontSubstitutes(); }

    // A writable page in a locked folder, on a full disk: the old page stays
    // whole and the report says so in Russian.
    void saveInPlaceOnAFullDisk() {
        QTemporaryDir scene;
        const QString full = scene.filePath(QStringLiteral("full"));
        faults::SmallTmpfs tmpfs(Native(full), kMiB);
        if (!tmpfs.mounted()) QSKIP("no tmpfs can be mounted here");
        const std::string old = "<html>the page saved last time</html>\r\n";
        const QString page = full + QStringLiteral("/page.htm");
        WriteBytes(Native(page), old);
        ::chmod(Native(page).c_str(), 0666);
        Lock(scene, full);
        const faults::ChildRun run =
            faults::RunSelf({"--child", "save-output", scene.path(), page, "nobody"}, 60000);
        QVERIFY2(run.finished && run.exitCode == 0, run.err.constData());
        QCOMPARE(ReadBytes(Native(page)), old);
        QCOMPARE(Entries(full), QStringList{"page.htm"});
        QCOMPARE(run.boxes, QStringList());
        QCOMPARE(run.reports.size(), 1);
        QVERIFY2(run.reports[0].startsWith(QString::fromUtf8("Не удалось записать файл ") + page),
                 qPrintable(run.reports[0]));
        QVERIFY2(run.reports[0].contains(QString::fromUtf8("на устройстве нет места")),
                 qPrintable(run.reports[0]));
    }

    // The same for "Сохранить умолчания" in a portable copy whose folder is
    // locked: the new settings need a page more than the disk has.
    void saveDefaultsInPlaceOnAFullDisk() {
        QTemporaryDir scene;
        const QString full = scene.filePath(QStringLiteral("full"));
        faults::SmallTmpfs tmpfs(Native(full), kMiB);
        if (!tmpfs.mounted()) QSKIP("no tmpfs can be mounted here");
        const QString ini = full + QStringLiteral("/Zorvane.ini");
        std::string old = "; kept by hand\r\n[Other]\r\nKey=Value\r\n";
        while (old.size() < 4090) old += ";\r\n";
        WriteBytes(Native(ini), old);
        ::chmod(Native(ini).c_str(), 0666);
        FillUp(full);
        Lock(scene, full);
        const faults::ChildRun run =
            faults::RunSelf({"--child", "save-defaults", full, "-", "nobody"}, 60000);
        QVERIFY2(run.finished && run.exitCode == 0, run.err.constData());
        QCOMPARE(ReadBytes(Native(ini)), old);
        QCOMPARE(run.boxes, QStringList{QString::fromUtf8("Ошибка записи в ini файл!")});
        QCOMPARE(run.reports, QStringList());
    }

    // The real dialog, not a stand-in: the name typed before a file type is
    // picked stays as typed, and the extension rules decide.
    void saveDialogKeepsTheTypedName_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("saved");
        QTest::newRow("c.txt, then Html") << "c.txt" << 2 << "c.txt";
        QTest::newRow("b.txt, then Php") << "b.txt" << 4 << "b.txt";
        QTest::newRow("a.html, then Txt") << "a.html" << 3 << "a.html";
        QTest::newRow("e.doc.txt, then Html") << "e.doc.txt" << 2 << "e.doc.txt";
        QTest::newRow("e.doc, then Txt") << "e.doc" << 3 << "e.doc.txt";
        QTest::newRow("page, then Html") << "page" << 2 << "page.htm";
        QTest::newRow("page, then All") << "page" << 1 << "page";
        QTest::newRow("page.HTM, then Html") << "page.HTM" << 2 << "page.HTM.htm";
        QTest::newRow("d.htm, then All") << "d.htm" << 1 << "d.htm";
    }
    void saveDialogKeepsTheTypedName() {
        QFETCH(QString, typed);
        QFETCH(int, entry);
        QFETCH(QString, saved);
        QTemporaryDir dir;
        RecordingMessages messages;
        Window window(dir.path());
        window->InMemo->setText("\xD0\x96");
        bool driven = false;
        DriveSaveDialog(dir.filePath(typed), entry, &driven);
        window->FileSaveD();
        QVERIFY(driven);
        QCOMPARE(Entries(dir.path()), QStringList{saved});
        QCOMPARE(ReadBytes(Native(dir.filePath(saved))), "&#1046\r\n");
        QVERIFY(window->SFDialog->last().has_value());
        QCOMPARE(window->SFDialog->last()->filterEntry, entry);
        QCOMPARE(messages.errorBoxes, QStringList());
    }

    // Every open that replaces the input runs the conversion: a file of no
    // text leaves the frame of the options, which a save then writes.
    void openOfNothingShowsTheFrame_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("a byte-order mark alone") << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("a NUL first") << QByteArray("\0abc", 4);
    }
    void openOfNothingShowsTheFrame() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        RecordingMessages messages;
        Window window(dir.path());
        window->PhpBox->setChecked(true);
        window->InMemo->setText("x");
        window->InMemo->setText("");
        const std::string frame = window->OutMemo->text();
        QVERIFY2(frame.starts_with("<?php"), frame.c_str());
        window->InMemo->setText("old");
        WriteBytes(Native(dir.filePath("in.txt")), bytes.toStdString());
        window.chooseOpen(dir.filePath("in.txt"));
        window->OpenButton->click();
        QCOMPARE(window->InMemo->text(), std::string());
        QCOMPARE(window->OutMemo->text(), frame);
        window.chooseSave(dir.filePath("out.php"), 4);
        window->SaveButton->click();
        QCOMPARE(ReadBytes(Native(dir.filePath("out.php"))), frame);
        QCOMPARE(messages.errorBoxes, QStringList());
    }

    // With neither HOME nor XDG_CONFIG_HOME nothing is written, even as root
    // at the top of the file system, and the box says why.
    void noHomeWritesNothing() {
        QTemporaryDir dir;
        RecordingMessages messages;
        Window window(dir.path());
        const std::optional<std::string> home =
            std::getenv("HOME") ? std::optional<std::string>(std::getenv("HOME")) : std::nullopt;
        const std::string stray = "/.config/zorvane/Zorvane.ini";
        const bool strayBefore = ::access(stray.c_str(), F_OK) == 0;
        ::unsetenv("HOME");
        ::unsetenv("XDG_CONFIG_HOME");
        window->ListBox->setChecked(true);
        window->BitBtn2->click();
        if (home) ::setenv("HOME", home->c_str(), 1);
        const bool strayAfter = ::access(stray.c_str(), F_OK) == 0;
        if (strayAfter && !strayBefore) {
            ::unlink(stray.c_str());
            ::rmdir("/.config/zorvane");
            ::rmdir("/.config");
        }
        QVERIFY2(strayBefore || !strayAfter, "the save wrote /.config/zorvane/Zorvane.ini");
        QCOMPARE(messages.errorBoxes.size(), 1);
        QVERIFY2(
            messages.errorBoxes[0].startsWith(QString::fromUtf8("Ошибка записи в ini файл!\n")),
            qPrintable(messages.errorBoxes[0]));
        QVERIFY2(messages.errorBoxes[0].contains(QStringLiteral("HOME")),
                 qPrintable(messages.errorBoxes[0]));
        QCOMPARE(Entries(dir.path()), QStringList());
    }

    // Tab and Shift+Tab leave both panes by the window's focus order and type nothing.
    void tabLeavesThePanes() {
        QTemporaryDir dir;
        RecordingMessages messages;
        Window window(dir.path());
        window->InMemo->setText("a");
        window->InMemo->setFocus();
        QTest::keyClick(window->InMemo, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window->OutMemo));
        QTest::keyClick(window->OutMemo, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window->SizeBox->focusProxy()
                                                  ? window->SizeBox->focusProxy()
                                                  : static_cast<QWidget*>(window->SizeBox));
        window->OutMemo->setFocus();
        QTest::keyClick(window->OutMemo, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window->InMemo));
        QTest::keyClick(window->InMemo, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window->BitBtn2));
        QCOMPARE(window->InMemo->text(), std::string("a"));
        QVERIFY(window->OutMemo->text().find('\t') == std::string::npos);
    }

    // A file that opens and then fails to read: the report is in Russian.
    void unreadableFileIsReportedInRussian() {
        QTemporaryDir dir;
        RecordingMessages messages;
        Window window(dir.path());
        window.chooseOpen(QStringLiteral("/proc/self/mem"));
        window->OpenButton->click();
        QCOMPARE(messages.errorBoxes, QStringList());
        QCOMPARE(messages.errorReports.size(), 1);
        QCOMPARE(
            messages.errorReports[0],
            QString::fromUtf8("Не удалось прочитать файл /proc/self/mem: ошибка ввода-вывода."));
    }

    // The command line is read before the application exists.
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("file");  // "<none>" for none
        QTest::addColumn<QStringList>("qt");
        using Action = app::CommandLine::Action;
        QTest::newRow("a name with a dash")
            << QStringList{"-dash.txt"} << int(Action::Run) << "-dash.txt" << QStringList{};
        QTest::newRow("-- then a dash")
            << QStringList{"--", "-dash.txt"} << int(Action::Run) << "-dash.txt" << QStringList{};
        QTest::newRow("-- then --help")
            << QStringList{"--", "--help"} << int(Action::Run) << "--help" << QStringList{};
        QTest::newRow("a lone dash")
            << QStringList{"-"} << int(Action::Run) << "-" << QStringList{};
        QTest::newRow("Qt's options stay Qt's")
            << QStringList{"-platform", "offscreen", "a.txt", "--style=fusion", "-reverse"}
            << int(Action::Run) << "a.txt"
            << QStringList{"-platform", "offscreen", "--style=fusion", "-reverse"};
        QTest::newRow("--help") << QStringList{"a.txt", "--help"} << int(Action::Help) << "a.txt"
                                << QStringList{};
        QTest::newRow("-h") << QStringList{"-h"} << int(Action::Help) << "<none>" << QStringList{};
        QTest::newRow("--version")
            << QStringList{"--version"} << int(Action::Version) << "<none>" << QStringList{};
        QTest::newRow("-v") << QStringList{"-v"} << int(Action::Version) << "<none>"
                            << QStringList{};
        QTest::newRow("an unknown long option")
            << QStringList{"--colour"} << int(Action::Error) << "<none>" << QStringList{};
        QTest::newRow("two files")
            << QStringList{"a.txt", "b.txt"} << int(Action::Error) << "a.txt" << QStringList{};
        QTest::newRow("nothing") << QStringList{} << int(Action::Run) << "<none>" << QStringList{};
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QString, file);
        QFETCH(QStringList, qt);
        std::vector<QByteArray> bytes{QByteArray("zorvane")};
        for (const QString& argument : arguments) bytes.push_back(argument.toUtf8());
        std::vector<char*> argv;
        for (QByteArray& argument : bytes) argv.push_back(argument.data());
        const app::CommandLine line = app::ParseCommandLine(int(argv.size()), argv.data());
        QCOMPARE(int(line.action), action);
        QCOMPARE(line.file ? QString::fromStdString(*line.file) : QStringLiteral("<none>"), file);
        QStringList passed;
        for (const char* argument : line.qtArguments) passed << QString::fromUtf8(argument);
        QCOMPARE(passed, QStringList{"zorvane"} + qt);
        QCOMPARE(line.error.empty(), action != int(app::CommandLine::Action::Error));
    }

    // --help and --version answer with no display at all.
    void helpAndVersionWithoutADisplay_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("says");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("--help") << "--help"
                                << "--version" << 0;
        QTest::newRow("--version") << "--version"
                                   << "zorvane " ZORVANE_VERSION "\n"
                                   << 0;
        QTest::newRow("an unknown option") << "--colour"
                                           << "--help" << 2;
    }
    void helpAndVersionWithoutADisplay() {
        QFETCH(QString, option);
        QFETCH(QString, says);
        QFETCH(int, exitCode);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            env.remove(QString::fromLatin1(name));
        }
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(ZORVANE_WINDOW), {option});
        QVERIFY(program.waitForFinished(30000));
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        const QString err = QString::fromUtf8(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), exitCode);
        QVERIFY2((exitCode == 0 ? out : err).contains(says), qPrintable(out + err));
    }
};

int main(int argc, char** argv) {
    if (argc == 6 && std::string_view(argv[1]) == "--child") return RunChild(argc, argv);
    QApplication application(argc, argv);
    WindowSavesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_saves_test.moc"
