// SPDX-License-Identifier: MIT
#include "cli/help.h"

#include <algorithm>
#include <sstream>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/arguments.h"

namespace zorvane::cli {

namespace {

// Builds the --help text from the options registered with the CLI11 app, so names, types and
// descriptions come from the parser's own definitions. HelpText writes the usage line, a section
// for each option group and then the fixed footer. OptionLine lays out the name column of one
// option and leaves the description to Wrapped, which breaks it between words.
constexpr std::size_t kWidth = 79;
constexpr std::size_t kDescriptionColumn = 29;

// text's words in lines of at most kWidth, the first after head, the others
// indented by indent.
std::string Wrapped(std::string head, std::string_view text, std::size_t indent) {
    std::string out = std::move(head);
    // The head may hold a line break already, as OptionLine's does for a long name, so the column
    // is counted from its last line alone.
    const std::size_t lastBreak = out.rfind('\n');
    std::size_t column = lastBreak == std::string::npos ? out.size() : out.size() - lastBreak - 1;
    // Extraction splits at any whitespace, so line breaks and runs of spaces in the text collapse
    // to single spaces.
    std::istringstream words{std::string(text)};
    std::string word;
    bool first = true;
    while (words >> word) {
        // The 1 is the space before the word: at column 75 a word of three letters still fits
        // (79), one of four moves down. The first word stays on the head's line even if it
        // overruns, and a word is never split.
        if (!first && column + 1 + word.size() > kWidth) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
        } else if (!first) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        first = false;
    }
    return out + "\n";
}

std::string OptionLine(const CLI::Option& option) {
    std::string names = "  ";
    const auto& shorts = option.get_snames();
    // Four spaces stand in for "-o, ", so the long names line up whether or not there is a short
    // one.
    names += shorts.empty() ? "    " : "-" + shorts.front() + ", ";
    // Each option listed needs a long name, since the front of the list is taken unchecked.
    names += "--" + option.get_lnames().front();
    if (const std::string type = option.get_type_name(); !type.empty()) {
        // Only the part before the first colon is shown, "TEXT:FILE" giving "TEXT"; without a
        // colon find returns npos and the whole name stays.
        names += "=" + type.substr(0, type.find(':'));
    }
    // At least one space must part the names from the description: 28 characters still fit on the
    // line, 29 send the description to the next.
    if (names.size() + 1 > kDescriptionColumn) {
        names += "\n";
        names += std::string(kDescriptionColumn, ' ');
    } else {
        names.resize(kDescriptionColumn, ' ');
    }
    return Wrapped(names, option.get_description(), kDescriptionColumn + 2);
}

// These lines do not pass through Wrapped, so an edit has to keep them within kWidth by hand.
const char* const kFooter =
    "CHARSET of --from is auto (the default: Windows-1251 unless the text shows\n"
    "another), windows-1251, koi8-r, koi8-u, ibm866, iso-8859-5, utf-8 or utf-16\n"
    "(the byte order from its byte-order mark, else the order in which the text\n"
    "reads as Cyrillic or ASCII, little-endian on a tie); that of --to is\n"
    "windows-1251 (the default) or utf-8.  A leading byte-order mark is dropped;\n"
    "a character the output lacks becomes a numeric reference.\n"
    "\n"
    "ALIGN is left (the default), center, right or justify.\n"
    "TYPE is unordered (the default) or ordered.\n"
    "\n"
    "Templates:\n"
#if defined(_WIN32)
    "  Without --template-dir, each template is looked for beside the program\n"
    "  alone when Zorvane.ini is there, else first in %APPDATA%\\zorvane, then in\n"
    "  the program's folder, which holds a sample of each.  With --to=utf-8, each\n"
#else
    "  Without --template-dir, each template is looked for where the window\n"
    "  looks: beside the program when Zorvane.ini is there, else first in\n"
    "  $XDG_CONFIG_HOME/zorvane (~/.config/zorvane), then in the installed\n"
    "  share/zorvane, which holds a sample of each.  With --to=utf-8, each\n"
#endif
    "  folder's utf-8 subfolder comes before it: the installed one holds a\n"
    "  sample that declares UTF-8.  A template that declares another charset\n"
    "  than the output's is used as it is, with a warning.\n"
    "\n"
    "Exit status:\n"
    "  0  done\n"
    "  1  a template was missing (reported, nothing written)\n"
    "  2  bad usage, an input that cannot be read or is invalid in its charset,\n"
    "     or a failure to write or to allocate\n"
    "  With --output-dir, the worst status of all the files.\n";

}  // namespace

std::string HelpText(const CLI::App& app) {
    std::string text = std::string("Usage: ") + kProgramName + " [OPTION]... [FILE]...\n";
    text += Wrapped("",
                    "Convert Cyrillic text into HTML character references. The FILEs are "
                    "one input, read one after another; with none, or for -, standard input "
                    "is read. The output goes to standard output.",
                    0);
    // Groups are kept in the order in which their first option was registered, which sets the
    // order of the sections.
    std::vector<std::string> groups;
    const std::vector<const CLI::Option*> options =
        app.get_options([](const CLI::Option* o) { return o->nonpositional(); });
    for (const CLI::Option* option : options) {
        if (std::find(groups.begin(), groups.end(), option->get_group()) == groups.end()) {
            groups.push_back(option->get_group());
        }
    }
    // --help and --version, made first, are listed last.
    if (!groups.empty()) std::rotate(groups.begin(), groups.begin() + 1, groups.end());
    for (const std::string& group : groups) {
        text += "\n" + group + ":\n";
        for (const CLI::Option* option : options) {
            if (option->get_group() == group) text += OptionLine(*option);
        }
    }
    return text + "\n" + kFooter;
}

}  // namespace zorvane::cli
