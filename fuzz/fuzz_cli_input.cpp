// zorvane-convert's input stage on any bytes, fed in random blocks.  The last
// bytes of the input give the block sizes; the rest is the text.  Invariants:
// - LineSplitter gives the same lines in blocks as in one piece, and the lines
//   of a plain reference splitter (CR LF, LF or a lone CR; no extra line
//   after a final break); no piece holds CR or LF;
// - Utf8Decoder, in the same blocks, agrees with a plain reference decoder: a
//   valid text decodes to the Windows-1251 bytes of its characters, and an
//   invalid one fails at the same line and column, for the same reason.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/failure.h"
#include "cli/line_splitter.h"
#include "cli/utf8.h"
#include "fuzz_support.h"
#include "platform/core/codec.h"

namespace {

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

// The outcome of a decode: the bytes, or where and why it failed.
struct Decoding {
    std::string bytes;
    std::optional<std::string> failure;  // "line L, column C: invalid" or "...: unmappable"
    bool operator==(const Decoding&) const = default;
};

std::string Where(long long line, long long column, bool invalid) {
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
           (invalid ? "invalid" : "unmappable");
}

// Table 3-7 of the Unicode standard, the long way round: take the sequence the
// lead byte announces, then reject overlong forms, surrogates and what lies past
// U+10FFFF.  Columns count characters, lines end at CR LF, LF or a lone CR.
Decoding ReferenceDecode(std::string_view text) {
    Decoding result;
    long long line = 1;
    long long column = 1;
    auto fail = [&](bool invalid) { return Decoding{{}, Where(line, column, invalid)}; };
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t cp = 0;
        if (lead < 0x80) {
            length = 1;
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            cp = lead & 0x07;
        } else {
            return fail(true);
        }
        if (i + static_cast<std::size_t>(length) > text.size()) {
            return fail(true);
        }
        for (int k = 1; k < length; ++k) {
            const auto b = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((b & 0xC0) != 0x80) {
                return fail(true);
            }
            cp = (cp << 6) | (b & 0x3F);
        }
        static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            return fail(true);
        }
        const auto byte = zorvane::platform::UnicodeToCp1251(cp);
        if (!byte) {
            return fail(false);
        }
        result.bytes += static_cast<char>(*byte);
        if (cp == '\r' || cp == '\n') {
            const bool crLf = cp == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
            if (crLf) result.bytes += '\n';
            i += crLf ? 2 : 1;
            ++line;
            column = 1;
            continue;
        }
        i += static_cast<std::size_t>(length);
        ++column;
    }
    return result;
}

// The decoder's message with its reason reduced to the reference's two words.
std::string Normalised(const std::string& message) {
    const std::size_t colon = message.find(": ");
    const bool invalid = message.find("invalid UTF-8") != std::string::npos;
    const bool unmappable = message.find("has no Windows-1251 form") != std::string::npos;
    if (colon == std::string::npos || invalid == unmappable) {
        Fail("the decoder's message has no known form", {{"message", Escaped(message)}});
    }
    return message.substr(0, colon + 2) + (invalid ? "invalid" : "unmappable");
}

Decoding Decode(const std::vector<std::string_view>& blocks) {
    // A decoder builds its lookup table when made: copy a fresh one instead.
    static const zorvane::cli::Utf8Decoder fresh;
    Decoding result;
    zorvane::cli::Utf8Decoder decoder = fresh;
    try {
        for (const std::string_view block : blocks) decoder.Decode(block, result.bytes);
        decoder.Finish();
    } catch (const zorvane::cli::Failure& failure) {
        result.bytes.clear();  // what came out before the failure is not used
        result.failure = Normalised(failure.what());
    }
    return result;
}

std::string Show(const Decoding& d) { return d.failure ? *d.failure : "ok " + Escaped(d.bytes); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    // The last byte says how many bytes before it are block sizes.
    const std::size_t sizeBytes = size == 0 ? 0 : static_cast<unsigned char>(all.back()) % 32;
    const std::size_t textSize = size == 0 ? 0 : size - 1 - std::min(sizeBytes, size - 1);
    const std::string_view text = all.substr(0, textSize);
    const std::string_view sizes = all.substr(textSize, size - textSize - (size == 0 ? 0 : 1));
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

    const Decoding expected = ReferenceDecode(text);
    const Decoding decodedWhole = Decode({text});
    const Decoding decodedInBlocks = Decode(blocks);
    Expect(decodedWhole == expected && decodedInBlocks == expected,
           "Utf8Decoder disagrees with the reference decoder", [&] {
               return Details{{"text", Escaped(text)},
                              {"blocks", std::to_string(blocks.size())},
                              {"in one piece", Show(decodedWhole)},
                              {"in blocks", Show(decodedInBlocks)},
                              {"reference", Show(expected)}};
           });
    return 0;
}
