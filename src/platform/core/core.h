#pragma once

// The Qt Core half of the platform layer: files and text, without windows.
// The codec (codec.h) is the
// one place where Windows-1251 bytes, which the engine works on, meet the
// Unicode text of the widgets.  TemplateDirectory (template_reader.h) feeds
// the engine's assembler the template lines, by the template line rules.
// AtomicFile (atomic_file.h) replaces a file as a whole; the output file
// (save_target.h) and the settings file (profile_file.h) are written through
// it, so a failure or a crash leaves the previous file.  ReadInputFile
// (input_file.h) loads a file into the input pane.  app_paths.h says where
// the settings file, the templates and the installed data are.

#include "platform/core/app_paths.h"
#include "platform/core/atomic_file.h"
#include "platform/core/codec.h"
#include "platform/core/input_file.h"
#include "platform/core/profile_file.h"
#include "platform/core/save_target.h"
#include "platform/core/template_reader.h"
