// SPDX-License-Identifier: MIT
// DecodeText on what the converter writes for Russian prose, in each
// reference form and both encodings, and on text with few references: the
// engine's MB/s of input.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/convert_line.h"
#include "engine/decode.h"
#include "support/prose.h"

namespace {

using namespace zorvane;

// About 4 MB of the converter's output: lines joined with CR LF.
std::string Converted(const ConversionOptions& options, Encoding encoding) {
    std::string text;
    for (const std::string& line : bench::ProseLines(std::size_t{1} << 20)) {
        text +=
            ConvertLine(encoding == Encoding::Utf8 ? Cp1251ToUtf8(line) : line, options, encoding);
        text += "\r\n";
    }
    return text;
}

// range(0): 0 decimal, 1 decimal with ';', 2 hexadecimal, 3 the prose itself
// (no references); range(1): 0 Windows-1251, 1 UTF-8.
void BM_DecodeText(benchmark::State& state) {
    ConversionOptions o;
    o.SemiBox = state.range(0) == 1;
    o.HexBox = state.range(0) == 2;
    const bool utf8 = state.range(1) == 1;
    const Encoding encoding = utf8 ? Encoding::Utf8 : Encoding::Windows1251;
    std::string text;
    if (state.range(0) == 3) {
        for (const std::string& line : bench::ProseLines(std::size_t{4} << 20))
            text += (utf8 ? Cp1251ToUtf8(line) : line) + "\r\n";
    } else {
        text = Converted(o, encoding);
    }
    const DecodeCharset charset = utf8 ? DecodeCharset::Utf8() : DecodeCharset::Windows1251();
    std::string out(DecodedRoom(text.size()), '\0');
    for (auto _ : state) {
        char* end = DecodeText(text, charset, LineEnds::CrLf, out.data());
        benchmark::DoNotOptimize(end);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeText)->ArgsProduct({{0, 1, 2, 3}, {0, 1}});

}  // namespace

BENCHMARK_MAIN();
