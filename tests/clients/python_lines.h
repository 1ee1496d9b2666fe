// SPDX-License-Identifier: MIT
#pragma once
// Python's side of the tests that hold zorvane-convert to Python's html
// module line by line, and how a difference is shown.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "clients.h"

namespace zorvane::clients {

// A python3 -c script for the file named by its argument, read under
// zorvane-convert's input rules: a leading byte-order mark dropped, the input
// ending at its first NUL, lines ending at CR LF, LF or a lone CR, a final
// break making no extra line.  It runs prelude first, then writes, for each
// line, the bytes that lineBytes (an expression of `line`) gives, and CR LF.
// A file that is not UTF-8 ends it with kPythonNotUtf8.
inline constexpr int kPythonNotUtf8 = 3;
std::string PythonLineScript(std::string_view prelude, std::string_view lineBytes);

// The first line where two outputs part, around the first differing byte.
std::string FirstDifferentLine(const std::string& printed, const std::string& expected);

// One file through a Python script and through zorvane-convert.
struct BesidePython {
    Outcome python;
    Outcome convert;
    std::filesystem::path output;  // the file zorvane-convert wrote
};

// Runs script on each file and, side by side, zorvane-convert with args, -o an
// output in scratch, and the file.
std::vector<BesidePython> RunBesidePython(const std::vector<std::filesystem::path>& files,
                                          const std::string& script,
                                          const std::vector<std::string>& args,
                                          const std::filesystem::path& scratch);

// Fails the test unless both ran and zorvane-convert wrote what Python
// printed; whether both ran, so that the file was compared.
bool ExpectSameAsPrinted(const BesidePython& run);

}  // namespace zorvane::clients
