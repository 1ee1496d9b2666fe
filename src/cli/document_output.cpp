// SPDX-License-Identifier: MIT
#include "cli/document_output.h"

namespace zorvane::cli {

// Gathers frame lines in buffer_ and hands them to the sink in blocks, while converted chunks go
// straight through; what is left below blockSize_ after the last line goes out only with a final
// Flush.
DocumentOutput::DocumentOutput(ByteSink& out, bool lf, std::size_t blockSize)
    : out_(out), eol_(lf ? "\n" : "\r\n"), blockSize_(blockSize) {}

void DocumentOutput::WriteLines(const std::vector<std::string>& lines) {
    for (const auto& line : lines) {
        buffer_ += line;
        buffer_ += eol_;
        if (buffer_.size() >= blockSize_) Flush();
    }
}

void DocumentOutput::WriteLinePart(std::string_view bytes, bool endsLine) {
    buffer_ += bytes;
    if (endsLine) buffer_ += eol_;
    if (buffer_.size() >= blockSize_) Flush();
}

void DocumentOutput::WriteConverted(std::string_view bytes) {
    // Frame lines gathered so far precede these bytes in the document.
    if (!buffer_.empty()) Flush();
    if (!bytes.empty()) out_.Write(bytes);
}

void DocumentOutput::Flush() {
    if (!buffer_.empty()) out_.Write(buffer_);
    buffer_.clear();
}

}  // namespace zorvane::cli
