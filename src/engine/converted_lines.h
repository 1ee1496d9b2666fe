// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert_line.h"

namespace zorvane {

// Names the content of one line: two lines with the same key are equal.  The
// input pane gives each display line a key when it encodes it, so a run can
// tell the lines a keystroke changed from the many it did not.
using LineKey = std::uint64_t;

// A key never given before, in any thread: for each line the input pane
// encodes and each line a run converts.
LineKey FreshKey();

// How many keys the two lists share at their start, and then at their end:
// what a keystroke left as it was, on either side of what it changed.
struct CommonEnds {
    std::size_t front;
    std::size_t back;
};
CommonEnds CommonKeys(std::span<const LineKey> before, std::span<const LineKey> after);

// Whether a line converts to the same output under both sets of options; the
// frame-only options (ParBox, its alignment, HTMLBox, LTypeBox) never change a line,
// nor MPHtml5 without a list.
bool SameLineRules(const ConversionOptions& a, const ConversionOptions& b);

// Each input line's converted line (up to a NUL), kept from run to run.  An
// update converts only the lines whose key is not the one at their place in
// the previous input (the unchanged lines at both ends are kept), or every
// line when the line rules, the encoding or the keys are new.  Every
// converted line gets a fresh key of its own, so a view can tell which of its
// lines to replace.
class ConvertedLines {
public:
    // keys: one per line, or empty when unknown (then every line is converted).
    void Update(std::span<const std::string> lines, std::span<const LineKey> keys,
                const ConversionOptions& options, Encoding encoding);

    // The lines a run's output holds: up to and including the first input
    // line with a NUL, since the input ends there.
    std::size_t OutputCount() const;
    std::span<const std::string> Lines() const { return lines_; }
    std::span<const LineKey> Keys() const { return outKeys_; }
    // Lines converted by the last update, for tests and benchmarks.
    std::size_t LastConverted() const { return lastConverted_; }

private:
    void Convert(std::size_t at, std::string_view line, const LineConverter& converter);

    bool valid_ = false;  // lines_ hold the conversion of the lines named by inKeys_
    ConversionOptions options_;
    Encoding encoding_ = Encoding::Utf8;
    std::vector<LineKey> inKeys_;
    std::vector<std::string> lines_;
    std::vector<LineKey> outKeys_;
    // Per line: whether the input line held a NUL, and where.
    static constexpr char kNoNul = 0, kNulInside = 1, kNulFirst = 2;
    std::vector<char> nul_;
    std::size_t nuls_ = 0;
    std::size_t lastConverted_ = 0;
    std::string scratch_;
};

}  // namespace zorvane
