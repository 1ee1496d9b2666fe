// SPDX-License-Identifier: MIT
#include "page_session.h"

#include <algorithm>
#include <cstring>

#include "detect/detect.h"
#include "engine/common_ends.h"
#include "engine/decode.h"
#include "engine/encoding.h"
#include "platform/files/template_reader.h"
#include "samples.h"

namespace zorvane::web {

namespace {

bool IsBreak(char c) { return c == '\n' || c == '\r'; }

// Frame lines are named by keys of their own range, apart from the lines'.
constexpr LineKey kFrameKeys = LineKey{1} << 63;
// Decoded lines are named by their input line's key in a range of their own,
// so that turning decoding on or off replaces every line.
constexpr LineKey kDecodedKeys = LineKey{1} << 62;

}  // namespace

void PageTemplates::Choose(std::string_view fileName, std::optional<std::string> bytes) {
    (fileName == kHeaderTemplate ? header_ : footer_) = std::move(bytes);
}

std::optional<std::vector<std::string>> PageTemplates::ReadLines(std::string_view fileName) const {
    const bool header = fileName == kHeaderTemplate;
    const std::optional<std::string>& chosen = header ? header_ : footer_;
    return platform::SplitTemplateLines(chosen ? *chosen
                                               : (header ? kSampleHeader : kSampleFooter));
}

PageSession::PageSession() = default;

// Replaces the lines an edit touched.  The lines that end, break included,
// before the first byte that differs stay, as do those that begin, with the
// break before them, inside the common end; the text between is split again.
void PageSession::SpliceLines(std::string_view text) {
    const std::string_view old = text_;
    const std::size_t oldCount = lines_.size();
    const std::size_t same = CommonPrefix(old, text);
    const std::size_t sameEnd = CommonSuffix(old, text, std::min(old.size(), text.size()) - same);

    const bool oldEndsInBreak = !old.empty() && IsBreak(old.back());
    // Lines whose next line starts at or before `same`...
    std::size_t front =
        oldCount == 0
            ? 0
            : static_cast<std::size_t>(std::upper_bound(starts_.begin() + 1, starts_.end(), same) -
                                       (starts_.begin() + 1));
    if (oldCount > 0 && front == oldCount - 1 && oldEndsInBreak && old.size() <= same) ++front;
    // ...but a lone CR there may become a CR LF, which moves the next line.
    if (front > 0 && same > 0 && old[same - 1] == '\r' &&
        (front < oldCount ? starts_[front] : old.size()) == same)
        --front;
    std::size_t back = static_cast<std::size_t>(
        starts_.end() - std::lower_bound(starts_.begin(), starts_.end(), old.size() - sameEnd + 1));
    back = std::min(back, oldCount - front);

    const std::size_t from = front < oldCount ? starts_[front] : old.size();
    const std::ptrdiff_t grown =
        static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(old.size());
    const std::size_t to = back > 0
                               ? static_cast<std::size_t>(
                                     static_cast<std::ptrdiff_t>(starts_[oldCount - back]) + grown)
                               : text.size();

    // The lines of text[from, to): CR LF, LF or a lone CR ends one, and a
    // break at the end makes no empty line after it.
    std::vector<std::size_t> newStarts;
    std::vector<std::string> newLines;
    for (std::size_t at = from; at < to;) {
        std::size_t end = at;
        while (end < to && !IsBreak(text[end])) ++end;
        newStarts.push_back(at);
        newLines.emplace_back(text.substr(at, end - at));
        if (end < to && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        at = end + 1;
    }

    const auto first = static_cast<std::ptrdiff_t>(front);
    const auto last = static_cast<std::ptrdiff_t>(oldCount - back);
    for (auto it = starts_.begin() + last; it != starts_.end(); ++it)
        *it = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(*it) + grown);
    starts_.erase(starts_.begin() + first, starts_.begin() + last);
    starts_.insert(starts_.begin() + first, newStarts.begin(), newStarts.end());
    lines_.erase(lines_.begin() + first, lines_.begin() + last);
    lines_.insert(lines_.begin() + first, std::make_move_iterator(newLines.begin()),
                  std::make_move_iterator(newLines.end()));
    keys_.erase(keys_.begin() + first, keys_.begin() + last);
    std::vector<LineKey> fresh(newLines.size());
    for (LineKey& key : fresh) key = nextKey_++;
    keys_.insert(keys_.begin() + first, fresh.begin(), fresh.end());
    text_.assign(text);
}

std::string_view PageSession::InputLine(std::size_t index) const {
    const std::string_view line = lines_[index];
    return line.substr(0, line.find('\0'));
}

// Decodes the lines that changed since the last decoding; returns how many
// lines the output has.  A line decodes on
// its own, since no reference reaches over a break.
std::size_t PageSession::DecodeLines() {
    const CommonEnds same = CommonKeys(decodedOf_, keys_);
    std::vector<std::string> fresh;
    for (std::size_t i = same.front; i < keys_.size() - same.back; ++i)
        fresh.push_back(DecodeReferences(InputLine(i)));
    const auto from = decoded_.begin() + static_cast<std::ptrdiff_t>(same.front);
    decoded_.erase(from, decoded_.end() - static_cast<std::ptrdiff_t>(same.back));
    decoded_.insert(decoded_.begin() + static_cast<std::ptrdiff_t>(same.front),
                    std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    decodedOf_ = keys_;
    // The text ends at its first NUL, as zorvane-convert reads it: a NUL that
    // starts a line ends the text at the break before.
    const std::size_t nul = text_.find('\0');
    if (nul == std::string::npos) return lines_.size();
    const auto line = std::upper_bound(starts_.begin(), starts_.end(), nul) - 1;
    return static_cast<std::size_t>(line - starts_.begin()) + (*line == nul ? 0 : 1);
}

LineEdit PageSession::Update(std::string_view text) {
    SpliceLines(text);
    errors_.clear();
    if (decoding_) {
        const std::size_t body = DecodeLines();
        std::vector<LineKey> keys(keys_.begin(), keys_.begin() + static_cast<std::ptrdiff_t>(body));
        for (LineKey& key : keys) key += kDecodedKeys;
        const CommonEnds ends = CommonKeys(shownKeys_, keys);
        const LineEdit edit{ends.front, shownKeys_.size() - ends.front - ends.back,
                            keys.size() - ends.front - ends.back, keys.size()};
        head_.clear();
        tail_.clear();
        shownKeys_ = std::move(keys);
        return edit;
    }
    std::size_t body = 0;
    if (!lines_.empty()) {
        converted_.Update(lines_, keys_, options_, Encoding::Utf8);
        body = converted_.OutputCount();
    }
    Frame frame = AssembleFrame(options_, templates_,
                                [this](const std::string& message) { errors_.push_back(message); });

    std::vector<LineKey> keys;
    keys.reserve(frame.head.size() + body + frame.tail.size());
    const auto frameKey = [this](const std::string& line) {
        const auto [it, added] =
            frameKeys_.try_emplace(line, kFrameKeys + static_cast<LineKey>(frameKeys_.size()));
        return it->second;
    };
    for (const std::string& line : frame.head) keys.push_back(frameKey(line));
    keys.insert(keys.end(), converted_.Keys().begin(),
                converted_.Keys().begin() + static_cast<std::ptrdiff_t>(body));
    for (const std::string& line : frame.tail) keys.push_back(frameKey(line));

    const CommonEnds ends = CommonKeys(shownKeys_, keys);
    LineEdit edit{ends.front, shownKeys_.size() - ends.front - ends.back,
                  keys.size() - ends.front - ends.back, keys.size()};
    head_ = std::move(frame.head);
    tail_ = std::move(frame.tail);
    shownKeys_ = std::move(keys);
    return edit;
}

std::string_view PageSession::OutputLine(std::size_t index) const {
    if (index < head_.size()) return head_[index];
    index -= head_.size();
    const std::size_t body = shownKeys_.size() - head_.size() - tail_.size();
    if (index < body) return decoding_ ? decoded_[index] : converted_.Lines()[index];
    return tail_[index - body];
}

std::string PageSession::Lines(std::size_t from, std::size_t to) const {
    to = std::min(to, LineCount());
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        out += OutputLine(i);
        out += '\n';
    }
    return out;
}

std::string PageSession::Text() const {
    std::string out;
    for (std::size_t i = 0; i < LineCount(); ++i) {
        out += OutputLine(i);
        out += "\r\n";
    }
    return out;
}

std::string PageSession::Windows1251() const {
    if (!decoding_) return Utf8AsCp1251(Text());
    // The decoded lines again, this time keeping what the code page lacks.
    std::string text;
    for (std::size_t i = 0; i < LineCount(); ++i) {
        AppendDecoded(InputLine(i), DecodeCharset::Utf8Within1251(), text);
        text += "\r\n";
    }
    return Utf8AsCp1251(text);
}

OpenedText OpenFileBytes(std::string_view bytes) {
    using detect::Charset;
    const detect::Detection found = detect::DetectFile(bytes);
    bytes.remove_prefix(found.markLength);
    std::string text;
    switch (found.charset) {
        case Charset::Utf8:
            text.assign(bytes);
            break;
        case Charset::Utf16LE:
        case Charset::Utf16BE: {
            const bool little = found.charset == Charset::Utf16LE;
            const auto unit = [&](std::size_t i) {
                const auto a = static_cast<unsigned char>(bytes[i]);
                const auto b = static_cast<unsigned char>(bytes[i + 1]);
                return static_cast<char32_t>(little ? a | b << 8 : b | a << 8);
            };
            for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
                char32_t cp = unit(i);
                if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 &&
                    unit(i + 2) < 0xE000) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
                    i += 2;
                } else if (cp >= 0xD800 && cp < 0xE000) {
                    cp = 0xFFFD;
                }
                AppendUtf8(text, cp);
            }
            break;
        }
        default: {
            const auto& page = detect::CodePage(found.charset);
            for (const char c : bytes) AppendUtf8(text, page[static_cast<unsigned char>(c)]);
        }
    }
    // The input ends at its first NUL, as the window's open takes a file.
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    return {std::move(text), std::string(detect::DisplayName(found.charset))};
}

}  // namespace zorvane::web
