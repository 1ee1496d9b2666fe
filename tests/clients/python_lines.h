// SPDX-License-Identifier: MIT
#pragma once
// Python's side of the tests that hold zorvane-convert to Python's html
// module line by line, and how a difference is shown.

#include <string>
#include <string_view>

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

}  // namespace zorvane::clients
