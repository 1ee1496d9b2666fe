// SPDX-License-Identifier: MIT
// zorvane-convert's input stage on any bytes.  The first six bytes give the
// options (MPAscii included), the encoding, LF line ends, the stream's shape
// (bytes and lines per chunk, workers), a run of letters to put into the
// text and where, and how many bytes follow as the sizes of the blocks the
// text is fed in; the rest is the text.  Invariants:
// - LineSplitter gives the same lines in blocks as in one piece, and the lines
//   of a plain reference splitter (CR LF, LF or a lone CR; no extra line
//   after a final break); no piece holds CR or LF;
// - Utf8Validator, in the same blocks, agrees with a plain reference decoder:
//   a valid text passes unchanged but for a leading byte-order mark, which is
//   dropped, and an invalid one fails at the same line and column, for the
//   same reason;
// - ConvertStream cut into small chunks of few lines (long lines of letters
//   cut inside too) gives the bytes of ConvertText on the text's lines up to
//   its first NUL, in both encodings and under any options; for invalid UTF-8
//   it fails as the reference decoder does;
// - TextInput over the text cut into up to three files, read in blocks of
//   odd sizes, gives the text decoded up to its first NUL, for a single-byte
//   page, UTF-8 and UTF-16LE, and fails with status 2 exactly where a plain
//   decoder finds the text invalid.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "cli/convert.h"
#include "cli/failure.h"
#include "cli/line_splitter.h"
#include "cli/text_input.h"
#include "cli/utf8.h"
#include "engine/assembler.h"
#include "engine/run.h"
#include "fuzz_support.h"
#include "html_reading.h"
#include "support/string_io.h"

namespace {

using zorvane::Encoding;
using zorvane::fuzz::Details;
using zorvane::fuzz::Escaped;
using zorvane::fuzz::Expect;
using zorvane::fuzz::Fail;

class Lines final : public zorvane::cli::LineSink {
public:
    void Piece(std::string_view bytes, bool endsLine) override {
        if (bytes.find_first_of("\r\n") != std::string_view::npos) {
            Fail("a piece of a line holds CR or LF", {{"piece", Escaped(bytes)}});
        }
        current_ += bytes;
        if (endsLine) {
            lines.push_back(std::move(current_));
            current_.clear();
        }
    }
    std::vector<std::string> lines;

private:
    std::string current_;
};

std::vector<std::string> ReferenceLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(line);
            line.clear();
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += text[i];
        }
    }
    if (!text.empty() && text.back() != '\r' && text.back() != '\n') lines.push_back(line);
    return lines;
}

std::vector<std::string_view> Blocks(std::string_view text, std::string_view sizes) {
    std::vector<std::string_view> blocks;
    std::size_t at = 0;
    for (const char s : sizes) {
        if (at >= text.size()) break;
        const std::size_t n = static_cast<unsigned char>(s) % 9;  // 0 too: an empty block
        blocks.push_back(text.substr(at, n));
        at += blocks.back().size();
    }
    if (at < text.size()) blocks.push_back(text.substr(at));
    return blocks;
}

// The outcome of a check: the bytes passed on, or the failure's message.
struct Checked {
    std::string bytes;
    std::optional<std::string> failure;
    bool operator==(const Checked&) const = default;
};

std::string Show(const Checked& c) { return c.failure ? *c.failure : "ok " + Escaped(c.bytes); }

