// SPDX-License-Identifier: MIT
#include "cli/text_input.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "cli/failure.h"
#include "platform/files/system.h"

namespace zorvane::cli {

namespace {

// Gathers a sample from the start of the joined input, settles the charset on it, then hands the
// input out block by block in the form the engine takes. The constructor fills sample_ through
// ReadFiles, and ReadRaw gives those bytes out again before it goes on to the files. Read empties
// decoded_ and calls Refill for more, unless raw_ lets bytes through undecoded. Refill also notes
// in starts_ where each file begins in the joined text, which Rethrow needs to turn a position
// there into one within a file.
constexpr std::size_t kBlock = std::size_t{64} << 10;

bool IsAsciiOrCyrillicHigh(unsigned char b) { return b == 0x00 || b == 0x04; }

}  // namespace

std::optional<InputCharset> ParseInputCharset(std::string_view name) {
    if (name == "auto") return InputCharset{};
    // Tested before ParseCharset, so that these spellings ask for the byte order to be found. The
    // Utf16LE here is only a filler: the constructor does not read it for this kind.
    if (name == "utf-16" || name == "utf16" || name == "UTF-16") {
        return InputCharset{InputCharset::Kind::Utf16, detect::Charset::Utf16LE};
    }
    const std::optional<detect::Charset> charset = detect::ParseCharset(name);
    if (!charset) return std::nullopt;
    return InputCharset{InputCharset::Kind::Given, *charset};
}

// The bytes 10 04 (U+0410, little-endian) add one to little and none to big. An odd last byte is
// left out.
detect::Charset Utf16Order(std::string_view sample) {
    std::size_t little = 0, big = 0;
    for (std::size_t i = 0; i + 1 < sample.size(); i += 2) {
        little += IsAsciiOrCyrillicHigh(static_cast<unsigned char>(sample[i + 1]));
        big += IsAsciiOrCyrillicHigh(static_cast<unsigned char>(sample[i]));
    }
    return big > little ? detect::Charset::Utf16BE : detect::Charset::Utf16LE;
}

TextInput::TextInput(std::vector<std::string> names, const InputCharset& from, Encoding output)
    : names_(std::move(names)) {
    if (names_.empty()) names_.push_back("-");
    // Every file is known to open before any output, as far as opening
    // once can tell; a FIFO is left alone, since opening it twice would
    // lose its writer.
    for (const std::string& name : names_) {
        std::error_code ec;
        const auto status = std::filesystem::status(platform::PathFromUtf8(name), ec);
        // A name whose status cannot be had counts as not existing, so it is not skipped and the
        // probe below meets the error.
        if (name == "-" ||
            (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)))
            continue;
        InputFile probe(name);
    }

    sample_.resize(kSampleSize);
    std::size_t filled = 0;
    while (filled < kSampleSize) {
        const std::size_t got = ReadFiles(sample_.data() + filled, kSampleSize - filled);
        if (got == 0) break;
        filled += got;
        // Reads in a row from one file extend its span, and a new file opens another. Files of 10
        // and 5 bytes give the ends 10 and 15; an empty file gets no span.
        if (!spans_.empty() && spans_.back().file == file_) {
            spans_.back().end = filled;
        } else {
            spans_.push_back({filled, file_});
        }
    }
    // Only a read of 0 bytes stops the loop short, so an input of exactly kSampleSize bytes counts
    // as incomplete.
    const bool complete = filled < kSampleSize;
    sample_.resize(filled);
    const std::string_view sample = sample_;

    std::size_t mark = 0;
    switch (from.kind) {
        case InputCharset::Kind::Auto: {
            const detect::Detection d = detect::Detect(sample, complete);
            charset_ = d.charset;
            ascii_ = d.ascii;
            detected_ = true;
            mark = d.markLength;
            break;
        }
        case InputCharset::Kind::Utf16:
            if (sample.starts_with("\xFF\xFE")) {
                charset_ = detect::Charset::Utf16LE;
            } else if (sample.starts_with("\xFE\xFF")) {
                charset_ = detect::Charset::Utf16BE;
            } else {
                charset_ = Utf16Order(sample);
            }
            break;
        case InputCharset::Kind::Given:
            charset_ = from.charset;
            break;
    }
    if ((charset_ == detect::Charset::Utf16LE && sample.starts_with("\xFF\xFE")) ||
        (charset_ == detect::Charset::Utf16BE && sample.starts_with("\xFE\xFF"))) {
        mark = 2;
    }
    // The UTF-8 check drops a mark itself, and counts no column for it.
    if (charset_ == detect::Charset::Utf8) mark = 0;
    sampleAt_ = std::min(mark, sample_.size());

