// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

#include "cli/byte_buffer.h"
#include "cli/chunk_reader.h"
#include "cli/line_splitter.h"
#include "engine/convert_line.h"
#include "engine/options.h"

namespace zorvane::cli {

inline constexpr std::size_t kMostPerByte = kMostOutputPerByte;

// Converts the lines of one chunk, each followed by its line end.  A line cut
// across chunks is converted in pieces, each going on from the state the
// reader worked out for where it starts, so that together they give the
// whole line's bytes.  One per thread.
class ChunkConverter final : public LineSink {
public:
    ChunkConverter(const ConversionOptions& options, Encoding encoding, bool lf);

    // Appends the chunk's output to out.
    void Convert(const Chunk& chunk, ByteBuffer& out);
    // The most output bytes a line gives beyond those of its bytes: its
    // wrapping, a PHP terminator and its end.  With kMostPerByte it bounds
    // a chunk's output.
    std::size_t LineGrowth() const;

    void Piece(std::string_view bytes, bool endsLine) override;

private:
    LineConverter converter_;
    std::string_view eol_;
    ByteBuffer* out_ = nullptr;
    LineState state_;            // of the line the next piece belongs to
    bool continued_ = false;     // the next piece goes on with a line already begun
    bool lastEndsLine_ = false;  // the chunk's last piece ends its line
};

}  // namespace zorvane::cli
