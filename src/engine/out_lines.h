#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zorvane {

// The working list of output lines of one run.
class OutLines {
public:
    void Clear() { lines_.clear(); }
    void Insert(std::size_t index, std::string line);
    // Puts lines at indexes 0, 1, 2, ... in their order, ahead of what is there.
    void InsertFront(std::vector<std::string> lines);
    void Append(std::string line) { lines_.push_back(std::move(line)); }
    void Append(std::vector<std::string> lines);
    std::size_t Count() const { return lines_.size(); }
    const std::string& operator[](std::size_t index) const { return lines_[index]; }
    const std::vector<std::string>& Lines() const { return lines_; }

    // Every line followed by CR LF; the text ends at a NUL, as a C string would.
    std::string Text() const;

private:
    std::vector<std::string> lines_;
};

}  // namespace zorvane
