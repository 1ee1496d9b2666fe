// SPDX-License-Identifier: MIT
#pragma once

// The one naming rule of AtomicFile's temporary files, on every system:
// "<base>.new-<pid>-<n>" beside the target.

#include <cstdlib>
#include <string>
#include <string_view>

namespace zorvane::platform::temp_names {

inline constexpr unsigned kMostAttempts = 100;

inline std::string Prefix(const std::string& base) { return base + ".new-"; }

inline std::string Leaf(const std::string& base, long pid, unsigned attempt) {
    return Prefix(base) + std::to_string(pid) + "-" + std::to_string(attempt);
}

// The writer's process id in a temporary file's name of base; 0 for any other name.
inline long WriterOf(std::string_view name, const std::string& base) {
    const std::string prefix = Prefix(base);
    if (!name.starts_with(prefix)) return 0;
    const std::string_view rest = name.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size() ||
        rest.find_first_not_of("0123456789-") != std::string_view::npos ||
        rest.find('-', dash + 1) != std::string_view::npos)
        return 0;
    return std::strtol(std::string(rest.substr(0, dash)).c_str(), nullptr, 10);
}

}  // namespace zorvane::platform::temp_names
