// SPDX-License-Identifier: MIT
#include "converted_lines.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "convert_line.h"

namespace zorvane {

namespace {

// Makes the run of old elements at `at` a run of now elements, keeping the
// first of them and everything around.
template <class T>
void ResizeRun(std::vector<T>& list, std::size_t at, std::size_t old, std::size_t now) {
    const auto first = list.begin() + static_cast<std::ptrdiff_t>(at);
    if (now < old) {
        list.erase(first + static_cast<std::ptrdiff_t>(now),
                   first + static_cast<std::ptrdiff_t>(old));
    } else if (now > old) {
        list.insert(first + static_cast<std::ptrdiff_t>(old), now - old, T{});
    }
}

}  // namespace

LineKey FreshKey() {
    static std::atomic<LineKey> next{1};
    return next++;
}

CommonEnds CommonKeys(std::span<const LineKey> before, std::span<const LineKey> after) {
    // A block of keys at a time: a book has a hundred thousand lines.
    constexpr std::size_t kBlock = 32;
    constexpr std::size_t kBytes = kBlock * sizeof(LineKey);
    const std::size_t most = std::min(before.size(), after.size());
    std::size_t front = 0;
    while (front + kBlock <= most &&
           std::memcmp(before.data() + front, after.data() + front, kBytes) == 0)
        front += kBlock;
    while (front < most && before[front] == after[front]) ++front;
    const std::size_t limit = most - front;
    const LineKey* const endBefore = before.data() + before.size();
    const LineKey* const endAfter = after.data() + after.size();
    std::size_t back = 0;
    while (back + kBlock <= limit &&
           std::memcmp(endBefore - back - kBlock, endAfter - back - kBlock, kBytes) == 0)
        back += kBlock;
    while (back < limit && endBefore[-1 - static_cast<std::ptrdiff_t>(back)] ==
                               endAfter[-1 - static_cast<std::ptrdiff_t>(back)])
        ++back;
    return {front, back};
}

bool SameLineRules(const ConversionOptions& a, const ConversionOptions& b) {
    return a.PhpBox == b.PhpBox && a.InHtmlBox == b.InHtmlBox && a.SemiBox == b.SemiBox &&
           a.HexBox == b.HexBox && a.MPAscii == b.MPAscii && a.ListBox == b.ListBox &&
           (!a.ListBox || (a.LAlignBox == b.LAlignBox && a.MPHtml5 == b.MPHtml5));
}

void ConvertedLines::Update(std::span<const std::string> lines, std::span<const LineKey> keys,
                            const ConversionOptions& options, Encoding encoding) {
    const std::size_t before = lines_.size();
    const std::size_t after = lines.size();
    const bool reuse =
        valid_ && keys.size() == after && SameLineRules(options_, options) && encoding_ == encoding;
    // Until the update is through, the lines match no keys.
    valid_ = false;
    const CommonEnds same = reuse ? CommonKeys(inKeys_, keys) : CommonEnds{0, 0};
    const std::size_t front = same.front;
    const std::size_t back = same.back;
    const std::size_t old = before - front - back;
    const std::size_t now = after - front - back;
    for (std::size_t i = front; i < front + old; ++i) nuls_ -= nul_[i] ? 1 : 0;
    ResizeRun(lines_, front, old, now);
    ResizeRun(outKeys_, front, old, now);
    ResizeRun(nul_, front, old, now);
    options_ = options;
    encoding_ = encoding;
    const LineConverter converter(options, encoding);
    for (std::size_t i = front; i < front + now; ++i) Convert(i, lines[i], converter);
    lastConverted_ = now;

    if (reuse) {
        ResizeRun(inKeys_, front, old, now);
        std::copy_n(keys.begin() + static_cast<std::ptrdiff_t>(front), now,
                    inKeys_.begin() + static_cast<std::ptrdiff_t>(front));
    } else {
        inKeys_.assign(keys.begin(), keys.end());
    }
    valid_ = keys.size() == after;
}

void ConvertedLines::Convert(std::size_t at, std::string_view line,
                             const LineConverter& converter) {
    const std::size_t nul = line.find('\0');
    nul_[at] = nul == std::string_view::npos ? kNoNul : nul == 0 ? kNulFirst : kNulInside;
    nuls_ += nul_[at] ? 1 : 0;
    // Converted in a scratch buffer with room for the worst case, which only
    // grows, so that it is not cleared for every line: the kept line takes
    // only what it needs.
    const std::string_view kept = line.substr(0, nul);
    if (scratch_.size() < ConvertedRoom(kept.size())) scratch_.resize(ConvertedRoom(kept.size()));
    char* const end = converter.Write(scratch_.data(), kept);
    lines_[at].assign(scratch_.data(), end);
    outKeys_[at] = FreshKey();
}

std::size_t ConvertedLines::OutputCount() const {
    if (nuls_ == 0) return lines_.size();
    // The text ends before the NUL: one that starts a line leaves that line
    // out, as a text ending in a break has no empty line after it.
    const auto first = std::find_if(nul_.begin(), nul_.end(), [](char n) { return n != kNoNul; });
    return static_cast<std::size_t>(first - nul_.begin()) + (*first == kNulInside ? 1 : 0);
}

}  // namespace zorvane
