#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cli/byte_io.h"
#include "cli/line_splitter.h"
#include "engine/options.h"

namespace zorvane::cli {

inline constexpr std::size_t kBlockSize = std::size_t{1} << 20;

// Writes the document as it goes: frame lines as they are, input lines
// converted, each with its line end, in blocks of about blockSize bytes.  The
// bytes equal ConvertText's for the same lines, the cut at a NUL included.
// A line longer than blockSize is converted in parts, each cut where the
// conversion cannot differ from the whole line's, so memory stays bounded
// for any input that has such places (any byte but a letter or &"<>).
class DocumentStream final : public LineSink {
public:
    DocumentStream(const ConversionOptions& options, bool lf, ByteSink& out,
                   std::size_t blockSize = kBlockSize);

    void WriteLines(const std::vector<std::string>& lines);
    void Piece(std::string_view bytes, bool endsLine) override;
    // Passes on what is buffered; call once at the end.
    void Flush();

private:
    void EndLine();
    void ConvertSafePart();
    void FlushIfFull();

    ConversionOptions options_;
    std::string_view eol_;
    ByteSink& out_;
    std::size_t blockSize_;
    std::string prefix_, suffix_;  // what the engine wraps around a line's body
    std::string buffer_;           // output not yet passed on
    std::string pending_;          // the start of a line still being read
    std::string scratch_;
    std::size_t checked_ = 0;  // pending_ has no place to cut before this
    bool continued_ = false;   // part of pending_'s line has gone out already
    bool cut_ = false;         // a NUL was written: the text ends there
};

}  // namespace zorvane::cli
