#include "cli/line_splitter.h"

namespace zorvane::cli {

void LineSplitter::Feed(std::string_view block, LineSink& sink) {
    const char* p = block.data();
    const char* const end = p + block.size();
    if (p == end) return;
    if (skipLf_) {
        skipLf_ = false;
        if (*p == '\n') ++p;
    }
    const char* start = p;
    while (p != end) {
        const char c = *p;
        if (c != '\n' && c != '\r') {
            ++p;
            continue;
        }
        sink.Piece({start, static_cast<std::size_t>(p - start)}, true);
        lineOpen_ = false;
        ++p;
        if (c == '\r') {
            if (p == end) {
                skipLf_ = true;
            } else if (*p == '\n') {
                ++p;
            }
        }
        start = p;
    }
    if (start != end) {
        sink.Piece({start, static_cast<std::size_t>(end - start)}, false);
        lineOpen_ = true;
    }
}

void LineSplitter::Finish(LineSink& sink) {
    if (lineOpen_) sink.Piece({}, true);
    lineOpen_ = false;
    skipLf_ = false;
}

}  // namespace zorvane::cli
