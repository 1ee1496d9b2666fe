/*
 * Finds a named template in an ordered list of directories and returns its contents as lines
 * without their line ends. ReadLines settles on one path, loads the file whole in binary, so that
 * CR and 0x1A arrive untranslated, and hands the bytes to SplitTemplateLines. A file that cannot
 * be opened gives nullopt, while a read that breaks midway throws.
 */
#include "platform/core/template_reader.h"

#include <fstream>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace zorvane::platform {

std::vector<std::string> SplitTemplateLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::string line;
    bool lineStarted = false;  // a byte of the current line was read, even a dropped CR
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // 0x1A ends the text only as the first byte of a line: "a\n\x1Ab" gives "a" alone, while
        // "a\x1Ab" stays one line.
        if (!lineStarted && c == '\x1A') return lines;
        if (c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            lineStarted = false;
            continue;
        }
        lineStarted = true;
        // A CR is dropped but ends no line by itself: "a\rb\r\nc" gives "ab" and "c".
        if (c == '\r') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
                lines.push_back(std::move(line));
                line.clear();
                lineStarted = false;
            }
            continue;
        }
        line.push_back(c);
    }
    if (lineStarted) lines.push_back(std::move(line));
    return lines;
}

TemplateDirectory::TemplateDirectory(std::filesystem::path directory)
    : searchPath_{std::move(directory)} {}

TemplateDirectory::TemplateDirectory(std::vector<std::filesystem::path> searchPath)
    : searchPath_(std::move(searchPath)) {}

std::optional<std::vector<std::string>> TemplateDirectory::ReadLines(
    std::string_view fileName) const {
    if (searchPath_.empty()) return std::nullopt;
    std::filesystem::path path = searchPath_.front() / fileName;
    // The first directory with an entry of this name wins; if that entry cannot be opened, later
    // directories are not tried.
    for (const std::filesystem::path& directory : searchPath_) {
        std::error_code ec;
        // symlink_status: a link that leads nowhere is still the user's entry.
        if (std::filesystem::exists(std::filesystem::symlink_status(directory / fileName, ec))) {
            path = directory / fileName;
            break;
        }
    }
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) return std::nullopt;
    // Opening a directory succeeds on POSIX; it is no template all the same.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return std::nullopt;

    std::string bytes;
    char buffer[1 << 16];
    // The last, short read fails the stream, so gcount is what keeps its bytes.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        throw std::runtime_error("Cannot read the template " + path.string());
    }
    return SplitTemplateLines(bytes);
}

}  // namespace zorvane::platform
