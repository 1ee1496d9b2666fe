// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cli/byte_io.h"

namespace zorvane::cli {

inline constexpr std::size_t kBlockSize = std::size_t{1} << 20;

// The document on its way out, in order: frame lines gathered into blocks of
// about blockSize bytes, converted chunks passed on as they come.
class DocumentOutput {
public:
    DocumentOutput(ByteSink& out, bool lf, std::size_t blockSize = kBlockSize);

    // Frame lines, each with its line end.
    void WriteLines(const std::vector<std::string>& lines);
    // A piece of a frame line, the line end after the last.
    void WriteLinePart(std::string_view bytes, bool endsLine);
    // A chunk's output.
    void WriteConverted(std::string_view bytes);
    // Passes on what is gathered; call once at the end.
    void Flush();

private:
    ByteSink& out_;
    std::string_view eol_;
    std::size_t blockSize_;
    std::string buffer_;  // frame lines not yet passed on
};

}  // namespace zorvane::cli
