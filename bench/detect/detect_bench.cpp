// SPDX-License-Identifier: MIT
// How long Detect takes over a 64 KB sample, the most the window and the
// batch converter hand it: Russian prose in each code page (the letter
// model's work), and in UTF-8 (the validation only).
#include <benchmark/benchmark.h>

#include <string>

#include "detect/detect.h"
#include "support/prose.h"

namespace {

using zorvane::detect::Charset;

constexpr std::size_t kSample = std::size_t{64} << 10;

// 64 KB of prose, moved from Windows-1251 into charset.
std::string Sample(Charset charset) {
    const auto& from = zorvane::detect::CodePage(Charset::Windows1251);
    std::string text;
    for (const std::string& line : zorvane::bench::ProseLines(kSample)) text += line + "\r\n";
    std::string out;
    for (const char c : text) {
        const char16_t u = from[static_cast<unsigned char>(c)];
        if (charset == Charset::Utf8) {
            if (u < 0x80) {
                out += static_cast<char>(u);
            } else if (u < 0x800) {
                out += static_cast<char>(0xC0 | (u >> 6));
                out += static_cast<char>(0x80 | (u & 0x3F));
            } else {
                out += static_cast<char>(0xE0 | (u >> 12));
                out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (u & 0x3F));
            }
            continue;
        }
        const auto& to = zorvane::detect::CodePage(charset);
        const auto* at = std::find(to.begin(), to.end(), u);
        out += at == to.end() ? '?' : static_cast<char>(at - to.begin());
    }
    out.resize(kSample);
    return out;
}

void BM_Detect64K(benchmark::State& state) {
    const auto charset = static_cast<Charset>(state.range(0));
    const std::string sample = Sample(charset);
    for (auto _ : state) {
        benchmark::DoNotOptimize(zorvane::detect::Detect(sample, false));
    }
    state.SetLabel(std::string(zorvane::detect::DisplayName(charset)));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sample.size()));
}
// The slowest case: small letters without я, which x-mac-cyrillic reads as
// Windows-1251 does, so that two readings go on to the sample's end.
void BM_Detect64KTwoReadings(benchmark::State& state) {
    std::string sample = Sample(Charset::Windows1251);
    for (char& c : sample) {
        auto b = static_cast<unsigned char>(c);
        if (b >= 0xC0 && b < 0xE0) b = static_cast<unsigned char>(b + 0x20);
        if (b == 0xFF) b = 0xE0;
        c = static_cast<char>(b);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(zorvane::detect::Detect(sample, false));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sample.size()));
}
BENCHMARK(BM_Detect64KTwoReadings)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_Detect64K)
    ->Arg(static_cast<int>(Charset::Windows1251))
    ->Arg(static_cast<int>(Charset::Koi8R))
    ->Arg(static_cast<int>(Charset::Ibm866))
    ->Arg(static_cast<int>(Charset::Utf8))
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
