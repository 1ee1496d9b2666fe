// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "cli/byte_buffer.h"
#include "cli/byte_io.h"
#include "cli/utf8.h"
#include "engine/encoding.h"
#include "engine/options.h"

namespace zorvane::cli {

// A stretch of the input that converts on its own, so that chunks can be
// converted in any order.  It ends after a line break, or inside a line longer
// than a chunk where the engine allows a cut (IsSafeCut, IsSafeCutBefore): no
// terminator can be missed there, so each part converts as it would in the
// whole line.  A line with no such place is cut anyway, and the next part
// carries a context (CutContext), so that chunks stay of their size.
struct Chunk {
    ByteBuffer text;         // the input's bytes, UTF-8 or Windows-1251
    bool continued = false;  // starts inside a line that an earlier chunk began
    // Where that line was cut where the rules allow no cut: characters that
    // stand for what came before, converted first and dropped (CutContext).
    std::string context;
    bool open = false;  // ends inside a line that a later chunk goes on with
};

// Reads the input and cuts it into chunks of about size bytes and at most
// maxLines lines, where the engine's rules allow a cut under options.  With a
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
    // Where a line may be cut in text, found from its end: 0 for nowhere.
    std::size_t LastCut(std::string_view text) const;

    std::array<bool, 256> safeCuts_{};        // the bytes after which a line may be cut
    std::array<bool, 256> safeCutsBefore_{};  // the bytes before which it may be cut
    std::size_t size_;
    std::size_t maxLines_;
    std::string carry_;    // what followed the last cut
    std::string context_;  // the next chunk's context
    bool continued_ = false;
    bool skipLf_ = false;  // the last chunk ended with CR
    bool ended_ = false;
};

}  // namespace zorvane::cli