// Whether text, which starts with no complete character, is the start of
// one that the input's end cut off: the bytes its lead announces are
// missing, those there are continuation bytes, and some ending of them
// gives a character that is no overlong form, surrogate or past U+10FFFF.
bool CutOff(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead >= 0xF0 && lead < 0xF8   ? 4
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xC0 && lead < 0xE0 ? 2
                                                             : 0;
    if (length == 0 || text.size() >= length) return false;
    char32_t least = lead & (0x7F >> length);
    for (std::size_t k = 1; k < text.size(); ++k) {
        const auto b = static_cast<unsigned char>(text[k]);
        if ((b & 0xC0) != 0x80) return false;
        least = (least << 6) | (b & 0x3F);
    }
    char32_t most = least;
    for (std::size_t k = text.size(); k < length; ++k) {
        least <<= 6;
        most = (most << 6) | 0x3F;
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    const char32_t lo = std::max(least, kLeast[length]);
    const char32_t hi = std::min<char32_t>(most, 0x10FFFF);
    return lo <= hi && !(lo >= 0xD800 && hi <= 0xDFFF);
}

// The plain reading: a leading byte-order mark dropped, then character after
// character; columns count characters, lines end at CR LF, LF or a lone CR.
Checked ReferenceCheck(std::string_view text) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    const std::size_t start = text.starts_with(kMark) ? kMark.size() : 0;
    long long line = 1;
    long long column = 1;
    for (std::size_t i = start; i < text.size();) {
        const zorvane::fuzz::PlainChar c = zorvane::fuzz::PlainUtf8(text.substr(i));
        if (c.length == 0) {
            return {{},
                    "line " + std::to_string(line) + ", column " + std::to_string(column) +
                        ": invalid UTF-8" +
                        (CutOff(text.substr(i)) ? ": the input ends inside a character" : "")};
        }
        if (c.cp == '\r' || c.cp == '\n') {
            if (c.cp == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            ++line;
            column = 1;
        } else {
            ++column;
        }
        i += c.length;
    }
    return {std::string(text.substr(start)), std::nullopt};
}

Checked Check(const std::vector<std::string_view>& blocks) {
    Checked result;
    zorvane::cli::Utf8Validator validator;
    try {
        for (const std::string_view block : blocks) validator.Check(block, result.bytes);
        validator.Finish();
    } catch (const zorvane::cli::Failure& failure) {
        result.bytes.clear();  // what came out before the failure is not used
        result.failure = failure.what();
        if (failure.status() != zorvane::cli::kExitFailure) {
            Fail("invalid UTF-8 ends with another status than 2", {{"message", failure.what()}});
        }
    }
    return result;
}

// Templates with letters, a NUL, the PHP specials and a line that ends in an
// open reference.
class FixedTemplates final : public zorvane::TemplateSource {
public:
    std::optional<std::vector<std::string>> ReadLines(std::string_view fileName) const override {
        if (fileName == zorvane::kHeaderTemplate) {
            return std::vector<std::string>{"<html>", "<p title=\"\xC6 $a\\b\">\xC6&#12",
                                            std::string("x\0y", 3)};
        }
        return std::vector<std::string>{"\xE0\xE1</html>", "&#x41F"};
    }
};

void CheckStream(std::string_view text, const zorvane::cli::Settings& settings,
                 const zorvane::cli::StreamShape& shape) {
    const Encoding encoding = settings.utf8 ? Encoding::Utf8 : Encoding::Windows1251;
    const FixedTemplates templates;
    auto noErrors = [](const std::string& message) {
        Fail("the templates gave an error", {{"message", message}});
    };
    const zorvane::Frame frame =
        zorvane::AssembleFrame(settings.conversion, templates, noErrors, encoding);

    zorvane::test_support::StringSource in{std::string(text)};
    zorvane::test_support::StringSink out;
    std::optional<std::string> failure;
    try {
        zorvane::cli::ConvertStream(in, out, frame, settings, shape);
    } catch (const zorvane::cli::Failure& f) {
        failure = f.what();
    }

    // The text ends at its first NUL; UTF-8 is checked up to there.
    std::string_view used = text.substr(0, text.find('\0'));
    Checked checked;
    if (settings.utf8) {
        checked = ReferenceCheck(used);
        used = checked.bytes;
    }
    std::string expected;
    if (!checked.failure) {
        const std::vector<std::string> lines = ReferenceLines(used);
        expected = zorvane::ConvertText(zorvane::ViewsOf(lines), settings.conversion, templates,
                                        noErrors, encoding);
        if (settings.lf) {
            std::string lf;
            for (std::size_t i = 0; i < expected.size(); ++i) {
                if (expected.compare(i, 2, "\r\n") != 0) lf += expected[i];
            }
            expected = std::move(lf);
        }
    }
    Expect(failure == checked.failure && (failure || out.bytes == expected),
           "ConvertStream differs from ConvertText on the whole text", [&] {
               return Details{
                   {"options", zorvane::fuzz::Describe(settings.conversion)},
                   {"encoding", settings.utf8 ? "UTF-8" : "Windows-1251"},
                   {"line ends", settings.lf ? "LF" : "CR LF"},
                   {"shape", std::to_string(shape.chunkSize) + " bytes and " +
                                 std::to_string(shape.chunkLines) + " lines a chunk, " +
                                 std::to_string(shape.workers) + " workers"},
                   {"text", Escaped(text)},
                   {"ConvertStream", failure ? "fails: " + *failure : Escaped(out.bytes)},
                   {"ConvertText",
                    checked.failure ? "fails: " + *checked.failure : Escaped(expected)}};
           });
}

// The text as a plain decoder reads it, up to its first U+0000: UTF-8, or
// nothing when it is invalid.
std::optional<std::string> ReferenceDecode(std::string_view text,
                                           zorvane::detect::Charset charset) {
    using zorvane::detect::Charset;
    std::string out;
    if (zorvane::detect::IsSingleByte(charset)) {
        for (const char c : text) {
            if (c == '\0') break;
            zorvane::AppendUtf8(out,
                                zorvane::detect::CodePage(charset)[static_cast<unsigned char>(c)]);
        }
        return out;
    }
    if (charset == Charset::Utf8) {
        const std::string_view upToNul = text.substr(0, std::min(text.find('\0'), text.size()));
        Checked checked = ReferenceCheck(upToNul);
        if (checked.failure) return std::nullopt;
        return checked.bytes;
    }
    std::size_t i = text.starts_with("\xFF\xFE") ? 2 : 0;
    const auto unit = [&](std::size_t at) {
        return static_cast<char32_t>(static_cast<unsigned char>(text[at]) |
                                     static_cast<unsigned char>(text[at + 1]) << 8);
    };
    for (; i + 1 < text.size(); i += 2) {
        char32_t cp = unit(i);
        if (cp >= 0xDC00 && cp <= 0xDFFF) return std::nullopt;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 3 >= text.size()) return std::nullopt;
            const char32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        if (cp == 0) return out;
        zorvane::AppendUtf8(out, cp);
    }
    if (i < text.size()) return std::nullopt;  // half a code unit at the end
    return out;
}

