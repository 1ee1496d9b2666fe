// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "cli/text_input.h"
#include "engine/encoding.h"
#include "engine/options.h"

namespace zorvane::cli {

inline constexpr const char* kProgramName = "zorvane-convert";

struct Settings {
    ConversionOptions conversion;
    InputCharset from;                    // --from
    Encoding to = Encoding::Windows1251;  // --to
    // The engine's text is UTF-8 rather than Windows-1251; unless checked,
    // ConvertStream checks it as it reads.  Set by Convert for each input.
    bool utf8 = false;
    bool checked = false;
    bool lf = false;                  // output lines end with LF rather than CR LF
    bool verbose = false;             // -v: say how each input was read
    bool decode = false;              // HTML back into text (cli/decode.h)
    std::vector<std::string> inputs;  // read one after another; none or "-": standard input
    std::string output;               // empty: standard output
    std::string outputDir;            // each input on its own into DIR/NAME.htm
    // The folders beg_ptrn.htm and end_ptrn.htm are looked for in, in order.
    std::vector<std::filesystem::path> templateDir;
};

// What a command line asks for: settings to run with, or a status to end with
// at once (after --help, --version or a usage error, already reported).
struct Invocation {
    std::optional<Settings> settings;
    int exitStatus = 0;
};

// Help and version text go to out, usage errors to err.  defaultTemplateDirs
// are used when --template-dir is not given.
Invocation ParseArguments(int argc, const char* const* argv,
                          const std::vector<std::filesystem::path>& defaultTemplateDirs,
                          std::ostream& out, std::ostream& err);

// The directory of the running executable, from /proc/self/exe, else argv0.
std::filesystem::path ProgramDirectory(const char* argv0);

}  // namespace zorvane::cli
