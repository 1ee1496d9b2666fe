// SPDX-License-Identifier: MIT
#include "platform/files/template_reader.h"

#include <stdexcept>
#include <system_error>
#include <utility>

#include "platform/files/shown_error.h"

namespace zorvane::platform {

// Splits template bytes into lines and finds template files along a list of directories. ReadLines
// picks a path, reads it up to the cap and hands the bytes to SplitTemplateLines, which runs them
// through a TemplateLineSplitter whose sink joins the pieces. The splitter keeps its state between
// calls of Feed, so a line, or a CR and its LF, may span two blocks. Finish has to come after the
// last block, or a last line without a break stays open.
void TemplateLineSplitter::Feed(std::string_view block, const Sink& sink) {
    std::size_t run = 0;  // where the bytes not yet passed on begin
    for (std::size_t i = 0; i < block.size() && !ended_; ++i) {
        const char c = block[i];
        if (afterCr_) {
            afterCr_ = false;
            // The text before the CR went to the sink when the CR was met, so the LF only closes
            // the line: "a\r\n" gives "a" unfinished, then an empty ending piece.
            if (c == '\n') {
                sink({}, true);
                lineStarted_ = false;
                run = i + 1;
                continue;
            }
        }
        // A dropped CR has already started the line, so in "\r\x1A" the Ctrl-Z is kept as an
        // ordinary byte.
        if (!lineStarted_ && c == '\x1A') {
            ended_ = true;
            return;
        }
        if (c == '\n') {
            sink(block.substr(run, i - run), true);
            lineStarted_ = false;
            run = i + 1;
        } else if (c == '\r') {
            // Dropped: the line goes on unless an LF follows.
            if (i > run) sink(block.substr(run, i - run), false);
            lineStarted_ = true;
            afterCr_ = true;
            run = i + 1;
        } else {
            lineStarted_ = true;
        }
    }
    if (!ended_ && run < block.size()) sink(block.substr(run), false);
}

void TemplateLineSplitter::Finish(const Sink& sink) {
    // "a\n" gets no extra empty line here, while a lone "\r" yields one empty line.
    if (!ended_ && lineStarted_) sink({}, true);
    lineStarted_ = afterCr_ = false;
}

std::vector<std::string> SplitTemplateLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::string line;
    const TemplateLineSplitter::Sink collect = [&](std::string_view piece, bool endsLine) {
        line += piece;
        // A moved-from string has an unspecified value, so it is cleared before the next piece is
        // appended.
        if (endsLine) lines.push_back(std::move(line)), line.clear();
    };
    TemplateLineSplitter splitter;
    splitter.Feed(bytes, collect);
    splitter.Finish(collect);
    return lines;
}

TemplateDirectory::TemplateDirectory(std::filesystem::path directory, std::uintmax_t mostBytes)
    : searchPath_{std::move(directory)}, mostBytes_(mostBytes) {}

TemplateDirectory::TemplateDirectory(std::vector<std::filesystem::path> searchPath,
                                     std::uintmax_t mostBytes)
    : searchPath_(std::move(searchPath)), mostBytes_(mostBytes) {}

std::optional<std::vector<std::string>> TemplateDirectory::ReadLines(
    std::string_view fileName) const {
    if (searchPath_.empty()) return std::nullopt;
    // Stays the choice when no directory has an entry of this name.
    std::filesystem::path path = searchPath_.front() / fileName;
    for (const std::filesystem::path& directory : searchPath_) {
        std::error_code ec;
        // symlink_status: a link that leads nowhere is still the user's entry.
        if (std::filesystem::exists(std::filesystem::symlink_status(directory / fileName, ec))) {
            path = directory / fileName;
            break;
        }
    }
    // No regular file (a FIFO, a device) counts as missing.
    const CappedRead read = ReadCapped(path.string(), mostBytes_);
    switch (read.status) {
        case CappedRead::Status::NotOpened:
            return std::nullopt;
        case CappedRead::Status::TooLarge:
            throw ShownError(TooLargeMessage(fileName));
        case CappedRead::Status::Failed:
            throw ShownError("Не удалось прочитать шаблон " + path.string() + ".");
        case CappedRead::Status::Read:
            break;
    }
    return SplitTemplateLines(read.bytes);
}

}  // namespace zorvane::platform
