// SPDX-License-Identifier: MIT
// The real main window under the offscreen platform: how long one typed
// character, one option change and one file open take from the event until
// the events that lay out and paint both panes have been processed, beside
// what a bare QPlainTextEdit of the same size and font takes for the same
// change, for inputs of growing size; and how much heap one run takes beyond
// what the program held before it.  Prints a table: median, min and max per
// operation, and ours over the bare editor's median.  Arguments, when given,
// pick the inputs by name ("1 MB", "10 KB", ...), so a profiler can watch one
// size alone; "--keystrokes" measures only keystrokes, 300 of them, and
// "--open" only the opening of a file ("--open-chosen" only that of a chosen
// file without wrapping).  At 1 MB it also opens the file with
// "Переносить строки" off (through the dialog and once chosen), types with
// "Просмотр" shown beside typing with it hidden, and turns the preview on.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "app/file_dialogs.h"
#include "app/fonts.h"
#include "app/preview.h"
#include "engine/encoding.h"
#include "heap_counter.h"
#include "platform/core/codec.h"
#include "platform/widgets/memo.h"
#include "platform/widgets/option_boxes.h"
#include "support/prose.h"

using zorvane::app::FileChoice;
using zorvane::app::TForm1;

namespace {

long StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    }
    return -1;
}

std::string Prose(std::size_t bytes, const char* separator) {
    std::string text;
    for (const auto& line : zorvane::bench::ProseLines(bytes)) {
        if (!text.empty()) text += separator;
        text += line;
    }
    return zorvane::Cp1251ToUtf8(text);  // the panes hold Unicode
}

// Counts the paint events of the viewports it watches, so the table can show
// that the clock did include painting.
class PaintCounter : public QObject {
public:
    void watch(QAbstractScrollArea& edit) { edit.viewport()->installEventFilter(this); }
    long paints() const { return paints_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints_;
        return QObject::eventFilter(watched, event);
    }

private:
    long paints_ = 0;
};

PaintCounter* painted = nullptr;

// Delivers what the change has left pending: the layout requests, the
// update requests, and with them the paints of every window, until a pass
// paints nothing more.
void Settle() {
    for (int pass = 0; pass < 8; ++pass) {
        const long before = painted->paints();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (painted->paints() == before && pass > 0) break;
    }
}

struct Figures {
    double median = 0, min = 0, max = 0;
    double paints = 0;  // per operation
};

Figures Summary(std::vector<double> ms, long paints) {
    Figures f;
    f.paints = static_cast<double>(paints) / static_cast<double>(ms.size());
    std::sort(ms.begin(), ms.end());
    f.median = ms[ms.size() / 2];
    f.min = ms.front();
    f.max = ms.back();
    return f;
}

double Time(const std::function<void()>& operation) {
    Settle();  // nothing of the last operation is left to pay for
    QElapsedTimer clock;
    clock.start();
    operation();
    Settle();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

Figures Measure(int runs, const std::function<void()>& operation) {
    std::vector<double> ms;
    const long paints = painted->paints();
    for (int i = 0; i < runs; ++i) ms.push_back(Time(operation));
    return Summary(std::move(ms), painted->paints() - paints);
}

// Ours and Qt's alone, taking turns, so that the machine's ups and downs fall
// on both alike.
std::pair<Figures, Figures> MeasureSideBySide(int runs, const std::function<void()>& ours,
                                              const std::function<void()>& bare) {
    std::vector<double> a, b;
    long paintsA = 0, paintsB = 0;
    for (int i = 0; i < runs; ++i) {
        long before = painted->paints();
        a.push_back(Time(ours));
        paintsA += painted->paints() - before;
        before = painted->paints();
        b.push_back(Time(bare));
        paintsB += painted->paints() - before;
    }
    return {Summary(std::move(a), paintsA), Summary(std::move(b), paintsB)};
}

void Row(const char* operation, const std::string& size, const Figures& f,
         const Figures* bare = nullptr) {
    std::printf("%-38s %-16s %9.2f %9.2f %9.2f %7.1f", operation, size.c_str(), f.median, f.min,
                f.max, f.paints);
    if (bare != nullptr) std::printf(" %8.2fx", f.median / bare->median);
    std::printf("\n");
}

void Pair(const char* operation, const char* bareOperation, const std::string& size,
          const std::pair<Figures, Figures>& figures) {
    Row(operation, size, figures.first, &figures.second);
    Row(bareOperation, size, figures.second);
}

// A typed Cyrillic character at position of edit.
void TypeAt(QPlainTextEdit& edit, int position) {
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(position);
    edit.setTextCursor(cursor);
    QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, QString(QChar(0x0416)),
                        Qt::NoModifier);
}

