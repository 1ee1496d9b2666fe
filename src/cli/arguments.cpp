#include "cli/arguments.h"

#include <map>
#include <ostream>
#include <system_error>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/decode.h"
#include "cli/failure.h"

namespace zorvane::cli {

Invocation ParseArguments(int argc, const char* const* argv,
                          const std::vector<std::filesystem::path>& defaultTemplateDirs,
                          std::ostream& out, std::ostream& err) {
    Settings s;
    std::string templateDir;
    ConversionOptions& o = s.conversion;

    CLI::App app("Converts Windows-1251 Cyrillic text into HTML character references.",
                 kProgramName);
    // A flag takes no value: --hex=9 is a usage error, not "on".
    app.option_defaults()->disable_flag_override();
    app.set_version_flag("--version", std::string(kProgramName) + " " ZORVANE_VERSION);

    const std::map<std::string, int> aligns{{"left", AlignLeft},
                                            {"center", AlignCenter},
                                            {"right", AlignRight},
                                            {"justify", AlignJustify}};
    const std::map<std::string, int> listTypes{{"unordered", ListUnordered},
                                               {"ordered", ListOrdered}};
    std::string paragraphAlign = "left", listAlign = "left", listType = "unordered";
    const auto names = [](const std::map<std::string, int>& choices) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : choices) keys.push_back(key);
        return CLI::IsMember(keys);
    };

    app.add_option("FILE", s.input, "Input file; standard input when absent or -");
    app.add_option("-o,--output", s.output,
                   "Write to FILE, replaced only when all went well; - is standard output")
        ->type_name("FILE");
    app.add_flag("--utf8", s.utf8,
                 "Input and output are UTF-8 instead of Windows-1251 (a leading byte-order mark is "
                 "dropped)");
    app.add_flag("--decode", s.decode,
                 "Turn HTML back into text: character references are decoded as a browser "
                 "reads them, except that one the output encoding cannot hold stays as "
                 "written; refuses the options that shape HTML");
    app.add_flag("--lf", s.lf, "End output lines with LF instead of CR LF");
    app.add_flag("--in-html", o.InHtmlBox, "The input is HTML: tags and entities pass through");
    app.add_flag("--php", o.PhpBox, "Write a PHP script of echo statements");
    app.add_flag("--html-header", o.HTMLBox, "Add the header and footer templates");
    app.add_flag("--semicolon", o.SemiBox, "End every reference with ;");
    app.add_flag("--hex", o.HexBox, "Hexadecimal references");
    app.add_flag("--ascii", o.MPAscii,
                 "Only ASCII out: every character above U+007F as a numeric reference");
    app.add_flag("--paragraph", o.ParBox, "Wrap the text as one paragraph");
    app.add_option("--paragraph-align", paragraphAlign, "Paragraph alignment")
        ->check(names(aligns))
        ->capture_default_str();
    app.add_flag("--list", o.ListBox, "Make each line a list item");
    app.add_option("--list-align", listAlign, "List alignment")
        ->check(names(aligns))
        ->capture_default_str();
    app.add_option("--list-type", listType, "List type")
        ->check(names(listTypes))
        ->capture_default_str();
    app.add_option("--template-dir", templateDir,
                   "Where beg_ptrn.htm and end_ptrn.htm are (default: see Templates)")
        ->type_name("DIR");
    app.footer(
        "Templates:\n"
        "  Without --template-dir, each template is looked for where the window\n"
        "  looks: beside the program when Zorvane.ini is there, else first in\n"
        "  $XDG_CONFIG_HOME/zorvane (~/.config/zorvane), then in the installed\n"
        "  share/zorvane, which holds a sample of each.\n"
        "\n"
        "Exit status:\n"
        "  0  done\n"
        "  1  a template was missing (reported, nothing written)\n"
        "  2  bad usage, unreadable input, invalid UTF-8, a character the output\n"
        "     cannot hold, or a failure to write or to allocate");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) {  // --help or --version
            app.exit(e, out, err);
            return {std::nullopt, kExitOk};
        }
        err << kProgramName << ": " << e.what() << "\n"
            << kProgramName << ": run with --help for the options\n";
        return {std::nullopt, kExitFailure};
    }
    for (const std::string_view name : kHtmlShapingOptions) {
        if (s.decode && app.count(std::string(name)) > 0) {
            err << kProgramName << ": " << name
                << " shapes HTML; it cannot be used with --decode\n";
            return {std::nullopt, kExitFailure};
        }
    }
    o.PAlignBox = aligns.at(paragraphAlign);
    o.LAlignBox = aligns.at(listAlign);
    o.LTypeBox = listTypes.at(listType);
    if (templateDir.empty()) {
        s.templateDir = defaultTemplateDirs;
    } else {
        s.templateDir = {templateDir};
    }
    if (s.output == "-") s.output.clear();
    return {std::move(s), kExitOk};
}

std::filesystem::path ProgramDirectory(const char* argv0) {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return exe.parent_path();
    const auto guess = std::filesystem::absolute(argv0 ? argv0 : "", ec);
    return ec ? std::filesystem::path(".") : guess.parent_path();
}

}  // namespace zorvane::cli
