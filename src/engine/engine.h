// SPDX-License-Identifier: MIT
#pragma once

// The conversion engine, free of any window code.  It converts UTF-8, its own
// text, and Windows-1251 by the same rules (encoding.h holds the code page).
// CharTable and the reference forms (chartable.h) spell the characters;
// ConvertLine (convert_line.h) turns one input line into one output line; CheckBoxes (assembler.h)
// puts the list, paragraph, template and PHP lines around the converted lines in a LineBuffer
// (line_buffer.h); RunConversion (run.h) is one full rebuild of the output, or,
// with a ConvertedLines (converted_lines.h), a run that converts again only the
// lines that changed since the last, as the window makes it on every change.
// The other way, DecodeText (decode.h) reads character references back into
// text as the HTML standard does.

#include "assembler.h"
#include "chartable.h"
#include "convert_line.h"
#include "converted_lines.h"
#include "decode.h"
#include "encoding.h"
#include "line_buffer.h"
#include "options.h"
#include "run.h"
