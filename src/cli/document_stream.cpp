#include "cli/document_stream.h"

#include "engine/chartable.h"
#include "engine/convert_line.h"

namespace zorvane::cli {

namespace {

// A line may be cut after any byte that is not a reference: no terminator can
// be pending there, so both parts convert as they would in the whole line.
bool SafeCut(unsigned char before) { return CharIndex(before) < 0; }

}  // namespace

DocumentStream::DocumentStream(const ConversionOptions& options, bool lf, ByteSink& out,
                               std::size_t blockSize)
    : options_(options), eol_(lf ? "\n" : "\r\n"), out_(out), blockSize_(blockSize) {
    // A control byte converts to itself in every mode, so what stands around
    // it is the wrapping: list item, echo, or nothing.
    const std::string wrapped = ConvertLine("\x01", options_);
    const std::size_t marker = wrapped.find('\x01');
    prefix_ = wrapped.substr(0, marker);
    suffix_ = wrapped.substr(marker + 1);
    buffer_.reserve(blockSize_ + blockSize_ / 4);
}

void DocumentStream::WriteLines(const std::vector<std::string>& lines) {
    for (const auto& line : lines) {
        if (cut_) return;
        buffer_ += line;
        buffer_ += eol_;
        FlushIfFull();
    }
}

void DocumentStream::Piece(std::string_view bytes, bool endsLine) {
    if (cut_) return;
    if (endsLine && pending_.empty()) {
        // The usual case: the whole line within one block, converted in place.
        AppendConvertedLine(buffer_, bytes, options_);
        buffer_ += eol_;
        FlushIfFull();
        return;
    }
    pending_ += bytes;
    if (endsLine) {
        EndLine();
    } else if (pending_.size() >= blockSize_) {
        ConvertSafePart();
    }
}

void DocumentStream::EndLine() {
    if (continued_) {
        scratch_.clear();
        AppendConvertedLine(scratch_, pending_, options_);
        buffer_.append(scratch_, prefix_.size());
    } else {
        AppendConvertedLine(buffer_, pending_, options_);
    }
    buffer_ += eol_;
    pending_.clear();
    checked_ = 0;
    continued_ = false;
    FlushIfFull();
}

void DocumentStream::ConvertSafePart() {
    std::size_t cut = pending_.size() - 1;
    const std::size_t stop = checked_ > 0 ? checked_ : 1;
    while (cut >= stop && !SafeCut(static_cast<unsigned char>(pending_[cut - 1]))) {
        --cut;
    }
    if (cut < stop) {
        checked_ = pending_.size();
        return;
    }
    // The part converts as in the whole line; only its wrapping is dropped:
    // the suffix always, the prefix when an earlier part brought it.
    scratch_.clear();
    AppendConvertedLine(scratch_, std::string_view(pending_).substr(0, cut), options_);
    const std::size_t from = continued_ ? prefix_.size() : 0;
    buffer_.append(scratch_, from, scratch_.size() - from - suffix_.size());
    pending_.erase(0, cut);
    checked_ = 0;
    continued_ = true;
    FlushIfFull();
}

void DocumentStream::FlushIfFull() {
    if (buffer_.size() >= blockSize_) Flush();
}

void DocumentStream::Flush() {
    if (!cut_) {
        const std::size_t nul = buffer_.find('\0');
        if (nul != std::string::npos) {
            buffer_.resize(nul);
            cut_ = true;
        }
        if (!buffer_.empty()) out_.Write(buffer_);
    }
    buffer_.clear();
}

}  // namespace zorvane::cli
