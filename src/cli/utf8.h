// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/simd.h"

namespace zorvane::cli {

// Checks UTF-8 input block by block, a character may straddle two blocks, and
// passes it on unchanged but for a byte-order mark at the very start, which is
// dropped.  Invalid UTF-8 (overlong forms, surrogates, code points above
// U+10FFFF, stray or missing continuation bytes) throws InputError naming the
// line and the column, both from 1, the column counted in characters.  Lines
// end as LineSplitter ends them.
class Utf8Validator {
public:
    // With AVX2 where simd allows it (the process's ZORVANE_SIMD choice
    // unless a test asks for a path), else a character at a time; both give
    // the same answers.  The processor must have simd.
    explicit Utf8Validator(Simd simd = ChosenSimd());
    // The path it takes: Simd::Avx2 or Simd::None.
    Simd Path() const { return path_; }
    // Appends the bytes of the complete characters in bytes to out; those of
    // a character cut off by the block's end follow with the next block.
    void Check(std::string_view bytes, std::string& out);
    // The same check for a caller that reads into storage of its own, so
    // that no block is copied: the size bytes at text are a block behind the
    // bytes of Pending(), which the caller put there first.  Returns how many
    // bytes at text are complete characters, a byte-order mark moved out.
    std::size_t CheckInPlace(char* text, std::size_t size);
    // The bytes of a character cut off by the last block's end.
    std::string_view Pending() const { return pending_; }
    // A character cut off by the end of the input is invalid too.
    void Finish();
    // Where the checked characters end: the line, and the characters of it so far.
    long long Line() const { return line_; }
    long long Column() const { return column_; }

private:
    // Checks whole 32-byte runs of text[0, size) with vector instructions
    // when the processor has them; the checked characters before the
    // returned offset are valid and counted, the rest is left to Scan.
    std::size_t CheckWide(const char* text, std::size_t size);
    // Checks text[0, size) a character at a time, counts it and returns the
    // bytes of its complete characters.
    std::size_t Scan(const char* text, std::size_t size);
    // Where the characters of a checked block leave the line and column.
    void Count(const char* text, std::size_t size);
    // Fails for the character that begins at text[at], after the checked
    // characters before it.
    [[noreturn]] void Fail(const char* text, std::size_t at, const std::string& what);

    Simd path_;
    long long line_ = 1;
    long long column_ = 0;  // characters of the current line so far
    bool afterCr_ = false;
    bool atStart_ = true;  // nothing but a part of a byte-order mark seen yet
    std::string pending_;  // the bytes of a character not yet complete
};

}  // namespace zorvane::cli