// A bare editor of the same size and font as pane, holding text.
void Imitate(QPlainTextEdit& bare, const QPlainTextEdit& pane, const QString& text) {
    bare.setFont(pane.font());
    bare.resize(pane.size());
    bare.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    bare.show();
    bare.setPlainText(text);
    painted->watch(bare);
    Settle();
}

void ScrollToBlock(QPlainTextEdit& edit, int block) {
    edit.verticalScrollBar()->setValue(block);
    Settle();
}

double MiB(long long bytes) { return static_cast<double>(bytes) / 1048576.0; }

// How far one keystroke's run lifts the heap above what the program held
// before it; then the same with a handler that copies the output text once,
// as a run that built its output anew would, to show that the measure moves.
void ReportRunMemory(TForm1& window, int position) {
    auto peakOf = [&] {
        Settle();
        const long long before = zorvane::bench::RestartHeapPeak();
        TypeAt(*window.InMemo, position);
        Settle();
        return zorvane::bench::HeapPeakBytes() - before;
    };
    const long long run = peakOf();
    std::string copy;
    const auto connection = QObject::connect(&window, &TForm1::runFinished, &window,
                                             [&] { copy = window.OutMemo->text(); });
    const long long withCopy = peakOf();
    QObject::disconnect(connection);
    std::printf(
        "  one keystroke's heap growth: %.2f MiB (%.2f MiB with one copy of the %.2f MiB output "
        "made in the run); heap in use %.1f MiB\n",
        MiB(run), MiB(withCopy), MiB(static_cast<long long>(copy.size())),
        MiB(zorvane::bench::HeapLiveBytes()));
}

std::string SizeName(std::size_t bytes) {
    if (bytes >= 1'000'000) return std::to_string(bytes / 1'000'000) + " MB";
    return std::to_string(bytes / 1000) + " KB";
}

