#include "cli/chunk_reader.h"

#include <algorithm>
#include <array>

#include "engine/chartable.h"

namespace zorvane::cli {

namespace {

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

// After these bytes a line may be cut: they are never an open reference.
const std::array<bool, 256>& SafeCuts() {
    static const auto table = [] {
        std::array<bool, 256> safe{};
        for (int b = 0; b < 256; ++b) safe[b] = CharIndex(static_cast<unsigned char>(b)) < 0;
        return safe;
    }();
    return table;
}

}  // namespace

ChunkReader::ChunkReader(ByteSource& in, Utf8Decoder* decoder, std::size_t size,
                         std::size_t maxLines)
    : in_(in),
      decoder_(decoder),
      size_(std::max<std::size_t>(size, 1)),
      maxLines_(std::max<std::size_t>(maxLines, 1)) {}

void ChunkReader::Fill(std::string& text, std::size_t want) {
    while (!ended_ && text.size() < want) {
        const std::size_t start = text.size();
        std::size_t got = 0;
        if (decoder_) {
            raw_.resize(want - start);
            got = in_.Read(raw_.data(), raw_.size());
            decoder_->Decode(std::string_view(raw_.data(), got), text);
        } else {
            text.resize(want);
            got = in_.Read(text.data() + start, want - start);
            text.resize(start + got);
        }
        if (got == 0) {
            ended_ = true;
            if (decoder_) decoder_->Finish();
        }
        if (skipLf_ && text.size() > start) {
            skipLf_ = false;
            if (text[start] == '\n') text.erase(start, 1);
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

bool ChunkReader::Next(Chunk& chunk) {
    std::string& text = chunk.text;
    text.assign(carry_);
    carry_.clear();
    chunk.continued = continued_;
    chunk.open = false;

    for (std::size_t want = size_;; want *= 2) {
        Fill(text, want);
        const std::size_t limit = LineLimit(text);
        if (ended_ && limit == text.size()) {
            // A line cut before the end still needs its own end.
            const bool any = !text.empty() || continued_;
            continued_ = false;
            return any;
        }
        const auto head = text.rbegin() + static_cast<std::ptrdiff_t>(text.size() - limit);
        const auto lastBreak = std::find_if(head, text.rend(), IsBreak);
        if (lastBreak != text.rend()) {
            auto cut = static_cast<std::size_t>(text.rend() - lastBreak);
            if (text[cut - 1] == '\r' && cut < text.size() && text[cut] == '\n') ++cut;
            skipLf_ = cut == text.size() && text.back() == '\r';
            carry_.assign(text, cut);
            text.resize(cut);
            continued_ = false;
            return true;
        }
        const auto& safe = SafeCuts();
        const auto lastSafe = std::find_if(text.rbegin(), text.rend(), [&safe](char c) {
            return safe[static_cast<unsigned char>(c)];
        });
        if (lastSafe != text.rend()) {
            const auto cut = static_cast<std::size_t>(text.rend() - lastSafe);
            carry_.assign(text, cut);
            text.resize(cut);
            chunk.open = true;
            continued_ = true;
            return true;
        }
        // Nowhere to cut: a line of letters, taken whole however long.
    }
}

}  // namespace zorvane::cli
