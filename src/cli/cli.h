#pragma once

// zorvane-convert, the batch converter on the window's engine.  ParseArguments
// (arguments.h) maps the command line to Settings; Convert (convert.h) opens
// the input (byte_io.h), builds the frame with AssembleFrame, and streams:
// LineSplitter (line_splitter.h) cuts blocks into lines, DocumentStream
// (document_stream.h) converts and buffers them, with Utf8Decoder and
// Utf8Output (utf8.h) around it for --utf8.  Failures are Failure exceptions
// (failure.h) carrying the exit status.

#include "cli/arguments.h"
#include "cli/byte_io.h"
#include "cli/convert.h"
#include "cli/document_stream.h"
#include "cli/failure.h"
#include "cli/line_splitter.h"
#include "cli/utf8.h"
