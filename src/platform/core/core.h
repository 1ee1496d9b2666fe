// SPDX-License-Identifier: MIT
#pragma once

// The Qt Core half of the platform layer: files and text, without windows.
// The codec (codec.h) is the one place where Windows-1251 bytes, which the
// engine works on, meet the Unicode text of the widgets.  The Qt-free file
// code lives in platform/files (files.h); this half wraps it for the window:
// names as QString (atomic_file.h), QStandardPaths held to the XDG rules
// (app_paths.h), file errors in Russian (file_errors.h).  The output file
// (save_target.h) and the settings file (profile_file.h) are written through
// AtomicFile, so a failure or a crash leaves the previous file.
// ReadInputFile (input_file.h) loads a file into the input pane.

#include "platform/core/app_paths.h"
#include "platform/core/atomic_file.h"
#include "platform/core/codec.h"
#include "platform/core/file_errors.h"
#include "platform/core/input_file.h"
#include "platform/core/profile_file.h"
#include "platform/core/save_target.h"
#include "platform/core/template_reader.h"
