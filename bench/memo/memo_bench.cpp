// SPDX-License-Identifier: MIT
// The memo's display lines over 1 MB of Russian prose in a shown input pane
// (offscreen): the first lines() after the text is set beside Qt's own layout
// of the text, lines() after one keystroke in the middle, and the keystroke
// itself beside a bare QPlainTextEdit's, for ~80-character paragraphs and for
// one 1 MB paragraph.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/encoding.h"
#include "platform/core/codec.h"
#include "platform/widgets/memo.h"
#include "support/prose.h"

namespace {

using zorvane::platform::Memo;

constexpr std::size_t kBytes = 1'000'000;

std::string Joined(const char* separator) {
    std::string text;
    for (const auto& line : zorvane::bench::ProseLines(kBytes)) {
        if (!text.empty()) text += separator;
        text += line;
    }
    return zorvane::Cp1251ToUtf8(text);  // the panes hold Unicode
}

// Arg 0: paragraphs of about 80 characters; arg 1: one paragraph of 1 MB.
const std::string& Text(const benchmark::State& state) {
    static const std::string paragraphs = Joined("\r\n");
    static const std::string single = Joined(" ");
    return state.range(0) == 0 ? paragraphs : single;
}

void Label(benchmark::State& state) {
    state.SetLabel(state.range(0) == 0 ? "80-char paragraphs" : "one 1 MB paragraph");
}

// The input pane at its designed size, shown.
template <class Edit>
std::unique_ptr<Edit> ShownPane() {
    auto edit = std::make_unique<Edit>();
    edit->resize(393, 400);
    edit->show();
    if (!QTest::qWaitForWindowExposed(edit.get())) std::abort();
    return edit;
}

void SetText(Memo& memo, const std::string& text) { memo.setText(text); }
void SetText(QPlainTextEdit& edit, const std::string& text) {
    edit.setPlainText(QString::fromStdString(text));
}

void CaretToMiddle(QPlainTextEdit& edit) {
    QTextCursor cursor(edit.document());
    cursor.setPosition(edit.document()->characterCount() / 2);
    edit.setTextCursor(cursor);
}

// A key as the window system delivers it, then the repaint it causes.
void Key(QWidget& widget, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&widget, &release);
    QCoreApplication::processEvents();
}
void TypeLetter(QWidget& widget) { Key(widget, Qt::Key_unknown, QStringLiteral("ж")); }
void Backspace(QWidget& widget) { Key(widget, Qt::Key_Backspace, QString()); }

// Untimed: the pane emptied and painted, then the text set.  The run that
// follows a file load asks for the lines at once, before the pane has painted.
void LoadAnew(benchmark::State& state, QPlainTextEdit& edit) {
    state.PauseTiming();
    edit.clear();
    QCoreApplication::processEvents();
    if (auto* memo = qobject_cast<Memo*>(&edit)) {
        SetText(*memo, Text(state));
    } else {
        SetText(edit, Text(state));
    }
    state.ResumeTiming();
}

void BM_FirstLines(benchmark::State& state) {
    const auto memo = ShownPane<Memo>();
    for (auto _ : state) {
        LoadAnew(state, *memo);
        benchmark::DoNotOptimize(memo->lines());
    }
    Label(state);
}

// Beside it: Qt's own layout of every block of a bare QPlainTextEdit, which
// is most of the first lines().
void BM_FirstLayoutBare(benchmark::State& state) {
    const auto edit = ShownPane<QPlainTextEdit>();
    for (auto _ : state) {
        LoadAnew(state, *edit);
        auto* layout = qobject_cast<QPlainTextDocumentLayout*>(edit->document()->documentLayout());
        for (QTextBlock block = edit->document()->firstBlock(); block.isValid();
             block = block.next()) {
            layout->ensureBlockLayout(block);
        }
    }
    Label(state);
}

// A shown pane holding the text, caret in the middle, lines cached.
template <class Edit>
std::unique_ptr<Edit> PaneReadyToType(const benchmark::State& state) {
    auto edit = ShownPane<Edit>();
    SetText(*edit, Text(state));
    CaretToMiddle(*edit);
    if constexpr (std::is_same_v<Edit, Memo>) edit->lines();
    return edit;
}

// lines() after one letter typed in the middle; with timeKey, the keystroke
// too, which is what the user waits for when the input changes.
template <bool timeKey>
void BM_LinesAfterKeystroke(benchmark::State& state) {
    const auto memo = PaneReadyToType<Memo>(state);
    for (auto _ : state) {
        state.PauseTiming();
        Backspace(*memo);
        memo->lines();
        if (!timeKey) TypeLetter(*memo);
        state.ResumeTiming();
        if (timeKey) TypeLetter(*memo);
        benchmark::DoNotOptimize(memo->lines());
    }
    Label(state);
}

// The same as BM_LinesAfterKeystroke<false> through lineSpan(), which a run
// uses: the lines of unchanged blocks are neither encoded nor copied again.
void BM_LineSpanAfterKeystroke(benchmark::State& state) {
    const auto memo = PaneReadyToType<Memo>(state);
    for (auto _ : state) {
        state.PauseTiming();
        Backspace(*memo);
        memo->lineSpan();
        TypeLetter(*memo);
        state.ResumeTiming();
        benchmark::DoNotOptimize(memo->lineSpan().size());
    }
    Label(state);
}

// The keystroke alone (key event, the widget's own relayout of the block,
// repaint), without lines(): what the memo adds to QPlainTextEdit.
template <class Edit>
void BM_Keystroke(benchmark::State& state) {
    const auto edit = PaneReadyToType<Edit>(state);
    for (auto _ : state) {
        state.PauseTiming();
        Backspace(*edit);
        state.ResumeTiming();
        TypeLetter(*edit);
    }
    Label(state);
}

// The floor: lines() and lineCount() when nothing changed since the last call.
void BM_LinesUnchanged(benchmark::State& state) {
    const auto memo = ShownPane<Memo>();
    SetText(*memo, Text(state));
    memo->lines();
    for (auto _ : state) benchmark::DoNotOptimize(memo->lines());
    state.counters["lines"] = memo->lineCount();
    Label(state);
}

void BM_LineCount(benchmark::State& state) {
    const auto memo = ShownPane<Memo>();
    SetText(*memo, Text(state));
    memo->lines();
    for (auto _ : state) benchmark::DoNotOptimize(memo->lineCount());
    Label(state);
}

BENCHMARK(BM_FirstLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FirstLayoutBare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LinesAfterKeystroke<false>)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineSpanAfterKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke<Memo>)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke<QPlainTextEdit>)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesAfterKeystroke<true>)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesUnchanged)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineCount)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