    // Settled before the branches below, because raw text needs no table: Read returns it without
    // calling Refill.
    raw_ = charset_ == detect::Charset::Windows1251 && output == Encoding::Windows1251;
    if (charset_ == detect::Charset::Utf8) {
        validator_.emplace();
    } else if (detect::IsSingleByte(charset_) && !raw_) {
        singleByte_ = true;
        const std::array<char16_t, 256>& page = detect::CodePage(charset_);
        for (int b = 0; b < 256; ++b) AppendUtf8(utf8Of_[b], page[b]);
    } else {
        bigEndian_ = charset_ == detect::Charset::Utf16BE;
    }
    // Keeps starts_ from being empty, which Refill and Rethrow rely on. Leading empty files are
    // passed over, and column 0 means that no character has been read yet.
    starts_.push_back({spans_.empty() ? 0 : spans_.front().file, 1, 0});
}

TextInput::~TextInput() = default;

std::string TextInput::NameOf(std::size_t file) const {
    return names_[file] == "-" ? "standard input" : names_[file];
}

std::string TextInput::Names() const {
    std::string all;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (i > 0) all += ", ";
        all += NameOf(i);
    }
    return all;
}

// A read of 0 bytes is taken for the end of a file, so size must not be 0. file_ changes only when
// bytes arrive, and so still names the last file that gave some once the input has ended.
std::size_t TextInput::ReadFiles(char* buffer, std::size_t size) {
    while (next_ < names_.size()) {
        if (!current_) current_ = std::make_unique<InputFile>(names_[next_]);
        const std::size_t got = current_->Read(buffer, size);
        if (got > 0) {
            file_ = next_;
            return got;
        }
        current_.reset();
        ++next_;
    }
    return 0;
}

std::size_t TextInput::ReadRaw(char* buffer, std::size_t size) {
    if (sampleAt_ < sample_.size()) {
        while (spans_[spanAt_].end <= sampleAt_) ++spanAt_;
        const SampleSpan& span = spans_[spanAt_];
        // Stops at the span's end even when more of the sample would fit, so that file_ holds for
        // all the bytes returned.
        const std::size_t n = std::min(size, span.end - sampleAt_);
        std::memcpy(buffer, sample_.data() + sampleAt_, n);
        sampleAt_ += n;
        file_ = span.file;
        return n;
    }
    return ReadFiles(buffer, size);
}

std::size_t TextInput::Read(char* buffer, std::size_t size) {
    if (raw_) {
        if (ended_ || size == 0) return 0;
        const std::size_t got = ReadRaw(buffer, size);
        ended_ = got == 0;
        return got;
    }
    // A loop, since a block may decode to nothing, as when it holds only part of a character.
    // ended_ counts only once decoded_ is used up, so the last text still goes out.
    while (decodedAt_ == decoded_.size()) {
        if (ended_) return 0;
        decoded_.clear();
        decodedAt_ = 0;
        Refill();
    }
    const std::size_t n = std::min(size, decoded_.size() - decodedAt_);
    std::memcpy(buffer, decoded_.data() + decodedAt_, n);
    decodedAt_ += n;
    return n;
}

long long TextInput::Line() const { return validator_ ? validator_->Line() : line_; }
long long TextInput::Column() const { return validator_ ? validator_->Column() : column_; }

