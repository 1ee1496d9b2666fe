// SPDX-License-Identifier: MIT
// The main window against a full disk, hostile settings files and a 100 MB
// input file.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <thread>

#include "app/fonts.h"
#include "app/status_bar.h"
#include "big_files.h"
#include "platform/widgets/option_boxes.h"
#include "support/test_files.h"
#include "window_fixture.h"

using namespace zorvane;
using faults::FileWriter;
using faults::kMiB;
using faults::kRussianLine;
using faults::Window;
using platform::CheckBox;
using platform::RecordingMessages;
using platform::testing::ReadBytes;

namespace {

std::string Path(const QTemporaryDir& dir, const char* name) {
    return QFile::encodeName(dir.filePath(QString::fromLatin1(name))).toStdString();
}

QStringList Entries(const QTemporaryDir& dir) {
    return QDir(dir.path())
        .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

// What the child saves: some 300 KB of output from 64 KB of Russian text.
std::string RussianText() {
    std::string text;
    while (text.size() < 64 * 1024) text += kRussianLine;
    return text;
}

const char* const kLoadedKeys[] = {"InHtmlBox=-1", "PhpBox=-1", "HTMLBox=0", "SemiBox=0"};
const std::string kHandKeptSettings = "; kept by hand\r\n[Other]\r\nKey=Value\r\n";

// The settings file after the first `keys` writes of a save over kHandKeptSettings.
std::string SettingsAfter(int keys) {
    if (keys == 0) return kHandKeptSettings;
    std::string text = kHandKeptSettings + "[CheckBoxes]\r\n";
    for (int i = 0; i < keys; ++i) text.append(kLoadedKeys[i]).append("\r\n");
    return text;
}

// The child's side of the open: a watcher thread prints "tick\t<ms>\t<RSS MiB>\t
// <bar moves>\t<ms of the last move>" every half second, as the window's own
// thread cannot while it works; at the end "done\t<ms>\t<moves>\t<longest
// still ms>\t<peak MiB>\t<input bytes>\t<output bytes>".
void OpenInChild(const Window& window, const QString& file) {
    window->InMemo->setText("old");
    QElapsedTimer clock;
    std::atomic<int> moves = 0;
    std::atomic<qint64> lastMove = 0;
    qint64 longestStill = 0;
    QObject::connect(window->progress, &QProgressBar::valueChanged, window->progress, [&] {
        const qint64 now = clock.elapsed();
        longestStill = std::max(longestStill, now - lastMove);
        lastMove = now;
        ++moves;
    });
    window.chooseOpen(file);
    faults::ResetPeakMemory();
    clock.start();
    std::atomic<bool> busy = true;
    std::thread watcher([&] {
        while (busy) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            std::printf("tick\t%lld\t%.0f\t%d\t%lld\n", static_cast<long long>(clock.elapsed()),
                        faults::CurrentMemoryMiB(), moves.load(),
                        static_cast<long long>(lastMove.load()));
            std::fflush(stdout);
        }
    });
    window->OpenButton->click();
    const qint64 took = clock.elapsed();
    busy = false;
    watcher.join();
    longestStill = std::max(longestStill, took - lastMove);
    std::printf("done\t%lld\t%d\t%lld\t%.0f\t%zu\t%zu\n", static_cast<long long>(took),
                moves.load(), static_cast<long long>(longestStill), faults::PeakMemoryMiB(),
                window->InMemo->text().size(), window->OutMemo->text().size());
}

// A child run: --child <mode> <program directory> <argument>.  The saves run
// under a file-size limit, which fails the writes past it as a full disk would.
int RunChild(int argc, char** argv) {
    const std::string_view mode = argv[2];
    const QString dir = QString::fromLocal8Bit(argv[3]);
    if (mode == "save-output" || mode == "save-defaults")
        platform::testing::LimitFileSize(std::stoull(argv[4]));
    QApplication application(argc, argv);
    app::InstallFontSubstitutes();
    RecordingMessages messages;
    Window window(dir);
    if (mode == "save-output") {
        window->InMemo->setText(RussianText());
        std::printf("output\t%zu\n", window->OutMemo->text().size());
        window.chooseSave(dir + QStringLiteral("/out"), 2);  // "Html Files" makes it out.htm
        window->SaveButton->click();
    } else if (mode == "save-defaults") {
        window->InHtmlBox->setChecked(true);
        window->PhpBox->setChecked(true);
        window->BitBtn2->click();
    } else if (mode == "open-input") {
        OpenInChild(window, QString::fromLocal8Bit(argv[4]));
    } else if (mode == "save-defaults-forever") {
        // Every option on, then every option off, saved over and over until killed.
        for (bool on = true;; on = !on) {
            for (CheckBox* box : {window->InHtmlBox, window->PhpBox, window->HTMLBox,
                                  window->SemiBox, window->HexBox, window->ParBox, window->ListBox})
                box->setChecked(on);
            window->BitBtn2->click();
            std::printf("saved\n");
            std::fflush(stdout);
        }
    } else {
        return 2;
    }
    faults::PrintMessages(messages);
    return 0;
}

// The fields after tag of the last line of out that starts with it.
QList<QByteArray> LastLine(const QByteArray& out, const QByteArray& tag) {
    QList<QByteArray> fields;
    for (const QByteArray& line : out.split('\n')) {
        if (line.startsWith(tag + '\t')) fields = line.mid(tag.size() + 1).split('\t');
    }
    return fields;
}

}  // namespace

class WindowFaultsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { app::InstallFontSubstitutes(); }

    // The save writes a new file beside the old one, so a disk that fills keeps the
    // old page; the failure surfaces as the default error report, not an error box.
    void outputSaveOnFullDisk() {
        QTemporaryDir dir;
        const std::string old = "<html>the page saved last time</html>\r\n";
        platform::testing::WriteBytes(Path(dir, "out.htm"), old);
        const faults::ChildRun run =
            faults::RunSelf({"--child", "save-output", dir.path(), "131072"}, 60000);
        QVERIFY2(run.finished && run.exitCode == 0, run.err.constData());
        QVERIFY2(run.out.contains("output\t") && !run.out.contains("output\t0\n"),
                 run.out.constData());
        QCOMPARE(ReadBytes(Path(dir, "out.htm")), old);
        QCOMPARE(Entries(dir), QStringList{"out.htm"});
        QCOMPARE(run.boxes, QStringList());
        QCOMPARE(run.reports.size(), 1);
        QVERIFY2(run.reports[0].contains(dir.filePath("out.htm")), qPrintable(run.reports[0]));
        // In the program's language, as every box it shows.
        QVERIFY2(run.reports[0].startsWith(QString::fromUtf8("Не удалось записать файл ")),
                 qPrintable(run.reports[0]));
        qInfo("error report: %s", qPrintable(run.reports[0]));
    }

    void defaultsSaveOnFullDisk_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QByteArray>("expected");
        // One save is one new file: whatever does not fit, the old set stays whole.
        QTest::newRow("first key does not fit")
            << int(SettingsAfter(0).size()) << QByteArray::fromStdString(SettingsAfter(0));
        QTest::newRow("fourth key does not fit")
            << int(SettingsAfter(3).size()) << QByteArray::fromStdString(SettingsAfter(0));
    }
    void defaultsSaveOnFullDisk() {
        QFETCH(int, limit);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        platform::testing::WriteBytes(Path(dir, "Zorvane.ini"), kHandKeptSettings);
        const faults::ChildRun run = faults::RunSelf(
            {"--child", "save-defaults", dir.path(), QString::number(limit)}, 60000);
        QVERIFY2(run.finished && run.exitCode == 0, run.err.constData());
        QCOMPARE(QByteArray::fromStdString(ReadBytes(Path(dir, "Zorvane.ini"))), expected);
        QCOMPARE(Entries(dir), QStringList{"Zorvane.ini"});
        QCOMPARE(run.boxes, QStringList{QString::fromUtf8("Ошибка записи в ini файл!")});
        QCOMPARE(run.reports, QStringList());
    }

    // A save killed at any moment leaves the old set of values or the new
    // one: every check box key the same, the hand-kept lines kept.
    void defaultsSaveKilled() {
        QTemporaryDir dir;
        const std::string ini = Path(dir, "Zorvane.ini");
        // A few megabytes of comments make each save take a while.
        std::string padding;
        while (padding.size() < 4 * kMiB)
            padding += "; kept by hand, and long enough to take time\r\n";
        platform::testing::WriteBytes(ini, padding);
        std::mt19937 random(7);
        int leftovers = 0;
        for (int round = 0; round < 20; ++round) {
            int saves = 0;
            const int wanted = 1 + int(random() % 4);
            // Killed a moment after a save ended: somewhere in the next one.
            const faults::ChildRun run =
                faults::RunSelf({"--child", "save-defaults-forever", dir.path(), "0"}, 60000,
                                [&](const QByteArray& line) {
                                    if (line != "saved" || ++saves < wanted) return true;
                                    QThread::usleep(random() % 20000);
                                    return false;
                                });
            QVERIFY2(!run.finished, run.err.constData());
            const std::string text = ReadBytes(ini);
            QVERIFY2(text.starts_with(padding), "the hand-kept lines were lost");
            int on = 0, off = 0;
            for (const char* key :
                 {"InHtmlBox", "PhpBox", "HTMLBox", "SemiBox", "HexBox", "ParBox", "ListBox"}) {
                on += text.find(std::string(key) + "=-1\r\n") != std::string::npos;
                off += text.find(std::string(key) + "=0\r\n") != std::string::npos;
            }
            QVERIFY2(
                (on == 7 && off == 0) || (on == 0 && off == 7),
                qPrintable(
                    QStringLiteral("round %1: %2 keys on, %3 off").arg(round).arg(on).arg(off)));
            if (Entries(dir).size() != 1) ++leftovers;
        }
        qInfo("%d of 20 kills left a new file's name beside the settings", leftovers);
    }

    // Templates that never end or would hold the run up count as missing; one
    // over 16 MB is reported; the window goes on converting either way.
    void hostileTemplates_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("report");
        const QString missing = QString::fromUtf8("Файл beg_ptrn.htm не найден!");
        QTest::newRow("a FIFO") << "fifo" << QString();
        QTest::newRow("a link to /dev/zero") << "zero" << QString();
        QTest::newRow("a link to /dev/urandom") << "urandom" << QString();
        QTest::newRow("17 MB") << "big"
                               << QString::fromUtf8(
                                      "Файл beg_ptrn.htm слишком велик (больше 16 МБ)!");
    }
    void hostileTemplates() {
        QFETCH(QString, kind);
        QFETCH(QString, report);
        QTemporaryDir dir;
        const std::string header = Path(dir, "beg_ptrn.htm");
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(header.c_str(), 0644), 0);
        } else if (kind == "big") {
            FileWriter file(header);
            file.repeat("<p>a template line</p>\r\n", 17 * kMiB / 24);
            file.close();
        } else {
            QCOMPARE(::symlink(kind == "zero" ? "/dev/zero" : "/dev/urandom", header.c_str()), 0);
        }
        platform::testing::WriteBytes(Path(dir, "end_ptrn.htm"), "</html>\r\n");
        // A portable copy: the templates are read from beside the program.
        platform::testing::WriteBytes(Path(dir, "Zorvane.ini"), "");
        RecordingMessages messages;
        Window window(dir.path());
        window->InMemo->setText("Я");
        QElapsedTimer clock;
        clock.start();
        window->HTMLBox->setChecked(true);
        qInfo("header on with %s: %lld ms", qPrintable(kind), clock.elapsed());
        if (report.isEmpty()) {
            // Two runs, a box from each.
            QCOMPARE(messages.errorBoxes,
                     QStringList(2, QString::fromUtf8("Файл beg_ptrn.htm не найден!")));
            QCOMPARE(messages.errorReports, QStringList());
        } else {
            QCOMPARE(messages.errorBoxes, QStringList());
            QCOMPARE(messages.errorReports.value(0), report);
        }
        window->HTMLBox->setChecked(false);
        window->InMemo->setText("Ж");
        QCOMPARE(QByteArray::fromStdString(window->OutMemo->text()), QByteArray("&#1046\r\n"));
    }

    // Opening what is no regular file changes nothing and says the name is bad.
    void openHostileFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a FIFO fed without end") << "fifo";
        QTest::newRow("/dev/zero") << "zero";
        QTest::newRow("/dev/urandom") << "urandom";
    }
    void openHostileFile() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString path =
            kind == "zero" ? QStringLiteral("/dev/zero") : QStringLiteral("/dev/urandom");
        std::thread feeder;
        std::atomic<bool> feeding = true;
        if (kind == "fifo") {
            path = dir.filePath("fifo");
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
            // Feeds it for as long as anyone reads; opened non-blocking, so
            // that the thread never waits for a reader that does not come.
            feeder = std::thread([&, name = QFile::encodeName(path)] {
                const std::string block(kMiB, 'x');
                int fd = -1;
                while (feeding && fd < 0) {
                    fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                while (feeding && fd >= 0) {
                    if (::write(fd, block.data(), block.size()) < 0 && errno != EAGAIN) break;
                }
                if (fd >= 0) ::close(fd);
            });
        }
        RecordingMessages messages;
        Window window(dir.path());
        window->InMemo->setText("old");
        window.chooseOpen(path);
        window->OpenButton->click();
        feeding = false;
        if (feeder.joinable()) feeder.join();
        QCOMPARE(messages.errorBoxes, QStringList{QString::fromUtf8("Неверное имя файла!")});
        QCOMPARE(window->InMemo->text(), std::string("old"));
    }

    // A save onto a FIFO writes into it, as a shell redirect does; it stays a FIFO.
    void saveOntoAFifo() {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.htm");
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        std::string received;
        std::thread reader([&] { received = ReadBytes(QFile::encodeName(path).toStdString()); });
        RecordingMessages messages;
        Window window(dir.path());
        window->InMemo->setText("Ж");
        window.chooseSave(path, 1);
        window->SaveButton->click();
        reader.join();
        QCOMPARE(messages.errorBoxes, QStringList());
        QCOMPARE(messages.errorReports, QStringList());
        QCOMPARE(received, std::string("&#1046\r\n"));
        QVERIFY(QFileInfo(path).exists() && !QFileInfo(path).isFile());
        QCOMPARE(Entries(dir), QStringList{"out.htm"});
    }

    // Whatever the file holds, the window starts with the defaults or with what
    // the one valid key among the junk says, and then converts.  A file over
    // 16 MB is not read: an error box says so and the window starts with the
    // built-in defaults.
    void hostileSettingsFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("tooLarge");
        QTest::addColumn<bool>("semi");
        QTest::addColumn<bool>("list");
        QTest::addColumn<int>("lType");
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<QByteArray>("output");
        const QByteArray plain = "&#1071\r\n";
        QTest::newRow("15 MB of comments, then a key")
            << "comments" << false << true << false << 0 << 8 << QByteArray("&#1071;\r\n");
        QTest::newRow("200 MB of comments, then a key")
            << "huge comments" << true << false << false << 0 << 8 << plain;
        QTest::newRow("15 MB of random bytes")
            << "random" << false << false << false << 0 << 8 << plain;
        QTest::newRow("64 MB of random bytes")
            << "huge random" << true << false << false << 0 << 8 << plain;
        QTest::newRow("keys between 2 x 7 MB of random bytes")
            << "random around keys" << false << false << false << 1 << 14 << plain;
        QTest::newRow("keys padded by megabytes of blanks and zeros")
            << "long lines" << false << false << true << 0 << 8
            << QByteArray(
                   "<p align=\"right\">\r\n<ul align=\"left\">\r\n"
                   "<li><p align=\"left\">&#1071</p></li>\r\n</ul>\r\n</p>\r\n");
        QTest::newRow("font name of 4 MB")
            << "long font" << false << false << false << 0 << 8 << plain;
        // Neither can be read to its end; they count as no settings file.
        QTest::newRow("a FIFO") << "fifo" << false << false << false << 0 << 8 << plain;
        QTest::newRow("a link to /dev/zero")
            << "zero" << false << false << false << 0 << 8 << plain;
    }
    void hostileSettingsFile() {
        QFETCH(QString, kind);
        QFETCH(bool, tooLarge);
        QTemporaryDir dir;
        const std::string ini = Path(dir, "Zorvane.ini");
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(ini.c_str(), 0644), 0);
        } else if (kind == "zero") {
            QCOMPARE(::symlink("/dev/zero", ini.c_str()), 0);
        } else {
            FileWriter file(ini);
            if (kind == "comments" || kind == "huge comments") {
                file.repeat("; a comment that pads the settings file out to a huge size\r\n",
                            (kind == "comments" ? 15 : 200) * kMiB / 61);
                file.write("[CheckBoxes]\r\nSemiBox=-1\r\n");
            } else if (kind == "random" || kind == "huge random") {
                file.random((kind == "random" ? 15 : 64) * kMiB, 1);
            } else if (kind == "random around keys") {
                file.random(7 * kMiB, 2);
                file.write("\r\n[ComboBoxes]\r\nLTypeBox=1\r\nSizeBox=5\r\n");
                file.random(7 * kMiB, 3);
            } else if (kind == "long lines") {
                const std::string blanks(kMiB, ' ');
                file.write(std::string(kMiB, 'x')).write("\r\n");
                file.write("[CheckBoxes]").write(blanks).write("\r\n");
                file.write("ListBox").write(blanks).write("=").write(blanks).write("-1\r\n");
                file.write("ParBox=").write(std::string(4 * kMiB, '0')).write("1\r\n");
                file.write("[ComboBoxes]\r\nPAlignBox=").write(blanks).write("2").write(blanks);
            } else if (kind == "long font") {
                file.write("[ComboBoxes]\r\nFontBox=").write(std::string(4 * kMiB, 'F'));
            }
            file.close();
        }
        const double megabytes = double(QFileInfo(QString::fromStdString(ini)).size()) / kMiB;

        RecordingMessages messages;
        faults::ResetPeakMemory();
        QElapsedTimer clock;
        clock.start();
        Window window(dir.path());
        const qint64 startMs = clock.elapsed();
        qInfo("start with %.0f MB settings (%s): %lld ms, peak RSS %.0f MiB", megabytes,
              qPrintable(kind), startMs, faults::PeakMemoryMiB());

        QVERIFY(window->activated());
        QCOMPARE(messages.errorReports, QStringList());
        if (tooLarge) {
            QCOMPARE(messages.errorBoxes,
                     QStringList{QString::fromUtf8("Файл %1 слишком велик (больше 16 МБ)!")
                                     .arg(dir.filePath("Zorvane.ini"))});
        } else {
            QCOMPARE(messages.errorBoxes, QStringList());
        }
        QTEST(window->SemiBox->isChecked(), "semi");
        QTEST(window->ListBox->isChecked(), "list");
        QTEST(window->LTypeBox->selectedIndex(), "lType");
        QTEST(window->InMemo->font().pointSize(), "pointSize");
        // The font box always has its item, the one the file names or the default.
        QVERIFY(window->FontBox->selectedIndex() >= 0);
        const QString family = window->InMemo->font().family();
        if (kind == "long font") {
            QCOMPARE(family.size(), qsizetype(4 * kMiB));
            QCOMPARE(family.count(u'F'), family.size());
        } else {
            QCOMPARE(family, QStringLiteral("MS Sans Serif"));
        }
        window->InMemo->setText("Я");
        QTEST(QByteArray::fromStdString(window->OutMemo->text()), "output");
    }

    // A user who opens a 100 MB file should get it converted with a progress bar
    // that keeps moving, or a clear error box before anything changes; never a
    // window that stands still.  The child is stopped as soon as it has stood
    // still for too long.
    void hugeInputFile() {
        QTemporaryDir dir;
        const std::string input = Path(dir, "in.txt");
        std::size_t size = 0;
        {
            FileWriter file(input);
            file.repeat(kRussianLine, 100 * kMiB / kRussianLine.size());
            size = file.written();
            file.close();
        }
        constexpr qint64 kLongestStillMs = 3000;
        const faults::ChildRun run = faults::RunSelf(
            {"--child", "open-input", dir.path(), QString::fromStdString(input)}, 600000,
            [](const QByteArray& line) {
                const QList<QByteArray> tick = line.split('\t');
                return tick.size() != 5 || tick[0] != "tick" ||
                       tick[1].toLongLong() - tick[4].toLongLong() <= kLongestStillMs;
            });
        const QList<QByteArray> tick = LastLine(run.out, "tick");
        const QList<QByteArray> done = LastLine(run.out, "done");
        if (!run.finished && tick.size() == 4) {
            qInfo(
                "open of %zu bytes: stopped at %s ms, RSS %s MiB, the bar moved %s times, "
                "last at %s ms",
                size, tick[0].constData(), tick[1].constData(), tick[2].constData(),
                tick[3].constData());
        } else if (done.size() == 6) {
            qInfo(
                "open of %zu bytes: %s ms, the bar moved %s times, longest still %s ms, "
                "peak RSS %s MiB; input %s bytes, output %s bytes; %d error boxes",
                size, done[0].constData(), done[1].constData(), done[2].constData(),
                done[3].constData(), done[4].constData(), done[5].constData(),
                int(run.boxes.size()));
        }

        QVERIFY2(run.finished, "the window stood still for longer than 3 s during the open");
        QCOMPARE(done.size(), 6);
        QCOMPARE(run.reports, QStringList());
        if (run.boxes.isEmpty()) {
            QCOMPARE(done[4].toULongLong(), size);
            QVERIFY(done[5].toULongLong() > size);
            QVERIFY2(done[2].toLongLong() <= kLongestStillMs, done[2].constData());
        } else {
            QCOMPARE(run.boxes,
                     QStringList{QString::fromUtf8("Файл слишком велик (больше 16 МБ)!")});
            QCOMPARE(done[4].toULongLong(), 3u);  // the old input stays, and its output
            QCOMPARE(done[5].toULongLong(), 5u);
        }
    }
};

int main(int argc, char** argv) {
    if (argc == 5 && std::string_view(argv[1]) == "--child") return RunChild(argc, argv);
    QApplication application(argc, argv);
    WindowFaultsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_faults_test.moc"
