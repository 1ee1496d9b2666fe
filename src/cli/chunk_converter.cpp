#include "cli/chunk_converter.h"

#include "engine/convert_line.h"

namespace zorvane::cli {

ChunkConverter::ChunkConverter(const ConversionOptions& options, Encoding encoding, bool lf)
    : options_(options), encoding_(encoding), eol_(lf ? "\n" : "\r\n") {
    // A control byte converts to itself in every mode, so what stands around
    // it is the wrapping: list item, echo, or nothing.
    const std::string wrapped = ConvertLine("\x01", options_);
    const std::size_t marker = wrapped.find('\x01');
    prefix_ = wrapped.substr(0, marker);
    suffix_ = wrapped.substr(marker + 1);
}

std::size_t ChunkConverter::LineGrowth() const {
    return prefix_.size() + 1 + suffix_.size() + eol_.size();
}

void ChunkConverter::Convert(const Chunk& chunk, std::string& out) {
    out_ = &out;
    dropPrefix_ = chunk.continued;
    // Only the input's end leaves a piece without a break in a closed chunk.
    lastEndsLine_ = !chunk.open;
    LineSplitter splitter;
    splitter.Feed(chunk.text, *this);
    if (dropPrefix_ && lastEndsLine_) Piece({}, true);  // the input ended right after a cut
}

void ChunkConverter::Piece(std::string_view bytes, bool endsLine) {
    endsLine = endsLine || lastEndsLine_;
    if (!dropPrefix_ && endsLine) {
        // The usual case: a whole line, converted in place.
        AppendConvertedLine(*out_, bytes, options_, encoding_);
        *out_ += eol_;
        return;
    }
    scratch_.clear();
    AppendConvertedLine(scratch_, bytes, options_, encoding_);
    const std::size_t from = dropPrefix_ ? prefix_.size() : 0;
    const std::size_t to = endsLine ? scratch_.size() : scratch_.size() - suffix_.size();
    out_->append(scratch_, from, to - from);
    if (endsLine) *out_ += eol_;
    dropPrefix_ = false;
}

}  // namespace zorvane::cli
