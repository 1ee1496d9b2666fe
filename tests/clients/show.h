// SPDX-License-Identifier: MIT
#pragma once

// Failure reports of the client tests: each names the input bytes, the options
// and the output, so that a mismatch can be replayed by hand.

#include <string>
#include <string_view>

#include "engine/options.h"
#include "support/corpus.h"
#include "support/page.h"

namespace zorvane::clients {

// The options that are on; with selections, the alignments and list type too.
std::string DescribeOptions(const ConversionOptions& o, bool selections = true);

// The lines as C string literals and as text, then the options.
std::string Describe(const Text& text, const ConversionOptions& o);

// Where two texts part: the index of their first difference; and that index
// with the next few code points of each, for a failure message.
std::size_t FirstDifferenceAt(const std::u32string& expected, const std::u32string& actual);
std::string FirstDifference(const std::u32string& expected, const std::u32string& actual);

// Collects differences between what was shown and what was typed; the first
// few are reported in full, the rest only counted.
class Mismatches {
public:
    Mismatches() = default;
    Mismatches(const Mismatches&) = delete;
    Mismatches& operator=(const Mismatches&) = delete;
    ~Mismatches();

    void Check(const Shown& shown, const std::string& id, const std::u32string& expected,
               const Text& text, const ConversionOptions& o, std::string_view output);

    // For outputs compared as bytes rather than as shown text.
    void Compare(std::string_view actual, std::string_view expected, const Text& text,
                 const ConversionOptions& o);

private:
    bool Report();
    int count_ = 0;
};

}  // namespace zorvane::clients
