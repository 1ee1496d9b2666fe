// SPDX-License-Identifier: MIT
#pragma once

// zorvane-convert --decode: HTML back into text, streamed.  A reading thread
// cuts the input into chunks where no reference is open (LastDecodeCut), the
// workers decode them on their own (DecodeText) and the calling thread writes
// them in order, each line ending as the converter ends its lines; so the
// memory held is a few chunks, whatever the input.  The one input that has
// no such place, a numeric reference of endless digits, goes through a
// ReferenceStream on the writing thread instead.
//
// The encodings meet the stream at two places: the input is a ByteSource, so
// a decoder from another input encoding plugs in as a source that gives the
// output encoding's bytes (the references' ASCII stays ASCII); the decoded
// characters are written by the DecodeCharset, where any single-byte code
// page's encoder plugs in.

#include <iosfwd>
#include <string_view>

#include "cli/arguments.h"
#include "cli/byte_io.h"

namespace zorvane::cli {

// The options that shape HTML, which --decode refuses.
inline constexpr std::string_view kHtmlShapingOptions[] = {
    "--in-html",         "--php",          "--html-header", "--semicolon",  "--hex",
    "--ascii",           "--paragraph",    "--list",        "--list-align", "--list-type",
    "--paragraph-align", "--template-dir", "--html5"};

// How the decoding is spread: input bytes per chunk, decoding threads
// besides the calling one (0: all on the calling thread).
struct DecodeShape {
    std::size_t chunkSize = std::size_t{1} << 17;
    unsigned workers = 0;
};

// A worker for each core the process may use but one, at most seven.
DecodeShape DefaultDecodeShape();

// Decodes all of in into out: Windows-1251 both ways, or UTF-8 with
// settings.utf8 (checked, a leading byte-order mark dropped); lines end with
// CR LF, or LF with settings.lf; the input ends at its first NUL.  The bytes
// are the same for any shape.  Throws Failure.
void DecodeStream(ByteSource& in, ByteSink& out, const Settings& settings,
                  const DecodeShape& shape = DefaultDecodeShape());

// The whole --decode run after parsing; returns the exit status, every
// message going to err.
int Decode(const Settings& settings, std::ostream& err);

}  // namespace zorvane::cli
