// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/byte_io.h"
#include "cli/template_files.h"
#include "cli/text_input.h"
#include "engine/assembler.h"

namespace zorvane::cli {

// A chunk's output stays under twice this many bytes, half for its bytes
// and half for its lines; the chunks in flight are what the run holds in
// memory, whatever the input.
inline constexpr std::size_t kChunkOutput = std::size_t{1} << 20;

// How a run is spread over threads.
struct StreamShape {
    std::size_t chunkSize = 0;   // input bytes per chunk; 0: sized by kChunkOutput
    unsigned workers = 0;        // converting threads; 0: all on the calling thread
    std::size_t chunkLines = 0;  // lines per chunk at most; 0: sized by kChunkOutput
};

// The cores this process may run on (its affinity, which taskset and
// cpusets narrow): threads beyond them only take turns.
unsigned UsableCores();

// A worker for each core the process may run on (its affinity, which
// taskset and cpusets narrow, not the machine's count) but one, at most six;
// none on a single core.
StreamShape DefaultShape();

// Converts all of in into out: the frame's head, the input's lines, the
// tail.  The input is read and cut into chunks at line breaks, the chunks
// converted by shape.workers threads (and the calling thread while they are
// all busy) and written in order by the calling thread, so the bytes are
// the same for any shape.  Uses settings' conversion, utf8, checked and lf
// only.  With templates, their lines are streamed into the frame at its
// marks.  Throws Failure: of the failures, the one first in the document, so
// a write error before a bad input byte wins.
void ConvertStream(ByteSource& in, ByteSink& out, const Frame& frame, const Settings& settings,
                   const StreamShape& shape = DefaultShape(),
                   const TemplateFiles* templates = nullptr);

// The inputs read as one text (TextInput) into file, replaced only when all
// went well, or standard output when file is empty; -v says how they were
// read.  write gets the text, where it goes and the settings of a run on the
// engine's text, which is encoded to Windows-1251 on its way out when the
// engine's text is UTF-8 and the output Windows-1251.
using TextWriter = std::function<void(TextInput& in, ByteSink& out, const Settings& run)>;
void WriteInputs(const Settings& settings, const std::vector<std::string>& inputs,
                 const std::string& file, std::ostream& err, const TextWriter& write);

// The whole run after parsing: templates, input, conversion, output; with
// --output-dir one conversion per FILE, after every name is known to be free.
// Returns the exit status, the worst of all; every message goes to err,
// starting with the program name.
int Convert(const Settings& settings, std::ostream& err);

}  // namespace zorvane::cli
