// SPDX-License-Identifier: MIT
#include "python_lines.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/escaped.h"
#include "support/test_files.h"

namespace zorvane::clients {

// Holds zorvane-convert to a Python script by running both on the same files and comparing their
// bytes. The script text built here goes to RunBesidePython, which starts both programs for every
// file and pairs up their outcomes. ExpectSameAsPrinted then reads the file the converter wrote
// and sets it against Python's captured output, and FirstDifferentLine words the failure when the
// two differ.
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
    // lineBytes is pasted in without parentheses, so it must be an expression that + can follow;
    // in a conditional one the CR LF would join only the last branch.
    script += lineBytes;
    script += " + b\"\\r\\n\")\n";
    return script;
}

std::string FirstDifferentLine(const std::string& printed, const std::string& expected) {
    // Given both ends, mismatch also stops where the shorter output runs out, so a missing tail is
    // found like a changed byte.
    const auto [p, e] =
        std::mismatch(printed.begin(), printed.end(), expected.begin(), expected.end());
    const auto at = static_cast<std::size_t>(p - printed.begin());
    // Up to the difference both outputs hold the same bytes, so the line breaks counted in
    // expected serve for printed too.
    const std::size_t line = std::count(expected.begin(), e, '\n') + 1;
    // Starts up to 60 bytes early for context: a difference at byte 200 shows bytes 140 to 259.
    // from never passes at, so substr stays in range for both strings.
    const std::size_t from = at < 60 ? 0 : at - 60;
    return "output line " + std::to_string(line) + ", byte " + std::to_string(at) +
           ":\n  printed:  ..." + test_support::Escaped(printed.substr(from, 120)) +
           "\n  expected: ..." + test_support::Escaped(expected.substr(from, 120));
}

std::vector<BesidePython> RunBesidePython(const std::vector<std::filesystem::path>& files,
                                          const std::string& script,
                                          const std::vector<std::string>& args,
                                          const std::filesystem::path& scratch) {
    std::vector<std::vector<std::string>> commands;
    std::vector<BesidePython> runs(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        runs[i].output = scratch / ("converted-" + std::to_string(i));
        commands.push_back({FindOnPath("python3").string(), "-c", script, files[i].string()});
        std::vector<std::string> convert{ZORVANE_CONVERT};
        convert.insert(convert.end(), args.begin(), args.end());
        convert.insert(convert.end(), {"-o", runs[i].output.string(), files[i].string()});
        commands.push_back(std::move(convert));
    }
    const std::vector<Outcome> outcomes = RunAll(commands, scratch);
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Two commands were queued for each file, Python first, so file 1 owns outcomes 2 and 3. A
        // command added to the loop above must change these indices too.
        runs[i].python = outcomes[2 * i];
        runs[i].convert = outcomes[2 * i + 1];
    }
    return runs;
}

bool ExpectSameAsPrinted(const BesidePython& run) {
    if (run.python.status != 0 || run.convert.status != 0) {
        ADD_FAILURE() << "python: " << run.python.status << " " << run.python.err
                      << "\nzorvane-convert: " << run.convert.status << " " << run.convert.err;
        return false;
    }
    const std::string printed = platform::testing::ReadBytes(run.output);
    if (printed != run.python.out) ADD_FAILURE() << FirstDifferentLine(printed, run.python.out);
    return true;
}

}  // namespace zorvane::clients
