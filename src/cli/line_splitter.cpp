#include "cli/line_splitter.h"

#include <algorithm>
#include <cstring>

namespace zorvane::cli {

namespace {

// The next c at or after p, or end.  The last answer is kept in cache while it
// lies ahead, so a block with only one kind of break is searched once per break.
const char* Next(const char*& cache, const char* p, const char* end, char c) {
    if (cache < p) {
        const void* hit = std::memchr(p, c, static_cast<std::size_t>(end - p));
        cache = hit ? static_cast<const char*>(hit) : end;
    }
    return cache;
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
    const char* nextLf = nullptr;
    const char* nextCr = nullptr;
    while (p != end) {
        const char* const brk = std::min(Next(nextLf, p, end, '\n'), Next(nextCr, p, end, '\r'));
        if (brk == end) break;
        sink.Piece({p, static_cast<std::size_t>(brk - p)}, true);
        lineOpen_ = false;
        p = brk + 1;
        if (*brk == '\r') {
            if (p == end) {
                skipLf_ = true;
            } else if (*p == '\n') {
                ++p;
            }
        }
    }
    if (p != end) {
        sink.Piece({p, static_cast<std::size_t>(end - p)}, false);
        lineOpen_ = true;
    }
}

void LineSplitter::Finish(LineSink& sink) {
    if (lineOpen_) sink.Piece({}, true);
    lineOpen_ = false;
    skipLf_ = false;
}

}  // namespace zorvane::cli
