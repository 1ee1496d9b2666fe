// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zorvane::app {

// What the window's command line asks for, read before the application
// object exists, so that --help and --version answer without a display.
//
// "zorvane [ПАРАМЕТРЫ] [--] [ФАЙЛ]": -h/--help and -v/--version answer and
// end; Qt's own options (-platform NAME, -style NAME, ...) go to Qt; any
// other word is the file to open, also when it begins with "-" (a lone "-"
// included), and after "--" every word is; another word starting with "--"
// is an unknown option.  The file name is the argument's bytes.
struct CommandLine {
    enum class Action { Run, Help, Version, Error } action = Action::Run;
    std::optional<std::string> file;
    std::string error;               // for Error: what was wrong, in Russian
    std::vector<char*> qtArguments;  // argv[0] and Qt's own options, for QApplication
};

CommandLine ParseCommandLine(int argc, char** argv);

// The text --help prints.
std::string HelpText();

}  // namespace zorvane::app
