#include "out_lines.h"

#include <iterator>

namespace zorvane {

void OutLines::Insert(std::size_t index, std::string line) {
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), std::move(line));
}

void OutLines::InsertFront(std::vector<std::string> lines) {
    lines_.insert(lines_.begin(), std::make_move_iterator(lines.begin()),
                  std::make_move_iterator(lines.end()));
}

void OutLines::Append(std::vector<std::string> lines) {
    lines_.insert(lines_.end(), std::make_move_iterator(lines.begin()),
                  std::make_move_iterator(lines.end()));
}

std::string OutLines::Text() const {
    std::size_t size = 0;
    for (const auto& line : lines_) size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const auto& line : lines_) {
        const auto nul = line.find('\0');
        if (nul != std::string::npos) {
            text.append(line, 0, nul);
            return text;
        }
        text += line;
        text += "\r\n";
    }
    return text;
}

}  // namespace zorvane
