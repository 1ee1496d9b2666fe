// SPDX-License-Identifier: MIT
#pragma once

// Big and hostile files for the fault tests, written piece by piece so that a
// test never holds a 100 MB file in memory, and this process's peak memory,
// which the tests report next to their times.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/encoding.h"

namespace zorvane::faults {

inline constexpr std::size_t kMiB = std::size_t{1} << 20;

// "Съешь же ещё этих мягких французских булок" and CR LF, in Windows-1251.
inline const std::string kRussianLine =
    "\xD1\xFA\xE5\xF8\xFC \xE6\xE5 \xE5\xF9\xB8 \xFD\xF2\xE8\xF5 \xEC\xFF\xE3\xEA\xE8\xF5 "
    "\xF4\xF0\xE0\xED\xF6\xF3\xE7\xF1\xEA\xE8\xF5 \xE1\xF3\xEB\xEE\xEA\r\n";

class FileWriter {
public:
    explicit FileWriter(const std::filesystem::path& path)
        : out_(path, std::ios::binary | std::ios::trunc) {
        if (!out_) throw std::runtime_error("cannot create " + path.string());
    }

    FileWriter& write(std::string_view bytes) {
        out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        written_ += bytes.size();
        return *this;
    }
    // piece, times over, in blocks of about a megabyte.
    FileWriter& repeat(std::string_view piece, std::size_t times) {
        const std::size_t perBlock =
            std::max<std::size_t>(1, kMiB / std::max<std::size_t>(1, piece.size()));
        std::string block;
        for (std::size_t i = 0; i < perBlock; ++i) block.append(piece);
        for (; times >= perBlock; times -= perBlock) write(block);
        for (; times > 0; --times) write(piece);
        return *this;
    }
    // Random bytes, NUL, CR, LF, '[' and '=' included; the same for the same seed.
    FileWriter& random(std::size_t bytes, std::uint64_t seed) {
        std::mt19937_64 generator(seed);
        std::string block(kMiB, '\0');
        while (bytes > 0) {
            const std::size_t n = std::min(bytes, block.size());
            for (std::size_t i = 0; i < n; i += 8) {
                const std::uint64_t word = generator();
                for (std::size_t b = 0; b < 8 && i + b < n; ++b) {
                    block[i + b] = static_cast<char>(word >> (8 * b));
                }
            }
            write(std::string_view(block).substr(0, n));
            bytes -= n;
        }
        return *this;
    }
    std::size_t written() const { return written_; }
    void close() {
        out_.close();
        if (!out_) throw std::runtime_error("write failed");
    }

private:
    std::ofstream out_;
    std::size_t written_ = 0;
};

// A big text of one piece repeated between a head and a tail; a copy that
// has the right size, front and back is taken to be right.
struct Repeated {
    std::string head;
    std::string unit;
    std::size_t count;
    std::string tail;

    std::size_t size() const { return head.size() + unit.size() * count + tail.size(); }
    std::string front() const { return head + unit; }
    std::string back() const { return unit + tail; }
    void writeTo(FileWriter& file) const { file.write(head).repeat(unit, count).write(tail); }
    // The same text as UTF-8, as the window holds it.
    Repeated inUtf8() const {
        return {Cp1251ToUtf8(head), Cp1251ToUtf8(unit), count, Cp1251ToUtf8(tail)};
    }
};

// The big header templates, each with the document that the input "ok" and
// the footer "</html>" give in HTML mode and in PHP mode.
struct HeaderTemplate {
    const char* name;
    Repeated file;
    Repeated html;
    Repeated php;
};

inline constexpr const char* kFooter = "</html>\n";

inline std::vector<HeaderTemplate> BigHeaderTemplates() {
    // Cyrillic stays as it is in a template; PHP mode escapes quotes, dollars and backslashes.
    const std::string row =
        "<p class=\"row\">\xC6\xE8\xE2\xEE\xE9 \xF2\xE5\xEA\xF1\xF2 $5 C:\\dir</p>";
    const std::string phpRow =
        "<p class=\\\"row\\\">\xC6\xE8\xE2\xEE\xE9 \xF2\xE5\xEA\xF1\xF2 \\$5 C:\\\\dir</p>";
    const std::string htmlTail = "ok\r\n</html>\r\n";
    const std::string phpTail = "echo \"ok\";\r\necho \"</html>\";\r\n?>\r\n";
    const std::size_t lines = 100 * kMiB / (row.size() + 1);
    const std::size_t pieces = 10 * kMiB / row.size();
    return {
        {"100 MB of lines",
         {"<html>\n", row + "\n", lines, ""},
         {"<html>\r\n", row + "\r\n", lines, htmlTail},
         {"<?php\r\necho \"<html>\";\r\n", "echo \"" + phpRow + "\";\r\n", lines, phpTail}},
        {"one line of 10 MB",
         {"<body>", row, pieces, "\n"},
         {"<body>", row, pieces, "\r\n" + htmlTail},
         {"<?php\r\necho \"<body>", phpRow, pieces, "\";\r\n" + phpTail}},
    };
}

// Forgets this process's peak resident size (Linux 4.0 and later), so that the
// next PeakMemoryMiB() covers only what follows.
inline void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

inline double MemoryFieldMiB(std::string_view field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024.0;
    }
    return -1;
}
inline double PeakMemoryMiB() { return MemoryFieldMiB("VmHWM"); }
inline double CurrentMemoryMiB() { return MemoryFieldMiB("VmRSS"); }

}  // namespace zorvane::faults
