// SPDX-License-Identifier: MIT
// The engine over 1 MB of Russian prose, in Windows-1251 and the same text as
// UTF-8: one line at a time, the whole run, and the text as one line, in each
// reference form.  Bytes per second count the input in its own encoding;
// items per second count its characters, the same for both encodings, so the
// two are comparable.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/utf8.h"
#include "engine/convert_line.h"
#include "engine/encoding.h"
#include "engine/run.h"
#include "support/prose.h"

namespace {

using zorvane::ConversionOptions;
using zorvane::Encoding;

struct Text {
    std::vector<std::string> lines;
    std::size_t bytes = 0;
};

Text MakeText(Encoding encoding) {
    Text text;
    for (auto& line : zorvane::bench::ProseLines(1 << 20)) {
        if (encoding == Encoding::Utf8) line = zorvane::Cp1251ToUtf8(line);
        text.bytes += line.size();
        text.lines.push_back(std::move(line));
    }
    return text;
}

const Text& TextIn(Encoding encoding) {
    static const Text cp1251 = MakeText(Encoding::Windows1251);
    static const Text utf8 = MakeText(Encoding::Utf8);
    return encoding == Encoding::Utf8 ? utf8 : cp1251;
}

// Arg 0: 0 decimal, 1 decimal with ;, 2 hexadecimal, 3 hexadecimal with ;.
ConversionOptions Form(const benchmark::State& state) {
    ConversionOptions o;
    o.HexBox = state.range(0) >= 2;
    o.SemiBox = state.range(0) % 2 == 1;
    return o;
}

// Arg 1: 0 Windows-1251, 1 UTF-8.
Encoding EncodingOf(const benchmark::State& state) {
    return state.range(1) == 1 ? Encoding::Utf8 : Encoding::Windows1251;
}

void SetCounts(benchmark::State& state) {
    static const char* const forms[] = {"decimal", "decimal;", "hex", "hex;"};
    const Encoding e = EncodingOf(state);
    state.SetLabel(std::string(e == Encoding::Utf8 ? "utf-8 " : "windows-1251 ") +
                   forms[state.range(0)]);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TextIn(e).bytes));
    // Every character is one byte of the Windows-1251 text.
    state.SetItemsProcessed(
        static_cast<std::int64_t>(state.iterations() * TextIn(Encoding::Windows1251).bytes));
}

void FormsAndEncodings(benchmark::internal::Benchmark* b) {
    for (int e = 0; e < 2; ++e) {
        for (int form = 0; form < 4; ++form) b->Args({form, e});
    }
}

void BM_ConvertLine(benchmark::State& state) {
    const ConversionOptions o = Form(state);
    const Encoding e = EncodingOf(state);
    for (auto _ : state) {
        for (const auto& line : TextIn(e).lines) {
            benchmark::DoNotOptimize(zorvane::ConvertLine(line, o, e));
        }
    }
    SetCounts(state);
}
BENCHMARK(BM_ConvertLine)->Apply(FormsAndEncodings);

// The batch converter's way: one converter for every line, each line and its
// break written into storage allocated once and never cleared.
void BM_WriteLines(benchmark::State& state) {
    const zorvane::LineConverter converter(Form(state), EncodingOf(state));
    const auto& lines = TextIn(EncodingOf(state)).lines;
    std::size_t room = 0;
    for (const auto& line : lines) room += zorvane::ConvertedRoom(line.size()) + 2;
    const auto out = std::make_unique_for_overwrite<char[]>(room);
    for (auto _ : state) {
        char* p = out.get();
        for (const auto& line : lines) {
            p = converter.Write(p, line);
            std::memcpy(p, "\r\n", 2);
            p += 2;
        }
        benchmark::DoNotOptimize(p);
    }
    SetCounts(state);
}
BENCHMARK(BM_WriteLines)->Apply(FormsAndEncodings);

class NoTemplates final : public zorvane::TemplateSource {
public:
    std::optional<std::vector<std::string>> ReadLines(std::string_view) const override {
        return std::nullopt;
    }
};

// Keeps the text shown and gives back the one before it, as the output pane
// does: runs after the first build their text in storage they already have.
class PaneView final : public zorvane::RunView {
public:
    void ClearOutput() override {}
    std::string SetOutput(std::string text) override {
        std::swap(shown_, text);
        return text;
    }
    void SetProgressMin(int) override {}
    void SetProgressMax(int) override {}
    void StepProgress(int) override {}
    void SetProgressPosition(int) override {}
    const std::string& shown() const { return shown_; }

private:
    std::string shown_;
};

// The whole run, as the window makes it: every line converted, the frame
// added, the text handed to the view.
void BM_RunConversion(benchmark::State& state) {
    const Encoding e = EncodingOf(state);
    const auto views = zorvane::ViewsOf(TextIn(e).lines);
    const zorvane::RunInput input{views, true, Form(state), e};
    const NoTemplates templates;
    zorvane::LineBuffer outLines;
    PaneView view;
    for (auto _ : state) {
        zorvane::RunConversion(
            input, templates, [](const std::string&) {}, outLines, view);
        benchmark::DoNotOptimize(view.shown().data());
    }
    SetCounts(state);
}
BENCHMARK(BM_RunConversion)->Apply(FormsAndEncodings);

// The check that zorvane-convert --utf8 puts before the conversion, over the
// same text in 64 KiB blocks.  Arg 0: 0 the Russian prose, 1 the prose with
// every letter outside ASCII made an x, for English and program text.
void BM_Utf8Validator(benchmark::State& state) {
    std::string text;
    for (const auto& line : TextIn(Encoding::Utf8).lines) text += line + "\r\n";
    if (state.range(0) == 1) {
        std::string ascii;
        for (const char c : text) {
            if ((static_cast<unsigned char>(c) & 0xC0) == 0xC0)
                ascii += 'x';
            else if ((static_cast<unsigned char>(c) & 0x80) == 0)
                ascii += c;
        }
        text = std::move(ascii);
    }
    state.SetLabel(state.range(0) == 1 ? "ASCII" : "Russian");
    constexpr std::size_t kBlock = std::size_t{64} << 10;
    std::string out;
    for (auto _ : state) {
        zorvane::cli::Utf8Validator validator;
        for (std::size_t i = 0; i < text.size(); i += kBlock) {
            out.clear();
            validator.Check(std::string_view(text).substr(i, kBlock), out);
            benchmark::DoNotOptimize(out.data());
        }
        validator.Finish();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Utf8Validator)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();

// The same prose as one line into storage of its own: the walk over the
// text without the work that each line costs, to tell the two apart.
void BM_OneLine(benchmark::State& state) {
    const ConversionOptions o = Form(state);
    const Encoding e = EncodingOf(state);
    std::string all;
    for (const auto& line : TextIn(e).lines) {
        all += line;
        all += ' ';
    }
    std::string out(zorvane::ConvertedRoom(all.size()), '\0');
    for (auto _ : state) {
        benchmark::DoNotOptimize(zorvane::WriteConvertedLine(out.data(), all, o, e));
    }
    SetCounts(state);
}
BENCHMARK(BM_OneLine)->Apply(FormsAndEncodings);
