// SPDX-License-Identifier: MIT
#include "line_buffer.h"

#include <cstring>

namespace zorvane {

namespace {

constexpr std::string_view kBreak = "\r\n";

}  // namespace

void LineBuffer::Clear() {
    size_ = 0;
    starts_.clear();
}

char* LineBuffer::Grow(std::size_t n) {
    // A run makes room at once for as much as the last run gave, without
    // writing it; what it writes into room is only a little beyond its need.
    if (size_ == 0) text_.reserve(lastSize_ + lastSize_ / 16 + 4096);
    constexpr std::size_t kStep = std::size_t{64} << 10;
    const std::size_t size = size_ + n + kStep;
    if (size > text_.capacity()) text_.resize(size_);  // moving the storage moves only the lines
    text_.resize(size);
    return text_.data() + size_;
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
    text_.resize(size_);
    text_.insert(0, head);
    size_ = text_.size();
}

void LineBuffer::Append(std::string_view line) {
    StartLine();
    char* p = Room(line.size() + kBreak.size());
    std::memcpy(p, line.data(), line.size());
    std::memcpy(p + line.size(), kBreak.data(), kBreak.size());
    size_ += line.size() + kBreak.size();
}

void LineBuffer::Append(const std::vector<std::string>& lines) {
    for (const auto& line : lines) Append(line);
}

void LineBuffer::AppendConverted(std::string_view line, const LineConverter& converter) {
    StartLine();
    char* const begin = Room(ConvertedRoom(line.size()));
    char* const end = converter.Write(begin, line);
    // The room holds what the conversion may write beyond its end: the break fits.
    std::memcpy(end, kBreak.data(), kBreak.size());
    size_ += static_cast<std::size_t>(end - begin) + kBreak.size();
}

std::string_view LineBuffer::operator[](std::size_t index) const {
    const std::size_t end = index + 1 < starts_.size() ? starts_[index + 1] : size_;
    return std::string_view(text_).substr(starts_[index], end - starts_[index] - kBreak.size());
}

std::vector<std::string> LineBuffer::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(Count());
    for (std::size_t i = 0; i < Count(); ++i) lines.emplace_back((*this)[i]);
    return lines;
}

std::string LineBuffer::TakeText() {
    lastSize_ = size_;
    text_.resize(size_);
    // A text far smaller than the storage (the frame-only first run of an
    // option change) is copied out, so the storage stays for the next run.
    std::string text = text_.size() < text_.capacity() / 4 ? std::string(text_) : std::move(text_);
    Clear();
    return text;
}

void LineBuffer::Reuse(std::string buffer) {
    if (size_ != 0 || buffer.capacity() <= text_.capacity()) return;
    // Its bytes, whatever they are, are room.
    text_ = std::move(buffer);
}

}  // namespace zorvane