// A line at the top and one at the end of the text: what a frame-only
// option change asks of the output pane.
void FrameEdit(QPlainTextEdit& bare, bool add) {
    QTextDocument& document = *bare.document();
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    if (add) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("</p>\n"));
        cursor.movePosition(QTextCursor::Start);
        cursor.insertText(QStringLiteral("<p align=\"left\">\n"));
    } else {
        QTextBlock last = document.lastBlock().previous();
        cursor.setPosition(last.position());
        cursor.setPosition(document.lastBlock().position(), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.setPosition(0);
        cursor.setPosition(document.firstBlock().next().position(), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.endEditBlock();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    zorvane::app::InstallFontSubstitutes();
    QTemporaryDir dir;
    // A portable copy in an empty folder: no stored defaults, whatever the user saved.
    QFile(dir.filePath(QStringLiteral("Zorvane.ini"))).open(QIODevice::WriteOnly);
    PaintCounter counter;
    painted = &counter;

    TForm1 window;
    window.setProgramDirectory(dir.path());
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) std::fprintf(stderr, "window not active\n");
    counter.watch(*window.InMemo);
    counter.watch(*window.OutMemo);

    std::printf("%-38s %-16s %9s %9s %9s %7s %9s\n", "operation", "input", "median ms", "min ms",
                "max ms", "paints", "ours/bare");
    struct Input {
        std::size_t bytes;
        const char* separator;
        const char* shape;
        int runs;
    };
    const Input inputs[] = {{10'000, "\r\n", "", 21},
                            {100'000, "\r\n", "", 21},
                            {1'000'000, "\r\n", "", 21},
                            {10'000'000, "\r\n", "", 7},
                            {1'000'000, " ", ", one paragraph", 11}};
    QStringList picked = application.arguments().mid(1);
    const bool keystrokesOnly = picked.removeAll(QStringLiteral("--keystrokes")) > 0;
    // "--open-chosen": only the open of a chosen file without wrapping, for a profiler.
    const bool chosenOnly = picked.removeAll(QStringLiteral("--open-chosen")) > 0;
    const bool openOnly = picked.removeAll(QStringLiteral("--open")) > 0 || chosenOnly;
    for (const Input& input : inputs) {
        const std::string size = SizeName(input.bytes) + input.shape;
        if (!picked.isEmpty() && !picked.contains(QString::fromStdString(size))) continue;
        const std::string text = Prose(input.bytes, input.separator);
        window.ClrBtnClick();
        window.InMemo->setText(text);
        window.InMemo->lineCount();
        Settle();
        const int middle = static_cast<int>(window.InMemo->document()->characterCount() / 2);
        const int middleBlock = window.InMemo->document()->findBlock(middle).blockNumber();

        if (!openOnly) {
            QPlainTextEdit bare;
            Imitate(bare, *window.InMemo, zorvane::platform::DecodeUtf8Breaks(text));
            // The output where the keystroke changes it, so that its paint counts too.
            ScrollToBlock(*window.OutMemo, middleBlock);
            Pair("keystroke (InMemo to OutMemo)", "  bare QPlainTextEdit, same key", size,
                 MeasureSideBySide(
                     keystrokesOnly ? 300 : input.runs, [&] { TypeAt(*window.InMemo, middle); },
                     [&] { TypeAt(bare, middle); }));
        }
        if (!openOnly && !keystrokesOnly) {
            // The same with the change out of the output pane's view: what the
            // second pane's layout and paint of the changed lines add.
            QPlainTextEdit bare;
            Imitate(bare, *window.InMemo, zorvane::platform::DecodeUtf8Breaks(text));
            ScrollToBlock(*window.OutMemo, 0);
            Pair("  keystroke, output scrolled elsewhere", "  bare QPlainTextEdit, same key", size,
                 MeasureSideBySide(
                     input.runs, [&] { TypeAt(*window.InMemo, middle); },
                     [&] { TypeAt(bare, middle); }));
        }
        if (!openOnly) ReportRunMemory(window, middle);
        if (input.separator[0] == ' ' || keystrokesOnly) continue;

        if (!openOnly) {
            // What Qt alone takes to put the other output into a pane of the
            // same size and font, in one edit as the output pane does.
            window.SemiBox->setChecked(true);
            const QString semiOn = zorvane::platform::DecodeUtf8Breaks(window.OutMemo->text());
            window.SemiBox->setChecked(false);
            const QString semiOff = zorvane::platform::DecodeUtf8Breaks(window.OutMemo->text());
            QPlainTextEdit bare;
            Imitate(bare, *window.OutMemo, semiOff);
            bool on = false;
            bool bareOn = false;
            Pair("option change, every line (SemiBox)", "  bare QPlainTextEdit, same change", size,
                 MeasureSideBySide(
                     input.runs,
                     [&] {
                         on = !on;
                         window.SemiBox->setChecked(on);
                     },
                     [&] {
                         bareOn = !bareOn;
                         QTextCursor cursor(bare.document());
                         cursor.select(QTextCursor::Document);
                         cursor.insertText(bareOn ? semiOn : semiOff);
                     }));
            window.SemiBox->setChecked(false);

            bool par = false;
            bool barePar = false;
            Imitate(bare, *window.OutMemo, semiOff);
            Pair("option change, frame only (ParBox)", "  bare QPlainTextEdit, same lines", size,
                 MeasureSideBySide(
                     input.runs,
                     [&] {
                         par = !par;
                         window.ParBox->setChecked(par);
                     },
                     [&] {
                         barePar = !barePar;
                         FrameEdit(bare, barePar);
                     }));
            window.ParBox->setChecked(false);
        }

        if (input.bytes == 1'000'000) {
            const QString path = dir.filePath(QStringLiteral("input.txt"));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            // A Windows-1251 file, as most Russian text files are.
            const std::string bytes = zorvane::platform::EncodeCp1251(QString::fromStdString(text));
            file.write(bytes.data(), static_cast<qint64>(bytes.size()));
            file.close();
            window.OFDialog->setChooser([&](QFileDialog&) { return FileChoice{path, 1}; });
            const QString decoded = zorvane::platform::DecodeUtf8Breaks(text);
            QPlainTextEdit bare;
            Imitate(bare, *window.InMemo, QString());
            if (!chosenOnly) {
                const auto open = MeasureSideBySide(
                    9,
                    [&] {
                        window.ClrMemoBtnClick();
                        window.FileOpenD();
                    },
                    [&] {
                        bare.clear();
                        bare.setPlainText(decoded);
                    });
                Pair("open a file (FileOpenD)", "  bare QPlainTextEdit, setPlainText", size, open);
                // What the display lines need of Qt: every block laid out.
                const Figures floor = Measure(9, [&] {
                    bare.clear();
                    bare.setPlainText(decoded);
                    auto* layout =
                        qobject_cast<QPlainTextDocumentLayout*>(bare.document()->documentLayout());
                    for (QTextBlock b = bare.document()->begin(); b.isValid(); b = b.next())
                        layout->ensureBlockLayout(b);
                });
                Row("  bare, setPlainText + every block laid out", size, floor);
            }
            // Without wrapping a block is a line: nothing needs laying out.
            window.MPWrap->setChecked(false);
            Imitate(bare, *window.InMemo, QString());
            bare.setLineWrapMode(QPlainTextEdit::NoWrap);
            if (!chosenOnly)
                Pair("open a file, wrapping off", "  bare QPlainTextEdit, setPlainText", size,
                     MeasureSideBySide(
                         9,
                         [&] {
                             window.ClrMemoBtnClick();
                             window.FileOpenD();
                         },
                         [&] {
                             bare.clear();
                             bare.setPlainText(decoded);
                         }));
            // The same open once the file is chosen, as a dropped file, a
            // recent one or one named on the command line opens: without
            // building the file dialog, which the user sees before choosing.
            Pair("  open a chosen file (openFile), wrapping off",
                 "  bare QPlainTextEdit, setPlainText", size,
                 MeasureSideBySide(
                     9,
                     [&] {
                         window.ClrMemoBtnClick();
                         window.openFile(path);
                     },
                     [&] {
                         bare.clear();
                         bare.setPlainText(decoded);
                     }));
            window.MPWrap->setChecked(true);
        }
        if (input.bytes == 1'000'000 && !openOnly) {
            // The preview shown costs a keystroke what it takes to show the
            // new output; hidden, nothing.  As plain text a browser shows one
            // paragraph of it all, which Qt lays out as a whole; as a list, a
            // block per line.
            // "Просмотр" turned on: how long until the preview is shown, laid
            // out and painted.
            const auto turnPreviewOn = [&](int runs) {
                std::vector<double> opened;
                for (int i = 0; i < runs; ++i) {
                    Settle();
                    QSignalSpy ready(window.PreviewPane, &zorvane::app::Preview::upToDate);
                    QElapsedTimer clock;
                    clock.start();
                    window.MPPreview->setChecked(true);
                    if (ready.isEmpty()) ready.wait(60000);
                    Settle();
                    opened.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
                    window.MPPreview->setChecked(false);
                }
                return Summary(opened, 0);
            };
            for (const bool list : {false, true}) {
                window.ClrMemoBtnClick();
                window.ListBox->setChecked(list);
                window.InMemo->setText(text);
                ScrollToBlock(*window.OutMemo, middleBlock);
                const Figures hidden = Measure(input.runs, [&] { TypeAt(*window.InMemo, middle); });
                window.MPPreview->setChecked(true);
                Settle();
                painted->watch(*window.PreviewPane);
                const Figures shown = Measure(input.runs, [&] { TypeAt(*window.InMemo, middle); });
                // How long until the preview shows a keystroke's output, and
                // the longest the window stands still meanwhile and while Qt
                // lays the new document out (a timer's ticks).
                std::vector<double> late, stall;
                for (int i = 0; i < 5; ++i) {
                    QSignalSpy ready(window.PreviewPane, &zorvane::app::Preview::upToDate);
                    while (window.PreviewPane->pending()) ready.wait(5000);
                    ready.clear();
                    QElapsedTimer clock, tick;
                    double longest = 0;
                    QTimer ticker;
                    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
                        longest = std::max(longest, static_cast<double>(tick.nsecsElapsed()) / 1e6);
                        tick.restart();
                    });
                    ticker.start(1);
                    clock.start();
                    TypeAt(*window.InMemo, middle);
                    tick.start();
                    ready.wait(30000);
                    late.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
                    // Qt goes on laying the document out in steps once it is shown.
                    QTest::qWait(1500);
                    stall.push_back(longest);
                }
                window.MPPreview->setChecked(false);
                const Figures opened = turnPreviewOn(3);
                // An ordered list is read whole, each item in time that grows
                // with the list: once is enough to see it.
                std::optional<Figures> ordered;
                if (list) {
                    window.LTypeBox->selectIndex(1);
                    window.LTypeBoxClick();
                    ordered = turnPreviewOn(1);
                    window.LTypeBox->selectIndex(0);
                    window.LTypeBoxClick();
                }
                window.ListBox->setChecked(false);
                const std::string shape = size + (list ? ", list" : ", plain");
                Row("keystroke, preview shown", shape, shown, &hidden);
                Row("  keystroke, preview hidden", shape, hidden);
                std::printf("  the preview adds %.2f ms to a keystroke\n",
                            shown.median - hidden.median);
                Row("  until the preview shows it", shape, Summary(late, 0));
                Row("  longest stand-still meanwhile", shape, Summary(stall, 0));
                Row("preview turned on, until shown", shape, opened);
                if (ordered) Row("  the same, ordered list", shape, *ordered);
            }
        }
    }
    std::printf("\nresident now %.1f MiB, peak %.1f MiB\n", StatusKiB("VmRSS:") / 1024.0,
                StatusKiB("VmHWM:") / 1024.0);
    return 0;
}
