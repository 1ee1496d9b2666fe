// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace zorvane::cli {

// The --help text in the GNU style, from which the man page is made: the
// usage line, every option of app by group as "-o, --output=FILE" with its
// description, then what the option values may be, where the templates are
// looked for and the exit statuses.
std::string HelpText(const CLI::App& app);

}  // namespace zorvane::cli
