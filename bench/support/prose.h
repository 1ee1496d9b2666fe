// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace zorvane::bench {

// Russian prose in Windows-1251: lines of about 80 characters of words,
// sentences, commas, dashes, quotes and the odd number, some right after a
// letter (Ту154), so every reference rule gets work.  The same for a seed.
class Prose {
public:
    explicit Prose(unsigned seed = 1);
    std::string Line();

private:
    std::string Word();

    std::mt19937 random_;
    std::vector<std::string> words_;
    bool sentenceStart_ = true;
};

// Lines of Prose until they hold at least bytes bytes, breaks not counted.
std::vector<std::string> ProseLines(std::size_t bytes, unsigned seed = 1);

}  // namespace zorvane::bench
