// SPDX-License-Identifier: MIT
#include "command_line.h"

#include <array>
#include <string_view>

namespace zorvane::app {
namespace {

// The options QGuiApplication and QApplication take out of the command line,
// with one dash or two; those in the first list take the next word as value.
constexpr std::array<std::string_view, 14> kQtOptionsWithValue = {
    "platform",     "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowtitle", "qwindowicon",        "display",       "style",  "stylesheet",
    "session",      "geometry",           "title",         "name"};
constexpr std::array<std::string_view, 5> kQtFlags = {"reverse", "widgetcount", "nograb", "dograb",
                                                      "sync"};

// The name of a Qt option in arg ("-style", "--style", "-style=fusion"), or empty.
std::string_view QtOption(std::string_view arg, bool* withValue, bool* valueAttached) {
    // The empty result means "not a Qt option", and ParseCommandLine tests only for that, so a
    // word without a dash goes on to be taken as a file name.
    if (!arg.starts_with('-')) return {};
    arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
    // For "-style=fusion" the name is "style" and the value counts as attached; without "=", find
    // gives npos and substr keeps the whole word.
    const std::size_t equals = arg.find('=');
    *valueAttached = equals != std::string_view::npos;
    const std::string_view name = arg.substr(0, equals);
    for (const std::string_view option : kQtOptionsWithValue) {
        if (name == option) {
            *withValue = true;
            return name;
        }
    }
    for (const std::string_view option : kQtFlags) {
        // A flag takes no value, so "-sync=1" does not match here: with one dash it ends up as a
        // file name, with two as an unknown option.
        if (name == option && !*valueAttached) {
            *withValue = false;
            return name;
        }
    }
    // Matched by prefix and only with an attached value, so the word after it is never consumed.
    if (name.starts_with("qmljsdebugger") && *valueAttached) {
        *withValue = false;
        return name;
    }
    return {};
}

}  // namespace

CommandLine ParseCommandLine(int argc, char** argv) {
    CommandLine line;
    if (argc > 0) line.qtArguments.push_back(argv[0]);
    bool onlyFiles = false;
    const auto take = [&](std::string_view file) {
        // A second file turns the run into an error, while line.file keeps the first one.
        if (line.file) {
            line.action = CommandLine::Action::Error;
            line.error = "открыть можно только один файл, а лишний — «" + std::string(file) + "»";
            return;
        }
        line.file = std::string(file);
    };
    // The first word that settles the action ends the loop: "-h --bogus" gives Help, "--bogus -h"
    // gives Error.
    for (int i = 1; i < argc && line.action == CommandLine::Action::Run; ++i) {
        const std::string_view arg = argv[i];
        bool withValue = false, valueAttached = false;
        // Tested before all else, so after "--" even "-h" or another "--" is a file name.
        if (onlyFiles) {
            take(arg);
        } else if (arg == "--") {
            onlyFiles = true;
        } else if (arg == "-h" || arg == "--help") {
            line.action = CommandLine::Action::Help;
        } else if (arg == "-v" || arg == "--version") {
            line.action = CommandLine::Action::Version;
        } else if (!QtOption(arg, &withValue, &valueAttached).empty()) {
            // The pointers are stored, not the text, so argv must outlive the result.
            line.qtArguments.push_back(argv[i]);
            // "-style fusion a.txt" passes two words on and leaves a.txt as the file. The value is
            // not examined, so "-style --help" hands "--help" to Qt; an option that comes last
            // goes alone.
            if (withValue && !valueAttached && i + 1 < argc) line.qtArguments.push_back(argv[++i]);
        } else if (arg.starts_with("--")) {
            // Qt's options may also have two dashes, so this test has to follow theirs.
            line.action = CommandLine::Action::Error;
            line.error = "неизвестный параметр «" + std::string(arg) +
                         "» (имя файла, начинающееся с «--», пишется после «--»)";
        } else {
            take(arg);
        }
    }
    return line;
}

std::string HelpText() {
    return "Использование: zorvane [ПАРАМЕТРЫ] [--] [ФАЙЛ]\n"
           "Zorvane: кириллический текст в HTML со ссылками на символы.\n"
           "ФАЙЛ, если он назван, открывается при запуске.\n"
           "\n"
           "  -h, --help     показать эту справку и выйти\n"
           "  -v, --version  показать версию и выйти\n"
           "  --             всё дальнейшее — имя файла, даже если оно начинается с «-»\n"
           "\n"
           "Принимаются и параметры Qt: -platform ИМЯ, -style ИМЯ, -display ЭКРАН и другие.\n"
           "Пакетное преобразование без окна: zorvane-convert --help.\n"
           "\n"
           "Код выхода: 0 — успешно, 2 — ошибка в командной строке.\n";
}

}  // namespace zorvane::app
