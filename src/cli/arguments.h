#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "engine/options.h"

namespace zorvane::cli {

inline constexpr const char* kProgramName = "zorvane-convert";

struct Settings {
    ConversionOptions conversion;
    bool utf8 = false;        // input and output are UTF-8 rather than Windows-1251
    bool lf = false;          // output lines end with LF rather than CR LF
    bool decode = false;      // HTML back into text (cli/decode.h)
    std::string input = "-";  // "-" is standard input
    std::string output;       // empty: standard output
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
