// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace zorvane {

// Lengths of the common start and end of two texts, compared a block at a
// time: the window and the page compare megabytes on every keystroke.
inline std::size_t CommonPrefix(std::string_view a, std::string_view b) {
    constexpr std::size_t kBlock = 256;
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i + kBlock <= n && std::memcmp(a.data() + i, b.data() + i, kBlock) == 0) i += kBlock;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// At most limit bytes: pass what is left after the common start, so the two
// never overlap.
inline std::size_t CommonSuffix(std::string_view a, std::string_view b, std::size_t limit) {
    constexpr std::size_t kBlock = 256;
    const char* ea = a.data() + a.size();
    const char* eb = b.data() + b.size();
    std::size_t i = 0;
    while (i + kBlock <= limit && std::memcmp(ea - i - kBlock, eb - i - kBlock, kBlock) == 0)
        i += kBlock;
    while (i < limit &&
           ea[-1 - static_cast<std::ptrdiff_t>(i)] == eb[-1 - static_cast<std::ptrdiff_t>(i)])
        ++i;
    return i;
}

}  // namespace zorvane
