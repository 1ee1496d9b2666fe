#pragma once

#include <cstddef>
#include <iosfwd>

#include "cli/arguments.h"
#include "cli/byte_io.h"
#include "cli/document_stream.h"
#include "engine/assembler.h"

namespace zorvane::cli {

// Converts all of in into out: the frame's head, each line as soon as it is
// read, then the tail.  Reads and writes in blocks of blockSize bytes; uses
// settings' conversion, utf8 and lf only.  Throws Failure.
void ConvertStream(ByteSource& in, ByteSink& out, const Frame& frame, const Settings& settings,
                   std::size_t blockSize = kBlockSize);

// The whole run after parsing: templates, input, conversion, output.  Returns
// the exit status; every message goes to err, starting with the program name.
int Convert(const Settings& settings, std::ostream& err);

}  // namespace zorvane::cli
