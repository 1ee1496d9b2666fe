#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/byte_io.h"
#include "cli/utf8.h"

namespace zorvane::cli {

inline constexpr std::size_t kBlockSize = std::size_t{1} << 20;

// Cuts bytes at their first NUL: the text ends there, as in the window.
// Returns whether there was one.
bool CutAtNul(std::string& bytes);

// The document on its way out, in order: frame lines gathered into blocks of
// about blockSize bytes, converted chunks passed on as they come.  Nothing
// goes out from the first NUL on.
class DocumentOutput {
public:
    // With utf8 the frame lines are encoded here; chunks come encoded.
    DocumentOutput(ByteSink& out, bool utf8, bool lf, std::size_t blockSize = kBlockSize);

    // Frame lines, each with its line end.
    void WriteLines(const std::vector<std::string>& lines);
    // A chunk's output, already cut by CutAtNul: endsText is what it returned.
    void WriteConverted(std::string_view bytes, bool endsText);
    // Passes on what is gathered; call once at the end.
    void Flush();

private:
    ByteSink& out_;
    std::optional<Utf8Output> utf8_;
    std::string_view eol_;
    std::size_t blockSize_;
    std::string buffer_;  // frame lines not yet passed on
    bool cut_ = false;    // a NUL went by: the text has ended
};

}  // namespace zorvane::cli
