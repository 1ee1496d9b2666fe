#include "cli/chunk_reader.h"

#include <algorithm>
#include <array>

#include "engine/convert_line.h"

namespace zorvane::cli {

namespace {

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

ChunkReader::ChunkReader(ByteSource& in, Utf8Validator* validator, const ConversionOptions& options,
                         std::size_t size, std::size_t maxLines)
    : in_(in),
      validator_(validator),
      encoding_(validator ? Encoding::Utf8 : Encoding::Windows1251),
      size_(std::max<std::size_t>(size, 1)),
      maxLines_(std::max<std::size_t>(maxLines, 1)) {
    for (int b = 0; b < 256; ++b) {
        safeCuts_[b] = IsSafeCut(static_cast<char>(b), options, encoding_);
        safeCutsBefore_[b] = IsSafeCutBefore(static_cast<char>(b), options, encoding_);
    }
}

void ChunkReader::Fill(std::string& text, std::size_t want) {
    while (!ended_ && text.size() < want) {
        const std::size_t start = text.size();
        std::size_t got = 0;
        if (validator_) {
            raw_.resize(want - start);
            got = in_.Read(raw_.data(), raw_.size());
            std::string_view raw(raw_.data(), got);
            // The text ends at a NUL, as the window's does; what follows is not read.
            const std::size_t nul = raw.find('\0');
            if (nul != std::string_view::npos) raw = raw.substr(0, nul);
            validator_->Check(raw, text);
            if (nul != std::string_view::npos) got = 0;
        } else {
            text.resize(want);
            got = in_.Read(text.data() + start, want - start);
            const std::size_t nul = std::string_view(text.data() + start, got).find('\0');
            text.resize(start + (nul == std::string_view::npos ? got : nul));
            if (nul != std::string_view::npos) got = 0;
        }
        if (got == 0) {
            ended_ = true;
            if (validator_) validator_->Finish();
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

std::size_t ChunkReader::LastCut(std::string_view text) const {
    for (std::size_t cut = text.size(); cut > 0; --cut) {
        if (safeCuts_[static_cast<unsigned char>(text[cut - 1])]) return cut;
        if (cut < text.size() && safeCutsBefore_[static_cast<unsigned char>(text[cut])]) return cut;
    }
    return 0;
}

bool ChunkReader::Next(Chunk& chunk) {
    std::string& text = chunk.text;
    text.assign(carry_);
    carry_.clear();
    chunk.continued = continued_;
    chunk.open = false;
    chunk.context.assign(context_);
    context_.clear();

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
        std::size_t cut = LastCut(text);
        if (cut == 0) {
            // Nowhere the rules allow: cut at the end, and let the next
            // part go on from a context that stands for this one.
            cut = text.size();
            context_ = CutContext(chunk.context + text, encoding_);
        }
        carry_.assign(text, cut);
        text.resize(cut);
        chunk.open = true;
        continued_ = true;
        return true;
    }
}

}  // namespace zorvane::cli