void TextInput::Refill() {
    block_.resize(kBlock);
    const std::size_t got = ReadRaw(block_.data(), block_.size());
    if (got > 0 && file_ != starts_.back().file) {
        // A character that the last file began is the one before the new file's first.
        const bool begun = validator_ ? !validator_->Pending().empty() : !carry_.empty();
        // If "ab" and the byte D0 end one file, Column() is 2 and begun makes it 3. A fault in
        // that split character is reported at column 3, not past this start, and so falls to the
        // earlier file.
        starts_.push_back({file_, Line(), Column() + begun});
    }
    std::string_view bytes(block_.data(), got);
    bool end = got == 0;
    try {
        if (singleByte_ || validator_) {
            // U+0000 is the byte 0 in these, and the text ends there.
            if (const void* nul = std::memchr(bytes.data(), '\0', bytes.size())) {
                bytes = bytes.substr(
                    0, static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data()));
                // Later files are dropped too. A UTF-8 character cut short by the zero byte still
                // fails in Finish.
                end = true;
            }
        }
        if (validator_) {
            validator_->Check(bytes, decoded_);
            if (end) validator_->Finish();
        } else if (singleByte_) {
            DecodeSingleByte(bytes);
        } else {
            DecodeUtf16(bytes);
            end = end || ended_;
            if (end) FinishUtf16();
        }
    } catch (const InputError& e) {
        Rethrow(e);
    }
    if (end) ended_ = true;
}

void TextInput::DecodeSingleByte(std::string_view bytes) {
    // Written in place: at most three bytes of UTF-8 for each.
    const std::size_t start = decoded_.size();
    decoded_.resize(start + 3 * bytes.size());
    char* out = decoded_.data() + start;
    for (const char c : bytes) {
        const std::string& utf8 = utf8Of_[static_cast<unsigned char>(c)];
        out[0] = utf8[0];
        if (utf8.size() > 1) {
            out[1] = utf8[1];
            if (utf8.size() > 2) out[2] = utf8[2];
        }
        out += utf8.size();
    }
    decoded_.resize(static_cast<std::size_t>(out - decoded_.data()));
}

void TextInput::DecodeUtf16(std::string_view bytes) {
    // Declared out here because bytes points into it until the function returns.
    std::string joined;
    if (!carry_.empty()) {
        joined = carry_;
        joined += bytes;
        bytes = joined;
        carry_.clear();
    }
    const auto unit = [&](std::size_t at) {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return static_cast<char32_t>(bigEndian_ ? (first << 8 | second) : (second << 8 | first));
    };
    std::size_t i = 0;
    while (i + 2 <= bytes.size()) {
        char32_t cp = unit(i);
        std::size_t length = 2;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 4 > bytes.size()) break;  // its other half comes with the next block
            const char32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                throw InputError(line_, column_ + 1, "invalid UTF-16");
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, which counts as one column.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            length = 4;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            throw InputError(line_, column_ + 1, "invalid UTF-16");
        }
        if (cp == 0) {
            ended_ = true;
            return;
        }
        if (cp == '\r') {
            ++line_;
            column_ = 0;
        } else if (cp == '\n') {
            // afterCr_ outlives the call, so a CR LF split between two blocks is still one break.
            if (!afterCr_) ++line_;
            column_ = 0;
        } else {
            ++column_;
        }
        afterCr_ = cp == '\r';
        AppendUtf8(decoded_, cp);
        i += length;
    }
    carry_.assign(bytes.substr(i));
}

// At the end of input DecodeUtf16 gets no bytes and puts an unfinished character back into carry_,
// where this finds it. After U+0000 carry_ is empty.
void TextInput::FinishUtf16() {
    if (!carry_.empty()) {
        throw InputError(line_, column_ + 1, "invalid UTF-16: the input ends inside a character");
    }
}

void TextInput::Rethrow(const InputError& e) const {
    // The file the character begins in: the last that began before it.
    auto start = starts_.rbegin();
    // The test is strict because a start holds the position of the last character before the file.
    // The first entry takes whatever no later one does.
    while (start + 1 != starts_.rend() &&
           !(e.line() > start->line || (e.line() == start->line && e.column() > start->column))) {
        ++start;
    }
    const long long line = e.line() - start->line + 1;
    const long long column = e.line() == start->line ? e.column() - start->column : e.column();
    // Under auto the sample said UTF-8; the rest may say otherwise.
    const std::string hint =
        detected_ ? " (the start of the input read as UTF-8; --from names its charset)" : "";
    throw Failure(kExitFailure, NameOf(start->file) + ":" + std::to_string(line) + ":" +
                                    std::to_string(column) + ": " + e.reason() + hint);
}

}  // namespace zorvane::cli
