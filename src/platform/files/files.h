// SPDX-License-Identifier: MIT
#pragma once

// The file half of the platform layer without Qt, on the standard library and
// POSIX alone, so the batch converter can link it and nothing else of the
// platform.  AtomicFile (atomic_file.h) writes every file the programs save:
// a temporary file renamed into place, or, for a writable file in a locked
// folder, an overwrite that waits for the complete new bytes.  folders.h
// says where the settings file and the templates are under the XDG rules;
// template_reader.h reads the templates by their line rules.  ShownError
// (shown_error.h) marks an error text written for the window's user;
// read_limit.h holds the one size limit of the files read whole, and its message.

#include "platform/files/atomic_file.h"
#include "platform/files/folders.h"
#include "platform/files/read_limit.h"
#include "platform/files/shown_error.h"
#include "platform/files/template_reader.h"
