// The engine over 1 MB of Russian prose: one line at a time and the whole
// run, in each reference form.  Bytes per second count the input.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/convert_line.h"
#include "engine/prose.h"
#include "engine/run.h"

namespace {

using zorvane::ConversionOptions;

const std::vector<std::string>& Lines() {
    static const auto lines = zorvane::bench::ProseLines(1 << 20);
    return lines;
}

std::size_t InputBytes() {
    std::size_t n = 0;
    for (const auto& line : Lines()) n += line.size();
    return n;
}

// Arg: 0 decimal, 1 decimal with ;, 2 hexadecimal, 3 hexadecimal with ;.
ConversionOptions Form(const benchmark::State& state) {
    ConversionOptions o;
    o.HexBox = state.range(0) >= 2;
    o.SemiBox = state.range(0) % 2 == 1;
    return o;
}

void SetLabel(benchmark::State& state) {
    static const char* const names[] = {"decimal", "decimal;", "hex", "hex;"};
    state.SetLabel(names[state.range(0)]);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * InputBytes()));
}

void BM_ConvertLine(benchmark::State& state) {
    const ConversionOptions o = Form(state);
    for (auto _ : state) {
        for (const auto& line : Lines()) benchmark::DoNotOptimize(zorvane::ConvertLine(line, o));
    }
    SetLabel(state);
}
BENCHMARK(BM_ConvertLine)->DenseRange(0, 3);

// The batch converter's way: every line appended to one reused buffer.
void BM_AppendConvertedLine(benchmark::State& state) {
    const ConversionOptions o = Form(state);
    std::string out;
    for (auto _ : state) {
        out.clear();
        for (const auto& line : Lines()) {
            zorvane::AppendConvertedLine(out, line, o);
            out += "\r\n";
        }
        benchmark::DoNotOptimize(out.data());
    }
    SetLabel(state);
}
BENCHMARK(BM_AppendConvertedLine)->DenseRange(0, 3);

class NoTemplates final : public zorvane::TemplateSource {
public:
    std::optional<std::vector<std::string>> ReadLines(std::string_view) const override {
        return std::nullopt;
    }
};

void BM_ConvertText(benchmark::State& state) {
    const ConversionOptions o = Form(state);
    const auto views = zorvane::ViewsOf(Lines());
    const NoTemplates templates;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            zorvane::ConvertText(views, o, templates, [](const std::string&) {}));
    }
    SetLabel(state);
}
BENCHMARK(BM_ConvertText)->DenseRange(0, 3);

}  // namespace

BENCHMARK_MAIN();
