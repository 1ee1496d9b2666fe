// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assembler.h"
#include "platform/files/read_limit.h"

namespace zorvane::platform {

// The lines of a template file: LF or CR LF ends a line; a CR not followed by LF is
// dropped and the line goes on; a last line without a break counts; a Ctrl-Z
// at the start of a line ends the file.  Other bytes, NUL included, are kept.
//   SplitTemplateLines("a\r\nb\rc\n\x1Ad") == {"a", "bc"}
std::vector<std::string> SplitTemplateLines(std::string_view bytes);

// The same rules over a file fed block by block, for a reader that streams a
// template of any size: each line comes in pieces, the last marked endsLine.
class TemplateLineSplitter {
public:
    using Sink = std::function<void(std::string_view piece, bool endsLine)>;

    // The pieces are views into block, valid during the call only.
    void Feed(std::string_view block, const Sink& sink);
    // Closes a last line that has no break.
    void Finish(const Sink& sink);
    // A Ctrl-Z at the start of a line has ended the file.
    bool Ended() const { return ended_; }

private:
    bool lineStarted_ = false;  // a byte of the current line was read, even a dropped CR
    bool afterCr_ = false;      // the last byte was a CR, which an LF would make a break
    bool ended_ = false;
};

// The templates as files of a directory, read afresh at every call with the
// standard library only, so it works without a QCoreApplication.  Given
// several directories, each file comes from the first one that has an entry
// of its name; a file that is there but cannot be read is not looked for
// further, so the user hears of it.
class TemplateDirectory final : public zorvane::TemplateSource {
public:
    explicit TemplateDirectory(std::filesystem::path directory,
                               std::uintmax_t mostBytes = kMostReadBytes);
    explicit TemplateDirectory(std::vector<std::filesystem::path> searchPath,
                               std::uintmax_t mostBytes = kMostReadBytes);

    // Nothing when the file cannot be opened for reading (missing, no
    // permission) or is no regular file after links are followed (a
    // directory, a device, a FIFO); ShownError, in Russian for the window, on
    // a read error after that, and when the file holds more than mostBytes,
    // counted as read.
    std::optional<std::vector<std::string>> ReadLines(std::string_view fileName) const override;

private:
    std::vector<std::filesystem::path> searchPath_;
    std::uintmax_t mostBytes_;
};

}  // namespace zorvane::platform
