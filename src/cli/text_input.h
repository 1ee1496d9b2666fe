// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/byte_io.h"
#include "cli/failure.h"
#include "cli/utf8.h"
#include "detect/detect.h"
#include "engine/encoding.h"

namespace zorvane::cli {

// What --from asks for: whatever the detector finds, UTF-16 in the byte
// order its text shows, or one charset.
struct InputCharset {
    enum class Kind { Auto, Utf16, Given };
    Kind kind = Kind::Auto;
    detect::Charset charset = detect::Charset::Windows1251;  // for Given
};

// "auto", "utf-16" or a charset by any name ParseCharset knows.
std::optional<InputCharset> ParseInputCharset(std::string_view name);

// The bytes read before the charset is decided.
inline constexpr std::size_t kSampleSize = std::size_t{64} << 10;

// UTF-16 without a byte-order mark: the order in which more of the sample's
// code units are ASCII or Cyrillic (high byte 0x00 or 0x04), little-endian
// on a tie.
detect::Charset Utf16Order(std::string_view sample);

// The input as the engine reads it: the named files one after another, as
// cat gives them ("-" is standard input), decoded.  The charset is decided
// on a sample of the first kSampleSize bytes, which is kept and given out
// first, so standard input is read once.  Windows-1251 text for a
// Windows-1251 output is passed on as it is; everything else becomes UTF-8,
// already checked, without its byte-order mark, and ends at its first
// U+0000.  Invalid input throws Failure naming the file, the line and the
// column there: "notes.txt:2:5: invalid UTF-8".
class TextInput final : public ByteSource {
public:
    // Opens the first file and reads the sample; the others are opened once
    // here to learn that they can be, and again in their turn.  Throws
    // Failure for a file that cannot be opened or read.
    TextInput(std::vector<std::string> names, const InputCharset& from, Encoding output);
    ~TextInput() override;
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    detect::Charset charset() const { return charset_; }
    // No byte above 0x7F in the sample: every charset reads it alike.
    bool ascii() const { return ascii_; }
    // What the engine gets: Windows-1251 only when input and output are.
    Encoding engine() const { return raw_ ? Encoding::Windows1251 : Encoding::Utf8; }
    // The files as messages name them, "standard input" for "-".
    std::string Names() const;

    std::size_t Read(char* buffer, std::size_t size) override;

private:
    struct FileStart {
        std::size_t file;
        long long line, column;  // where the text was when the file began
    };
    struct SampleSpan {
        std::size_t end;  // offset in sample_ where the file's bytes end
        std::size_t file;
    };

    // Up to size raw bytes, all of one file, whose index goes to file_; 0 at
    // the end of the last file.
    std::size_t ReadRaw(char* buffer, std::size_t size);
    std::size_t ReadFiles(char* buffer, std::size_t size);
    // Decodes the next raw block into decoded_.
    void Refill();
    void DecodeSingleByte(std::string_view bytes);
    void DecodeUtf16(std::string_view bytes);
    void FinishUtf16();
    long long Line() const;
    long long Column() const;
    // An InputError of the text as a whole, as a Failure naming the file.
    [[noreturn]] void Rethrow(const InputError& e) const;
    std::string NameOf(std::size_t file) const;

    std::vector<std::string> names_;
    std::unique_ptr<InputFile> current_;
    std::size_t next_ = 0;  // the file ReadFiles reads or opens next
    std::size_t file_ = 0;  // the file of the last raw bytes
    std::string sample_;
    std::vector<SampleSpan> spans_;
    std::size_t sampleAt_ = 0;
    std::size_t spanAt_ = 0;  // the span of sampleAt_

    detect::Charset charset_ = detect::Charset::Windows1251;
    bool ascii_ = false;
    bool detected_ = false;  // the charset is the detector's
    bool raw_ = false;
    bool ended_ = false;

    std::vector<FileStart> starts_;
    std::string block_;
    std::string decoded_;
    std::size_t decodedAt_ = 0;
    std::optional<Utf8Validator> validator_;
    std::array<std::string, 256> utf8Of_;  // a single-byte charset's bytes as UTF-8
    bool singleByte_ = false;
    bool bigEndian_ = false;
    std::string carry_;  // bytes of a UTF-16 character that the block cut off
    long long line_ = 1, column_ = 0;
    bool afterCr_ = false;
};

}  // namespace zorvane::cli
