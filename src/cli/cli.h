// SPDX-License-Identifier: MIT
#pragma once

// zorvane-convert, the batch converter on the window's engine.  ParseArguments
// (arguments.h) maps the command line to Settings, HelpText (help.h) writes
// its --help; Convert (convert.h) checks the templates (template_files.h),
// then for the input, or for each FILE with --output-dir, opens a TextInput
// (text_input.h): the FILEs one after another, their charset decided on a
// sample, decoded to UTF-8 unless input and output are both Windows-1251.
// ConvertStream builds on the frame that AssembleFrame makes over the
// template files, whose lines it streams in later, and streams: ChunkReader
// (chunk_reader.h) cuts the text into chunks that convert on their own,
// checked by Utf8Validator (utf8.h) where nobody checked it before; worker
// threads turn each into output with ChunkConverter (chunk_converter.h),
// which splits it with LineSplitter (line_splitter.h); DocumentOutput
// (document_output.h) writes the frame and the chunks in order, through
// Cp1251Output (cp1251_output.h) when the engine ran on UTF-8 for a
// Windows-1251 output.  The chunks and their output live in ByteBuffer
// (byte_buffer.h), storage written once and reused.  Failures are Failure
// exceptions (failure.h) carrying the exit status.

#include "cli/arguments.h"
#include "cli/byte_buffer.h"
#include "cli/byte_io.h"
#include "cli/chunk_converter.h"
#include "cli/chunk_reader.h"
#include "cli/cp1251_output.h"
#include "cli/convert.h"
#include "cli/document_output.h"
#include "cli/failure.h"
#include "cli/help.h"
#include "cli/line_splitter.h"
#include "cli/template_files.h"
#include "cli/text_input.h"
#include "cli/utf8.h"