// An open file that TextInput can name: a memory file, as /proc/self/fd/N.
class MemoryFile {
public:
    explicit MemoryFile(std::string_view bytes) : fd_(::memfd_create("input", MFD_CLOEXEC)) {
        if (fd_ < 0 ||
            ::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            Fail("no memory file", {});
        }
    }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    std::string Name() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_;
};

void CheckTextInput(std::string_view text, std::uint8_t choice, std::string_view sizes) {
    using zorvane::detect::Charset;
    static constexpr Charset kCharsets[] = {Charset::Koi8R, Charset::Ibm866, Charset::Utf8,
                                            Charset::Utf16LE};
    const Charset charset = kCharsets[choice % 4];
    std::vector<std::unique_ptr<MemoryFile>> files;
    std::vector<std::string> names;
    std::size_t at = 0;
    for (std::size_t f = 0; f < (choice >> 2) % 3; ++f) {
        const std::size_t cut = at + (sizes.size() > f ? static_cast<unsigned char>(sizes[f]) : 0);
        files.push_back(
            std::make_unique<MemoryFile>(text.substr(at, std::min(cut, text.size()) - at)));
        at = std::min(cut, text.size());
    }
    files.push_back(std::make_unique<MemoryFile>(text.substr(at)));
    for (const auto& file : files) names.push_back(file->Name());

    const std::optional<std::string> expected = ReferenceDecode(text, charset);
    std::string decoded;
    std::optional<std::string> failure;
    try {
        zorvane::cli::InputCharset from{zorvane::cli::InputCharset::Kind::Given, charset};
        zorvane::cli::TextInput in(names, from, Encoding::Utf8);
        std::string block(64, '\0');
        for (std::size_t k = 0;; ++k) {
            const std::size_t ask =
                1 + (k < sizes.size() ? static_cast<unsigned char>(sizes[k]) % 64 : 63);
            const std::size_t got = in.Read(block.data(), ask);
            if (got == 0) break;
            decoded.append(block, 0, got);
        }
    } catch (const zorvane::cli::Failure& f) {
        failure = f.what();
        if (f.status() != zorvane::cli::kExitFailure)
            Fail("invalid input ends with another status than 2", {{"message", f.what()}});
    }
    Expect(expected ? !failure && decoded == *expected : failure.has_value(),
           "TextInput disagrees with the plain decoder", [&] {
               return Details{{"charset", std::string(zorvane::detect::DisplayName(charset))},
                              {"files", std::to_string(files.size())},
                              {"text", Escaped(text)},
                              {"TextInput", failure ? "fails: " + *failure : Escaped(decoded)},
                              {"plain decoder", expected ? Escaped(*expected) : "invalid"}};
           });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) return 0;
    zorvane::cli::Settings settings;
    settings.conversion = zorvane::fuzz::OptionsFromBits(
        static_cast<std::uint32_t>(data[0] | data[1] << 8 | (data[2] & 1) << 16));
    settings.utf8 = (data[2] & 2) != 0;
    settings.lf = (data[2] & 4) != 0;
    zorvane::cli::StreamShape shape;
    // Threads cost most of a run here: only one run in eight has workers.
    shape.workers = (data[5] >> 5) == 7 ? 2 : 0;
    shape.chunkLines = (data[2] >> 4) % 6;  // 0: as many as fit
    shape.chunkSize = 1 + (data[3] & 15);
    const std::size_t letters = (data[3] >> 4) * 16;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 6, size - 6);
    const std::size_t sizeBytes = std::min<std::size_t>(data[5] % 32, rest.size());
    const std::string_view sizes = rest.substr(0, sizeBytes);
    std::string text(rest.substr(sizeBytes));
    // A long line of letters: no place to cut it unless SemiBox is on.
    std::string run;
    for (std::size_t i = 0; i < letters; ++i) run += settings.utf8 ? "Ж" : "\xC6";
    text.insert(text.size() * data[4] / 256, run);
    const std::vector<std::string_view> blocks = Blocks(text, sizes);

    auto split = [](const std::vector<std::string_view>& parts) {
        Lines sink;
        zorvane::cli::LineSplitter splitter;
        for (const std::string_view part : parts) splitter.Feed(part, sink);
        splitter.Finish(sink);
        return sink.lines;
    };
    const std::vector<std::string> whole = split({text});
    const std::vector<std::string> inBlocks = split(blocks);
    const std::vector<std::string> reference = ReferenceLines(text);
    Expect(whole == reference && inBlocks == reference,
           "LineSplitter's lines differ from the reference's", [&] {
               return Details{{"text", Escaped(text)},
                              {"blocks", std::to_string(blocks.size())},
                              {"in one piece", Escaped(whole)},
                              {"in blocks", Escaped(inBlocks)},
                              {"reference", Escaped(reference)}};
           });

    const Checked expected = ReferenceCheck(text);
    const Checked checkedWhole = Check({text});
    const Checked checkedInBlocks = Check(blocks);
    Expect(checkedWhole == expected && checkedInBlocks == expected,
           "Utf8Validator disagrees with the reference decoder", [&] {
               return Details{{"text", Escaped(text)},
                              {"blocks", std::to_string(blocks.size())},
                              {"in one piece", Show(checkedWhole)},
                              {"in blocks", Show(checkedInBlocks)},
                              {"reference", Show(expected)}};
           });

    CheckStream(text, settings, shape);
    CheckTextInput(text, data[4], sizes);
    return 0;
}
