// SPDX-License-Identifier: MIT
// The batch converter's UTF-8 check (Utf8Validator, both of its paths) beside
// simdjson's validate_utf8 (each implementation this processor runs) on the
// same blocks: Russian prose, pure ASCII and lines of one word, in blocks of
// the converter's chunk and of 1 MB.  Ours also counts lines and columns for
// its messages; simdjson's only says yes or no.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/utf8.h"
#include "engine/encoding.h"
#include "support/prose.h"

namespace {

using namespace zorvane;

enum Kind { kProse, kAscii, kShortLines };
constexpr const char* kKindNames[] = {"prose", "ascii", "short_lines"};

// At most size bytes of UTF-8 text of kind, cut after a line's CR LF so that
// no character straddles two blocks.
std::string Block(Kind kind, std::size_t size) {
    std::string text;
    bench::Prose prose;
    while (text.size() < size) {
        const std::string line = prose.Line();
        if (kind == kAscii) {
            // The same words and lines, the letters Latin.
            for (const char c : line) {
                const auto b = static_cast<unsigned char>(c);
                text += b < 0x80 ? c : static_cast<char>('a' + b % 26);
            }
            text += "\r\n";
        } else if (kind == kShortLines) {
            const std::string utf8 = Cp1251ToUtf8(line);
            for (std::size_t start = 0; start < utf8.size();) {
                const std::size_t space = std::min(utf8.find(' ', start), utf8.size());
                text.append(utf8, start, space - start);
                text += "\r\n";
                start = space + 1;
            }
        } else {
            text += Cp1251ToUtf8(line);
            text += "\r\n";
        }
    }
    text.resize(text.rfind("\r\n", size - 2) + 2);
    return text;
}

void Label(benchmark::State& state, std::string_view path) {
    state.SetLabel(std::string(kKindNames[state.range(0)]) + "/" + std::string(path));
}

void SetBytes(benchmark::State& state, std::size_t size) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// range(0): the kind of text; range(1): the block's size; range(2): 1 for
// the AVX2 path, 0 for the character-at-a-time one.
void BM_Utf8Validator(benchmark::State& state) {
    std::string block =
        Block(static_cast<Kind>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    const Simd simd = state.range(2) == 1 ? Simd::Avx2 : Simd::None;
    if (!ProcessorHas(simd)) {
        state.SkipWithError("this processor lacks the path");
        return;
    }
    cli::Utf8Validator validator(simd);
    // The first block may drop a byte-order mark; prose has none.
    for (auto _ : state) {
        const std::size_t whole = validator.CheckInPlace(block.data(), block.size());
        benchmark::DoNotOptimize(whole);
    }
    Label(state, SimdName(validator.Path()));
    SetBytes(state, block.size());
}

// range(0), range(1) as above; range(2): which of simdjson's implementations.
constexpr const char* kImplementations[] = {"fallback", "westmere", "haswell", "icelake"};

void BM_SimdjsonValidateUtf8(benchmark::State& state) {
    const std::string block =
        Block(static_cast<Kind>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    const char* const name = kImplementations[state.range(2)];
    const simdjson::implementation* const implementation =
        simdjson::get_available_implementations()[name];
    if (implementation == nullptr || !implementation->supported_by_runtime_system()) {
        state.SkipWithError("this processor or build lacks the implementation");
        return;
    }
    for (auto _ : state) {
        const bool valid = implementation->validate_utf8(block.data(), block.size());
        benchmark::DoNotOptimize(valid);
    }
    Label(state, name);
    SetBytes(state, block.size());
}

// The converter's chunk (kChunkOutput / kMostPerByte) and 1 MB.
constexpr std::int64_t kChunk = std::int64_t{1} << 17;
constexpr std::int64_t kMegabyte = std::int64_t{1} << 20;

BENCHMARK(BM_Utf8Validator)
    ->ArgsProduct({{kProse, kAscii, kShortLines}, {kChunk, kMegabyte}, {0, 1}});
BENCHMARK(BM_SimdjsonValidateUtf8)
    ->ArgsProduct({{kProse, kAscii, kShortLines}, {kChunk, kMegabyte}, {0, 1, 2, 3}});

}  // namespace

BENCHMARK_MAIN();
