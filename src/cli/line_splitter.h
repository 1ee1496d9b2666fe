// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace zorvane::cli {

// Receives a text line by line; a line that straddles input blocks comes in
// several pieces, the last one marked endsLine.
class LineSink {
public:
    virtual ~LineSink() = default;
    virtual void Piece(std::string_view bytes, bool endsLine) = 0;
};

// Splits a byte stream, block by block, at CR LF, LF or a lone CR.  A final
// line break makes no extra empty line; an empty input has no lines.
//   "a\r\nb\rc\n" gives the lines "a", "b", "c".
class LineSplitter {
public:
    // The pieces are views into block, valid during the call only.
    void Feed(std::string_view block, LineSink& sink);
    // Closes a last line that has no break.
    void Finish(LineSink& sink);

private:
    bool lineOpen_ = false;  // bytes of a line are out without its end
    bool skipLf_ = false;    // the last block ended with CR: an LF next belongs to it
};

}  // namespace zorvane::cli
