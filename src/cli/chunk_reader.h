// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "cli/byte_buffer.h"
#include "cli/byte_io.h"
#include "cli/utf8.h"
#include "engine/convert_line.h"
#include "engine/encoding.h"
#include "engine/options.h"

namespace zorvane::cli {

// A stretch of the input that converts on its own, so that chunks can be
// converted in any order.  It ends after a line break, or inside a line longer
// than a chunk between two characters; the next chunk then carries the state
// of the line there, which the reader works out from the bytes alone.
struct Chunk {
    ByteBuffer text;         // the input's bytes, UTF-8 or Windows-1251
    bool continued = false;  // starts inside a line that an earlier chunk began
    LineState state;         // its line's state where it begins: LineState{} at a line's start
    bool open = false;       // ends inside a line that a later chunk goes on with
};

// Reads the input and cuts it into chunks of about size bytes and at most
// maxLines lines; a line longer than that is cut between two characters.  With a
// validator the input is UTF-8 and is checked as it is read; its failures and
// read errors are thrown as Failure.  The input ends at its first NUL.  A CR
// LF split by a cut stays one break: the LF is dropped from the next chunk.
class ChunkReader {
public:
    ChunkReader(ByteSource& in, Utf8Validator* validator, const ConversionOptions& options,
                std::size_t size, std::size_t maxLines = std::numeric_limits<std::size_t>::max())
        : ChunkReader(in, validator ? Encoding::Utf8 : Encoding::Windows1251, validator, options,
                      size, maxLines) {}
    // The same for text in encoding, which validator, if given, checks (UTF-8
    // that has been checked already needs none).
    ChunkReader(ByteSource& in, Encoding encoding, Utf8Validator* validator,
                const ConversionOptions& options, std::size_t size, std::size_t maxLines);

    // The next chunk into chunk, reusing its buffer; false at the end.
    bool Next(Chunk& chunk);

private:
    // Appends input to text until it holds want bytes or the input ends.
    void Fill(ByteBuffer& text, std::size_t want);
    // How much of text may go into one chunk for its lines.
    std::size_t LineLimit(std::string_view text) const;

    ByteSource& in_;
    Utf8Validator* validator_;
    Encoding encoding_;
    // Where text, all of one line, may be cut, found from its end: 0 for nowhere.
    std::size_t LastCut(std::string_view text) const;

    LineConverter converter_;  // for the state at a cut
    std::size_t size_;
    std::size_t maxLines_;
    std::string carry_;  // what followed the last cut
    LineState state_;    // the line's state at the last cut
    bool continued_ = false;
    bool skipLf_ = false;  // the last chunk ended with CR
    bool ended_ = false;
};

}  // namespace zorvane::cli
