// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assembler.h"

namespace zorvane::cli {

class DocumentOutput;

// The header and footer templates, each from the first folder of a search
// path that has it, streamed into the
// document line by line and piece by piece, so that a template of any size
// takes bounded memory.  AssembleFrame sees each file as one with no lines:
// it learns only whether the file can be opened, and where its lines go.
class TemplateFiles final : public TemplateSource {
public:
    explicit TemplateFiles(std::vector<std::filesystem::path> searchPath);
    ~TemplateFiles() override;
    TemplateFiles(const TemplateFiles&) = delete;
    TemplateFiles& operator=(const TemplateFiles&) = delete;

    // Opens the file and keeps it open for Stream; nothing when it
    // cannot be opened or is no regular file after links are followed.
    std::optional<std::vector<std::string>> ReadLines(std::string_view fileName) const override;

    // The first size bytes of a file that ReadLines opened; "" for another.
    std::string Head(std::string_view fileName, std::size_t size) const;
    // Where a file is, or would be: in the first folder that has it.
    std::filesystem::path PathOf(std::string_view fileName) const;
    // The files ReadLines could not open, in the order asked for.
    const std::vector<std::string>& Missing() const { return missing_; }
    const std::vector<std::filesystem::path>& SearchPath() const { return searchPath_; }

    // Writes the lines of a file that ReadLines opened, as template lines
    // under options, each with its line end.  Throws Failure on a read error.
    void Stream(std::string_view fileName, const ConversionOptions& options, Encoding encoding,
                DocumentOutput& document) const;

private:
    std::vector<std::filesystem::path> searchPath_;
    mutable std::map<std::string, int, std::less<>> open_;  // file name to descriptor
    mutable std::vector<std::string> missing_;
};

// The folders to look in for an output in encoding: for UTF-8, each folder's
// utf-8 subfolder before it, where the installed samples keep a header that
// declares UTF-8.
std::vector<std::filesystem::path> TemplateSearchPath(
    const std::vector<std::filesystem::path>& folders, Encoding encoding);

// The frame's head and tail, each with its template's lines streamed in at
// their place when templates is given; otherwise the frame holds them.
void WriteHead(DocumentOutput& document, const Frame& frame, const TemplateFiles* templates,
               const ConversionOptions& options, Encoding encoding);
void WriteTail(DocumentOutput& document, const Frame& frame, const TemplateFiles* templates,
               const ConversionOptions& options, Encoding encoding);

}  // namespace zorvane::cli
