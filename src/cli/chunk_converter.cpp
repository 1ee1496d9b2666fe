// SPDX-License-Identifier: MIT
#include "cli/chunk_converter.h"

#include <cstring>

#include "engine/convert_line.h"

namespace zorvane::cli {

ChunkConverter::ChunkConverter(const ConversionOptions& options, Encoding encoding, bool lf)
    : converter_(options, encoding), eol_(lf ? "\n" : "\r\n") {}

std::size_t ChunkConverter::LineGrowth() const {
    return converter_.Prefix().size() + 1 + converter_.Suffix().size() + eol_.size();
}

void ChunkConverter::Convert(const Chunk& chunk, ByteBuffer& out) {
    out_ = &out;
    continued_ = chunk.continued;
    state_ = chunk.state;
    // Only the input's end leaves a piece without a break in a closed chunk.
    lastEndsLine_ = !chunk.open;
    LineSplitter splitter;
    splitter.Feed(chunk.text, *this);
    if (continued_ && lastEndsLine_) Piece({}, true);  // the input ended right after a cut
}

void ChunkConverter::Piece(std::string_view bytes, bool endsLine) {
    endsLine = endsLine || lastEndsLine_;
    // Two bytes of the line end are copied either way, a fixed-size store
    // (eol_ is a literal, its NUL behind "\n"); the room has them.
    char* const begin = out_->Room(ConvertedRoom(bytes.size()) + 2);
    if (!continued_ && endsLine) {
        // The usual case: a whole line.
        char* const end = converter_.Write(begin, bytes);
        std::memcpy(end, eol_.data(), 2);
        out_->SetEnd(end + eol_.size());
        return;
    }
    char* end = continued_ ? begin : converter_.Begin(begin);
    end = converter_.Piece(end, bytes, state_);
    if (endsLine) {
        end = converter_.End(end, state_);
        std::memcpy(end, eol_.data(), 2);
        end += eol_.size();
        state_ = {};
    }
    out_->SetEnd(end);
    continued_ = false;
}

}  // namespace zorvane::cli
