// The real main window under the offscreen platform: how long one typed
// character, one option change and one file open take from the event until
// the output pane holds the new output, for inputs of growing size, and the
// program's peak memory.  Prints a table: median, min and max per operation.
// Arguments, when given, pick the inputs by name ("1 MB", "10 KB", ...), so a
// profiler can watch one size alone.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "app/file_dialogs.h"
#include "app/fonts.h"
#include "engine/encoding.h"
#include "engine/prose.h"
#include "platform/core/codec.h"
#include "platform/widgets/memo.h"
#include "platform/widgets/option_boxes.h"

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

struct Figures {
    double median, min, max;
};

Figures Summary(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms.back()};
}

double Time(const std::function<void()>& operation) {
    QElapsedTimer clock;
    clock.start();
    operation();
    const double ms = clock.nsecsElapsed() / 1e6;
    QCoreApplication::processEvents();  // let paints happen between runs, as for a user
    return ms;
}

Figures Measure(int runs, const std::function<void()>& operation) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) ms.push_back(Time(operation));
    return Summary(std::move(ms));
}

// Ours and Qt's alone, taking turns, so that the machine's ups and downs fall
// on both alike.
std::pair<Figures, Figures> MeasureSideBySide(int runs, const std::function<void()>& ours,
                                              const std::function<void()>& bare) {
    std::vector<double> a, b;
    for (int i = 0; i < runs; ++i) {
        a.push_back(Time(ours));
        b.push_back(Time(bare));
    }
    return {Summary(std::move(a)), Summary(std::move(b))};
}

void Row(const char* operation, const std::string& size, const Figures& f, long peakKiB = -1) {
    std::printf("%-34s %-22s %9.2f %9.2f %9.2f", operation, size.c_str(), f.median, f.min, f.max);
    if (peakKiB >= 0) std::printf(" %10.1f", peakKiB / 1024.0);
    std::printf("\n");
}

// A typed Cyrillic character in the middle of the text of edit.
void TypeInTheMiddle(QPlainTextEdit& edit, int position) {
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(position);
    edit.setTextCursor(cursor);
    QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, QString(QChar(0x0416)),
                        Qt::NoModifier);
}

// How far one keystroke's run lifts the resident memory above what the
// program held before it, next to the size of the output it makes.  Writing 5
// to clear_refs restarts the high-water mark.
void ReportRunMemory(TForm1& window, int position) {
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKiB("VmRSS:");
    TypeInTheMiddle(*window.InMemo, position);
    const long peak = StatusKiB("VmHWM:");
    std::printf("  one run's working memory: %.1f MiB above %.1f MiB resident, output %.2f MiB\n",
                (peak - before) / 1024.0, before / 1024.0,
                static_cast<double>(window.OutMemo->document()->characterCount()) / 1048576.0);
}

std::string SizeName(std::size_t bytes) {
    if (bytes >= 1'000'000) return std::to_string(bytes / 1'000'000) + " MB";
    return std::to_string(bytes / 1000) + " KB";
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    zorvane::app::InstallFontSubstitutes();
    QTemporaryDir dir;
    // A portable copy in an empty folder: no stored defaults, whatever the user saved.
    QFile(dir.filePath(QStringLiteral("Zorvane.ini"))).open(QIODevice::WriteOnly);

    TForm1 window;
    window.setProgramDirectory(dir.path());
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) std::fprintf(stderr, "window not active\n");

    std::printf("%-34s %-22s %9s %9s %9s %10s\n", "operation", "input", "median ms", "min ms",
                "max ms", "peak MiB");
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
    const QStringList picked = application.arguments().mid(1);
    for (const Input& input : inputs) {
        const std::string size = SizeName(input.bytes) + input.shape;
        if (!picked.isEmpty() && !picked.contains(QString::fromStdString(size))) continue;
        const std::string text = Prose(input.bytes, input.separator);
        window.ClrBtnClick();
        window.InMemo->setText(text);
        window.InMemo->lineCount();
        const int middle = static_cast<int>(window.InMemo->document()->characterCount() / 2);

        const auto ourKey = [&] { TypeInTheMiddle(*window.InMemo, middle); };
        if (input.separator[0] == ' ') {
            // What Qt alone takes for the same keystroke in a pane of the same size and font.
            QPlainTextEdit bare;
            bare.setFont(window.InMemo->font());
            bare.resize(window.InMemo->size());
            bare.show();
            bare.setPlainText(QString::fromStdString(text));
            QCoreApplication::processEvents();
            const auto [key, bareKey] =
                MeasureSideBySide(input.runs, ourKey, [&] { TypeInTheMiddle(bare, middle); });
            Row("keystroke (InMemo to OutMemo)", size, key, StatusKiB("VmHWM:"));
            Row("  bare QPlainTextEdit, same key", size, bareKey);
            ReportRunMemory(window, middle);
            continue;
        }
        Row("keystroke (InMemo to OutMemo)", size, Measure(input.runs, ourKey),
            StatusKiB("VmHWM:"));
        ReportRunMemory(window, middle);

        {
            // What Qt alone takes to put the other output into a pane of the
            // same size and font, in one edit as the output pane does.
            window.SemiBox->setChecked(true);
            const QString semiOn = zorvane::platform::DecodeUtf8Breaks(window.OutMemo->text());
            window.SemiBox->setChecked(false);
            const QString semiOff = zorvane::platform::DecodeUtf8Breaks(window.OutMemo->text());
            QPlainTextEdit bare;
            bare.setFont(window.OutMemo->font());
            bare.resize(window.OutMemo->size());
            bare.show();
            bare.setPlainText(semiOff);
            QCoreApplication::processEvents();
            bool on = false;
            bool bareOn = false;
            const auto [option, bareOption] = MeasureSideBySide(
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
                });
            Row("option change, every line (SemiBox)", size, option);
            Row("  bare QPlainTextEdit, same change", size, bareOption);
        }
        window.SemiBox->setChecked(false);
        bool par = false;
        const Figures frame = Measure(input.runs, [&] {
            par = !par;
            window.ParBox->setChecked(par);
        });
        Row("option change, frame only (ParBox)", size, frame);
        window.ParBox->setChecked(false);

        if (input.bytes == 1'000'000) {
            const QString path = dir.filePath(QStringLiteral("input.txt"));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            // A Windows-1251 file, as most Russian text files are.
            const std::string bytes = zorvane::platform::EncodeCp1251(QString::fromStdString(text));
            file.write(bytes.data(), static_cast<qint64>(bytes.size()));
            file.close();
            window.OFDialog->setChooser([&](QFileDialog&) { return FileChoice{path, 1}; });
            const Figures open = Measure(9, [&] {
                window.ClrMemoBtnClick();
                window.FileOpenD();
            });
            Row("open a file (FileOpenD)", size, open);
        }
    }
    std::printf("\nresident now %.1f MiB, peak %.1f MiB\n", StatusKiB("VmRSS:") / 1024.0,
                StatusKiB("VmHWM:") / 1024.0);
    return 0;
}
