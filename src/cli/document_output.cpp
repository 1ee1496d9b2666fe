#include "cli/document_output.h"

namespace zorvane::cli {

bool CutAtNul(std::string& bytes) {
    const std::size_t nul = bytes.find('\0');
    if (nul == std::string::npos) return false;
    bytes.resize(nul);
    return true;
}

DocumentOutput::DocumentOutput(ByteSink& out, bool utf8, bool lf, std::size_t blockSize)
    : out_(out), eol_(lf ? "\n" : "\r\n"), blockSize_(blockSize) {
    if (utf8) utf8_.emplace(out_);
}

void DocumentOutput::WriteLines(const std::vector<std::string>& lines) {
    for (const auto& line : lines) {
        if (cut_) return;
        buffer_ += line;
        buffer_ += eol_;
        if (buffer_.size() >= blockSize_) Flush();
    }
}

void DocumentOutput::WriteConverted(std::string_view bytes, bool endsText) {
    if (!buffer_.empty()) Flush();
    if (cut_) return;
    if (!bytes.empty()) out_.Write(bytes);
    cut_ = endsText;
}

void DocumentOutput::Flush() {
    if (!cut_) {
        cut_ = CutAtNul(buffer_);
        ByteSink& sink = utf8_ ? *utf8_ : out_;
        if (!buffer_.empty()) sink.Write(buffer_);
    }
    buffer_.clear();
}

}  // namespace zorvane::cli
