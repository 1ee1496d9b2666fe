#pragma once

// zorvane-convert, the batch converter on the window's engine.  ParseArguments
// (arguments.h) maps the command line to Settings; Convert (convert.h) opens
// the input (byte_io.h), builds the frame with AssembleFrame over the template
// files (template_files.h), whose lines it streams in later, and streams:
// ChunkReader (chunk_reader.h) reads the input, checked by Utf8Validator
// (utf8.h) for --utf8, and cuts it into chunks that convert on their own;
// worker threads turn each into output with ChunkConverter
// (chunk_converter.h), which splits it with LineSplitter (line_splitter.h);
// DocumentOutput (document_output.h) writes the frame and the chunks in
// order.  The chunks and their output live in ByteBuffer (byte_buffer.h),
// storage written once and reused.  Failures are Failure exceptions
// (failure.h) carrying the exit status.

#include "cli/arguments.h"
#include "cli/byte_buffer.h"
#include "cli/byte_io.h"
#include "cli/chunk_converter.h"
#include "cli/chunk_reader.h"
#include "cli/convert.h"
#include "cli/document_output.h"
#include "cli/failure.h"
#include "cli/line_splitter.h"
#include "cli/template_files.h"
#include "cli/utf8.h"
