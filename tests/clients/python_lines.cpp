// SPDX-License-Identifier: MIT
#include "python_lines.h"

#include <algorithm>

#include "support/escaped.h"

namespace zorvane::clients {

std::string PythonLineScript(std::string_view prelude, std::string_view lineBytes) {
    std::string script = "import html, re, sys\n";
    script += prelude;
    script += R"(
try:
    text = open(sys.argv[1], "rb").read().decode("utf-8-sig")
except UnicodeDecodeError:
    sys.exit()" +
              std::to_string(kPythonNotUtf8) + R"()
lines = re.split("\r\n|\r|\n", text.split("\0", 1)[0])
if lines[-1] == "":
    lines.pop()
out = sys.stdout.buffer
for line in lines:
    out.write()";
    script += lineBytes;
    script += " + b\"\\r\\n\")\n";
    return script;
}

std::string FirstDifferentLine(const std::string& printed, const std::string& expected) {
    const auto [p, e] =
        std::mismatch(printed.begin(), printed.end(), expected.begin(), expected.end());
    const auto at = static_cast<std::size_t>(p - printed.begin());
    const std::size_t line = std::count(expected.begin(), e, '\n') + 1;
    const std::size_t from = at < 60 ? 0 : at - 60;
    return "output line " + std::to_string(line) + ", byte " + std::to_string(at) +
           ":\n  printed:  ..." + test_support::Escaped(printed.substr(from, 120)) +
           "\n  expected: ..." + test_support::Escaped(expected.substr(from, 120));
}

}  // namespace zorvane::clients
