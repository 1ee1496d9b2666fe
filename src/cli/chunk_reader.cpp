// SPDX-License-Identifier: MIT
#include "cli/chunk_reader.h"

#include <algorithm>
#include <cstring>

namespace zorvane::cli {

namespace {

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

ChunkReader::ChunkReader(ByteSource& in, Encoding encoding, Utf8Validator* validator,
                         const ConversionOptions& options, std::size_t size, std::size_t maxLines)
    : in_(in),
      validator_(validator),
      encoding_(encoding),
      converter_(options, encoding),
      size_(std::max<std::size_t>(size, 1)),
      maxLines_(std::max<std::size_t>(maxLines, 1)) {}

void ChunkReader::Fill(ByteBuffer& text, std::size_t want) {
    while (!ended_ && text.size() < want) {
        const std::size_t start = text.size();
        const std::size_t ask = want - start;
        // Read straight into the chunk's room; UTF-8 is checked where it lands,
        // behind the bytes of a character that the last block cut off.
        const std::string_view pending = validator_ ? validator_->Pending() : std::string_view();
        char* const block = text.Room(pending.size() + ask);
        if (!pending.empty()) std::memcpy(block, pending.data(), pending.size());
        char* const read = block + pending.size();
        std::size_t got = in_.Read(read, ask);
        // The text ends at a NUL, as the window's does; what follows is not read.
        const void* const nul = got > 0 ? std::memchr(read, '\0', got) : nullptr;
        const char* const end = nul ? static_cast<const char*>(nul) : read + got;
        if (nul) got = 0;
        if (validator_) {
            text.SetEnd(block +
                        validator_->CheckInPlace(block, static_cast<std::size_t>(end - block)));
        } else {
            text.SetEnd(end);
        }
        if (got == 0) {
            ended_ = true;
            if (validator_) validator_->Finish();
        }
        if (skipLf_ && text.size() > start) {
            skipLf_ = false;
            if (text.data()[start] == '\n') text.Erase(start, 1);
        }
    }
}

std::size_t ChunkReader::LineLimit(std::string_view text) const {
    // Break bytes are counted, so a CR LF counts twice: a chunk may get fewer
    // lines than it could, never more.
    if (text.size() <= maxLines_) return text.size();
    const auto breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n') +
                                                 std::count(text.begin(), text.end(), '\r'));
    if (breaks <= maxLines_) return text.size();
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsBreak(text[i]) && ++seen > maxLines_) return i;
    }
    return text.size();
}

std::size_t ChunkReader::LastCut(std::string_view text) const {
    if (encoding_ != Encoding::Utf8) return text.size();
    // The end may fall inside a character.  A character starts at a byte that
    // continues none, or at a continuation byte with three more before it,
    // which no lead byte can reach: it stands on its own.
    const auto continues = [&](std::size_t i) {
        return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    };
    for (std::size_t cut = text.size(); cut-- > 1;) {
        if (!continues(cut)) return cut;
        if (cut >= 3 && continues(cut - 1) && continues(cut - 2) && continues(cut - 3)) return cut;
    }
    return 0;
}

bool ChunkReader::Next(Chunk& chunk) {
    ByteBuffer& text = chunk.text;
    text.Assign(carry_);
    carry_.clear();
    chunk.continued = continued_;
    chunk.open = false;
    chunk.state = state_;
    state_ = {};

    for (std::size_t want = size_;; want *= 2) {
        Fill(text, want);
        const std::string_view bytes = text.View();
        const std::size_t limit = LineLimit(bytes);
        if (ended_ && limit == bytes.size()) {
            // A line cut before the end still needs its own end.
            const bool any = !bytes.empty() || continued_;
            continued_ = false;
            return any;
        }
        const auto head = bytes.rbegin() + static_cast<std::ptrdiff_t>(bytes.size() - limit);
        const auto lastBreak = std::find_if(head, bytes.rend(), IsBreak);
        if (lastBreak != bytes.rend()) {
            auto cut = static_cast<std::size_t>(bytes.rend() - lastBreak);
            if (bytes[cut - 1] == '\r' && cut < bytes.size() && bytes[cut] == '\n') ++cut;
            skipLf_ = cut == bytes.size() && bytes.back() == '\r';
            carry_.assign(bytes.substr(cut));
            text.Truncate(cut);
            continued_ = false;
            return true;
        }
        const std::size_t cut = LastCut(bytes);
        if (cut == 0) continue;  // not one whole character yet
        state_ = converter_.StateAfter(bytes.substr(0, cut), chunk.state);
        carry_.assign(bytes.substr(cut));
        text.Truncate(cut);
        chunk.open = true;
        continued_ = true;
        return true;
    }
}

}  // namespace zorvane::cli
