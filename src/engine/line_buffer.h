// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "convert_line.h"

namespace zorvane {

// The working list of output lines of one run.  The lines live in one buffer,
// each followed by CR LF, so that the run's text is that buffer as it stands:
// a run over a book's worth of lines allocates once instead of once a line.
class LineBuffer {
public:
    void Clear();
    // Puts lines at indexes 0, 1, 2, ... in their order, ahead of what is there.
    void InsertFront(const std::vector<std::string>& lines);
    void Append(std::string_view line);
    void Append(const std::vector<std::string>& lines);
    // The line converted by converter, appended.
    void AppendConverted(std::string_view line, const LineConverter& converter);

    std::size_t Count() const { return starts_.size(); }
    std::string_view operator[](std::size_t index) const;
    std::vector<std::string> Lines() const;

    // Every line followed by CR LF.  The list is empty after it.
    std::string TakeText();
    // Storage for the next lines, when it is larger than what the list holds.
    void Reuse(std::string buffer);

private:
    void StartLine() { starts_.push_back(size_); }
    // Where n more bytes may be written after the lines.
    char* Room(std::size_t n) { return text_.size() - size_ < n ? Grow(n) : text_.data() + size_; }
    char* Grow(std::size_t n);

    // The lines are text_'s first size_ bytes; the rest is room, already
    // allocated and written once, so that a line is converted in place
    // without clearing its room first.
    std::string text_;
    std::size_t size_ = 0;
    std::vector<std::size_t> starts_;  // where each line begins in text_
    std::size_t lastSize_ = 0;         // the size of the last text taken, for the next run
};

}  // namespace zorvane
