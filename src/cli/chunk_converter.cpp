// SPDX-License-Identifier: MIT
#include "cli/chunk_converter.h"

#include <cstring>

#include "engine/convert_line.h"

namespace zorvane::cli {

namespace {

// A control byte converts to itself in every mode and is no digit.
constexpr char kPartEnd = '\x01';

}  // namespace

ChunkConverter::ChunkConverter(const ConversionOptions& options, Encoding encoding, bool lf)
    : converter_(options, encoding), eol_(lf ? "\n" : "\r\n") {}

std::size_t ChunkConverter::LineGrowth() const {
    return converter_.Prefix().size() + 1 + converter_.Suffix().size() + eol_.size();
}

void ChunkConverter::AppendConverted(ByteBuffer& out, std::string_view line) const {
    char* const begin = out.Room(ConvertedRoom(line.size()));
    out.SetEnd(converter_.Write(begin, line));
}

void ChunkConverter::Convert(const Chunk& chunk, ByteBuffer& out) {
    out_ = &out;
    dropPrefix_ = chunk.continued;
    context_ = chunk.context;
    // Only the input's end leaves a piece without a break in a closed chunk.
    lastEndsLine_ = !chunk.open;
    LineSplitter splitter;
    splitter.Feed(chunk.text, *this);
    if (dropPrefix_ && lastEndsLine_) Piece({}, true);  // the input ended right after a cut
}

void ChunkConverter::Piece(std::string_view bytes, bool endsLine) {
    endsLine = endsLine || lastEndsLine_;
    if (!dropPrefix_ && endsLine) {
        // The usual case: a whole line, converted in place, its end in the
        // same room.  Two bytes are copied either way, a fixed-size store
        // (eol_ is a literal, its NUL behind "\n"); the room has them.
        char* const begin = out_->Room(ConvertedRoom(bytes.size()) + 2);
        char* const end = converter_.Write(begin, bytes);
        std::memcpy(end, eol_.data(), 2);
        out_->SetEnd(end + eol_.size());
        return;
    }
    scratch_.Clear();
    // The part that goes on a line cut without a safe place converts behind
    // the context, whose own output is dropped with the prefix.
    const bool behindContext = dropPrefix_ && !context_.empty();
    std::size_t from = dropPrefix_ ? converter_.Prefix().size() : 0;
    if (behindContext) {
        part_.assign(context_);
        part_ += kPartEnd;
        AppendConverted(scratch_, part_);
        from += scratch_.size() - converter_.Prefix().size() - converter_.Suffix().size() - 1;
        scratch_.Clear();
        part_.assign(context_);
    } else {
        part_.clear();
    }
    std::size_t to = 0;
    if (endsLine && !behindContext) {
        AppendConverted(scratch_, bytes);
        to = scratch_.size();
    } else {
        // Not the line's end, so no terminator for an open reference at the
        // end of a PHP line: a control byte after the part, which converts to
        // itself, keeps it off and goes with the wrapping.
        part_ += bytes;
        if (!endsLine) part_ += kPartEnd;
        AppendConverted(scratch_, part_);
        to = endsLine ? scratch_.size() : scratch_.size() - converter_.Suffix().size() - 1;
    }
    out_->Append(scratch_.View().substr(from, to - from));
    if (endsLine) out_->Append(eol_);
    dropPrefix_ = false;
}

}  // namespace zorvane::cli
