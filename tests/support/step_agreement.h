// SPDX-License-Identifier: MIT
#pragma once

// Whether a UTF-8 step (engine/cp1251_runs.h) does what the one-character
// model allows, for the step tests and the fuzz target: the bytes it wrote
// are the model's for the text it read, it stops only at a character it does
// not take or where the room runs out, and it writes nothing past the room.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cp1251_runs.h"

namespace zorvane::test {

// Whether the step for simd takes the character that text starts with: the
// model's two-byte characters, and for the SSSE3 and AVX2 steps only ASCII,
// those after C2 and the Russian letters.
inline bool StepTakes(Simd simd, std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size() < 2 ? text.size() : 2;
    unsigned char out[64 + 2];
    const Cp1251Prefix model = Utf8ToCp1251PrefixBy(Simd::None, s, n, out, sizeof(out));
    if (model.read == 0) return false;
    if (model.read == 1 || simd == Simd::None || simd == Simd::Avx512) return true;
    const char32_t cp = (s[0] & 0x1Fu) << 6 | (s[1] & 0x3Fu);
    return s[0] == 0xC2 || (cp >= 0x410 && cp <= 0x44F) || cp == 0x401 || cp == 0x451;
}

// Empty when the step for simd agrees with the model on text with room
// bytes of room; else what went wrong.
inline std::string StepDisagreement(Simd simd, std::string_view text, std::size_t room) {
    // The text alone in its allocation, so that a sanitizer sees a read past it.
    const std::size_t n = text.size();
    const auto in = std::make_unique<unsigned char[]>(n);
    for (std::size_t i = 0; i < n; ++i) in[i] = static_cast<unsigned char>(text[i]);
    constexpr std::size_t kGuard = 64;
    constexpr unsigned char kUntouched = 0xEE;
    std::vector<unsigned char> out(room + kGuard, kUntouched);
    const Cp1251Prefix r = Utf8ToCp1251PrefixBy(simd, in.get(), n, out.data(), room);
    const std::string what = std::string(SimdName(simd)) + " read " + std::to_string(r.read) +
                             " of " + std::to_string(n) + " bytes, wrote " +
                             std::to_string(r.written) + " of " + std::to_string(room) +
                             (r.stopped ? ", stopped" : "") + ": ";
    if (r.read > n || r.written > room) return what + "beyond the text or the room";
    for (std::size_t k = room; k < out.size(); ++k) {
        if (out[k] != kUntouched) return what + "wrote past the room";
    }
    std::vector<unsigned char> expected(n + 64);
    const Cp1251Prefix model =
        Utf8ToCp1251PrefixBy(Simd::None, in.get(), r.read, expected.data(), expected.size());
    if (model.stopped || model.read != r.read)
        return what + "the model stops at " + std::to_string(model.read) + " of what it read";
    if (model.written != r.written ||
        !std::equal(expected.begin(), expected.begin() + static_cast<long>(model.written),
                    out.begin()))
        return what + "its bytes differ from the model's";
    if (r.stopped) {
        if (r.read == n) return what + "stopped at the end";
        if (StepTakes(simd, text.substr(r.read))) return what + "stopped at a character it takes";
    } else if (r.read < n && room - r.written >= 64) {
        return what + "ended early with room left";
    }
    return {};
}

}  // namespace zorvane::test
