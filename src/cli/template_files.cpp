// SPDX-License-Identifier: MIT
#include "cli/template_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/document_output.h"
#include "cli/failure.h"
#include "platform/files/system.h"
#include "platform/files/template_reader.h"

namespace zorvane::cli {

// Puts template files around the converted document. ReadLines finds and opens a template, Head
// reads its beginning, and Stream converts it and writes it out piece by piece. The descriptor
// passes between them in open_, so Head and Stream give nothing for a name that ReadLines has not
// opened. Stream reads on from the descriptor's current position, so streaming a template again
// takes another ReadLines first. WriteHead and WriteTail place the streamed template among the
// frame's lines.
TemplateFiles::TemplateFiles(std::vector<std::filesystem::path> searchPath)
    : searchPath_(std::move(searchPath)) {}

std::filesystem::path TemplateFiles::PathOf(std::string_view fileName) const {
    // As the window looks: the first folder that has an entry of the name.
    for (const std::filesystem::path& directory : searchPath_) {
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link counts as an entry and hides a
        // file of the same name in later folders; ReadLines then reports the template missing.
        if (std::filesystem::exists(std::filesystem::symlink_status(directory / fileName, ec)))
            return directory / fileName;
    }
    // With no entry anywhere the first folder's path is returned, or the bare name, relative to
    // the current directory, when there are no folders.
    return searchPath_.empty() ? std::filesystem::path(fileName) : searchPath_.front() / fileName;
}

TemplateFiles::~TemplateFiles() {
    // open_ owns its descriptors: each is closed here or when ReadLines opens the same name again.
    for (const auto& [name, fd] : open_) platform::CloseFile(fd);
}

std::optional<std::vector<std::string>> TemplateFiles::ReadLines(std::string_view fileName) const {
    // A repeated call drops the old descriptor and searches afresh, so the next Stream starts at
    // the beginning of the file.
    if (const auto known = open_.find(fileName); known != open_.end()) {
        platform::CloseFile(known->second);
        open_.erase(known);
    }
    const std::filesystem::path path = PathOf(fileName);
    // A FIFO would hold the open up, so it is not opened at all; what is
    // opened is checked again, in case the name changed in between.
    const auto missing = [&] {
        // A name is recorded once, however often it is asked for.
        if (std::find(missing_.begin(), missing_.end(), fileName) == missing_.end())
            missing_.emplace_back(fileName);
        return std::nullopt;
    };
    std::error_code ec;
    if (fileName.empty() || !std::filesystem::is_regular_file(path, ec)) return missing();
    const int fd = platform::OpenForReading(path, true);
    if (fd < 0) return missing();
    if (!platform::IsRegularFile(fd)) {
        platform::CloseFile(fd);
        return missing();
    }
    open_.emplace(std::string(fileName), fd);
    // The empty list only says that the template was found, unlike nullopt; its text comes later,
    // from Stream, and is not held in memory.
    return std::vector<std::string>{};
}

std::string TemplateFiles::Head(std::string_view fileName, std::size_t size) const {
    const auto file = open_.find(fileName);
    if (file == open_.end()) return "";
    std::string head(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        // A read may return less than asked, so the loop goes on from what it has: with size 1000
        // and 300 bytes got, it asks for 700 at offset 300.
        const std::ptrdiff_t n = platform::ReadAt(file->second, head.data() + got, size - got,
                                                  static_cast<std::int64_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // a read error shows again, and is reported, in Stream
        got += static_cast<std::size_t>(n);
    }
    // A file shorter than size gives a shorter head, without the zero padding.
    head.resize(got);
    return head;
}

void TemplateFiles::Stream(std::string_view fileName, const ConversionOptions& options,
                           Encoding encoding, DocumentOutput& document) const {
    const auto file = open_.find(fileName);
    if (file == open_.end()) return;
    TemplateLineConverter converter(options, encoding);
    platform::TemplateLineSplitter splitter;
    std::string line;  // the converted part of the current line not yet written
    bool begun = false;
    const platform::TemplateLineSplitter::Sink sink = [&](std::string_view piece, bool endsLine) {
        // A line may arrive in several pieces, and the converter keeps its state across them: for
        // two pieces Begin runs once, Piece twice and End once.
        if (!begun) converter.Begin(line);
        begun = true;
        converter.Piece(piece, line);
        if (endsLine) {
            converter.End(line);
            begun = false;
        }
        document.WriteLinePart(line, endsLine);
        line.clear();
    };
    std::string block(std::size_t{1} << 16, '\0');
    while (!splitter.Ended()) {
        const std::ptrdiff_t n = platform::ReadSome(file->second, block.data(), block.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            // Lines converted before the error have already been passed to document by then.
            throw Failure(kExitFailure, "cannot read the template " +
                                            platform::Utf8FromPath(PathOf(fileName)) + ": " +
                                            std::strerror(errno));
        }
        if (n == 0) break;
        splitter.Feed(std::string_view(block.data(), static_cast<std::size_t>(n)), sink);
    }
    splitter.Finish(sink);
}

namespace {

void WriteAround(DocumentOutput& document, const std::vector<std::string>& lines, std::size_t at,
                 const TemplateFiles* templates, std::string_view fileName,
                 const ConversionOptions& options, Encoding encoding) {
    if (!templates) {
        document.WriteLines(lines);
        return;
    }
    // A position past the end puts the template after the last line. With five lines, 2 gives two
    // lines, the template, then three lines; 9 is cut to 5.
    at = std::min(at, lines.size());
    document.WriteLines({lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(at)});
    templates->Stream(fileName, options, encoding, document);
    document.WriteLines({lines.begin() + static_cast<std::ptrdiff_t>(at), lines.end()});
}

}  // namespace

std::vector<std::filesystem::path> TemplateSearchPath(
    const std::vector<std::filesystem::path>& folders, Encoding encoding) {
    if (encoding != Encoding::Utf8) return folders;
    std::vector<std::filesystem::path> path;
    for (const std::filesystem::path& folder : folders) {
        // Folders A and B become A/utf-8, A, B/utf-8, B, so a plain template in A still wins over
        // a UTF-8 one in B.
        path.push_back(folder / "utf-8");
        path.push_back(folder);
    }
    return path;
}

void WriteHead(DocumentOutput& document, const Frame& frame, const TemplateFiles* templates,
               const ConversionOptions& options, Encoding encoding) {
    WriteAround(document, frame.head, frame.headerAt, templates, kHeaderTemplate, options,
                encoding);
}

void WriteTail(DocumentOutput& document, const Frame& frame, const TemplateFiles* templates,
               const ConversionOptions& options, Encoding encoding) {
    WriteAround(document, frame.tail, frame.footerAt, templates, kFooterTemplate, options,
                encoding);
}

}  // namespace zorvane::cli
