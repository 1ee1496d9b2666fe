// SPDX-License-Identifier: MIT
#include "cli/line_splitter.h"

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zorvane::cli {

namespace {

constexpr std::size_t kStep = 64;

// The line breaks among the n bytes at p, n at most kStep: bit i for p[i].
std::uint64_t BreaksIn(const char* p, std::size_t n) {
    std::uint64_t breaks = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i] == '\n' || p[i] == '\r') breaks |= std::uint64_t{1} << i;
    }
    return breaks;
}

// The same for kStep bytes, sixteen at a time where the processor allows:
// one pass over the block whatever its lines, where a search for each break
// would pay a call per line.
std::uint64_t BreaksInStep(const char* p) {
#if defined(__SSE2__)
    const auto sixteen = [p](int at) -> std::uint64_t {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')),
                                         _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
        return static_cast<std::uint16_t>(_mm_movemask_epi8(hit));
    };
    static_assert(kStep == 64);
    return sixteen(0) | sixteen(16) << 16 | sixteen(32) << 32 | sixteen(48) << 48;
#else
    return BreaksIn(p, kStep);
#endif
}

}  // namespace

void LineSplitter::Feed(std::string_view block, LineSink& sink) {
    const char* p = block.data();
    const char* const end = p + block.size();
    if (p == end) return;
    if (skipLf_) {
        skipLf_ = false;
        if (*p == '\n') ++p;
    }
    const char* line = p;  // where the line now open begins
    for (const char* step = p; step < end; step += kStep) {
        const auto left = static_cast<std::size_t>(end - step);
        std::uint64_t breaks = left >= kStep ? BreaksInStep(step) : BreaksIn(step, left);
        for (; breaks != 0; breaks &= breaks - 1) {
            const char* const brk = step + std::countr_zero(breaks);
            if (brk < line) continue;  // the LF of a CR LF
            sink.Piece({line, static_cast<std::size_t>(brk - line)}, true);
            lineOpen_ = false;
            line = brk + 1;
            if (*brk == '\r') {
                if (line == end) {
                    skipLf_ = true;
                } else if (*line == '\n') {
                    ++line;
                }
            }
        }
    }
    if (line != end) {
        sink.Piece({line, static_cast<std::size_t>(end - line)}, false);
        lineOpen_ = true;
    }
}

void LineSplitter::Finish(LineSink& sink) {
    if (lineOpen_) sink.Piece({}, true);
    lineOpen_ = false;
    skipLf_ = false;
}

}  // namespace zorvane::cli
