// SPDX-License-Identifier: MIT
// zorvane-make-prose MEGABYTES: that much Russian prose on standard output,
// Windows-1251 with CR LF line ends.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/prose.h"

// Exit status 2 means a wrong argument count or a size that is not a positive number, and 1 means
// standard output failed.
int main(int argc, char** argv) {
    const long megabytes = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (megabytes <= 0) {
        std::fputs("usage: zorvane-make-prose MEGABYTES\n", stderr);
        return 2;
    }
    // Units of 2^20 bytes, so an argument of 3 gives 3145728.
    const std::size_t size = static_cast<std::size_t>(megabytes) << 20;
    zorvane::bench::Prose prose;
    std::string block;
    std::size_t written = 0;
    while (written < size) {
        block.clear();
        while (block.size() < (1 << 20)) {
            block += prose.Line();
            block += "\r\n";
        }
        // Whole lines overshoot, so the last block is cut to the bytes still owed, even in the
        // middle of a line.
        if (block.size() > size - written) block.resize(size - written);
        if (std::fwrite(block.data(), 1, block.size(), stdout) != block.size()) return 1;
        written += block.size();
    }
    // Bytes may still sit in the stdio buffer, so a full disk may show only here.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
