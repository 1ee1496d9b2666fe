#include "out_lines.h"

#include "convert_line.h"

namespace zorvane {

namespace {

constexpr std::string_view kBreak = "\r\n";

}  // namespace

void LineBuffer::Clear() {
    text_.clear();
    starts_.clear();
}

void LineBuffer::InsertFront(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    std::string head;
    std::vector<std::size_t> starts;
    for (const auto& line : lines) {
        starts.push_back(head.size());
        head += line;
        head += kBreak;
    }
    for (auto& start : starts_) start += head.size();
    starts_.insert(starts_.begin(), starts.begin(), starts.end());
    text_.insert(0, head);
}

void LineBuffer::Append(std::string_view line) {
    StartLine();
    text_ += line;
    text_ += kBreak;
}

void LineBuffer::Append(const std::vector<std::string>& lines) {
    for (const auto& line : lines) Append(line);
}

void LineBuffer::AppendConverted(std::string_view line, const ConversionOptions& options,
                               Encoding encoding) {
    // The first line of a run makes room for as much as the last run gave, and
    // for the slack that a line's conversion asks for beyond its end.
    if (text_.empty()) text_.reserve(lastSize_ + lastSize_ / 16 + 4096);
    StartLine();
    AppendConvertedLine(text_, line, options, encoding);
    text_ += kBreak;
}

std::string_view LineBuffer::operator[](std::size_t index) const {
    const std::size_t end = index + 1 < starts_.size() ? starts_[index + 1] : text_.size();
    return std::string_view(text_).substr(starts_[index], end - starts_[index] - kBreak.size());
}

std::vector<std::string> LineBuffer::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(Count());
    for (std::size_t i = 0; i < Count(); ++i) lines.emplace_back((*this)[i]);
    return lines;
}

std::string LineBuffer::TakeText() {
    lastSize_ = text_.size();
    // A text far smaller than the storage (the frame-only first run of an
    // option change) is copied out, so the storage stays for the next run.
    std::string text = text_.size() < text_.capacity() / 4 ? std::string(text_) : std::move(text_);
    Clear();
    return text;
}

void LineBuffer::Reuse(std::string buffer) {
    if (!text_.empty() || buffer.capacity() <= text_.capacity()) return;
    buffer.clear();
    text_ = std::move(buffer);
}

}  // namespace zorvane
