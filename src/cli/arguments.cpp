// SPDX-License-Identifier: MIT
#include "cli/arguments.h"

#include <map>
#include <ostream>
#include <system_error>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/decode.h"
#include "cli/failure.h"
#include "cli/help.h"
#include "platform/files/system.h"

namespace zorvane::cli {

namespace {

const char* const kInputGroup = "Input and output";
const char* const kConversionGroup = "Conversion";
const char* const kProgramGroup = "The program";

}  // namespace

Invocation ParseArguments(int argc, const char* const* argv,
                          const std::vector<std::filesystem::path>& defaultTemplateDirs,
                          std::ostream& out, std::ostream& err) {
    Settings s;
    std::string templateDir;
    ConversionOptions& o = s.conversion;

    CLI::App app("Converts Cyrillic text into HTML character references.", kProgramName);
    // A flag takes no value: --hex=9 is a usage error, not "on".
    app.option_defaults()->disable_flag_override();
    // The same options on Windows: "/x" is a file at the drive's root, no option.
    app.allow_windows_style_options(false);
    app.set_help_flag("-h,--help", "display this help and exit")->group(kProgramGroup);
    app.set_version_flag("-V,--version", std::string(kProgramName) + " " ZORVANE_VERSION,
                         "output version information and exit")
        ->group(kProgramGroup);

    const std::map<std::string, int> aligns{{"left", AlignLeft},
                                            {"center", AlignCenter},
                                            {"right", AlignRight},
                                            {"justify", AlignJustify}};
    const std::map<std::string, int> listTypes{{"unordered", ListUnordered},
                                               {"ordered", ListOrdered}};
    std::string paragraphAlign = "left", listAlign = "left", listType = "unordered";
    std::string from = "auto", to = "windows-1251";
    bool utf8 = false;
    const auto names = [](const std::map<std::string, int>& choices) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : choices) keys.push_back(key);
        return CLI::IsMember(keys);
    };
    const CLI::Validator inputCharset(
        [](std::string& name) {
            return ParseInputCharset(name) ? std::string() : "unknown charset: " + name;
        },
        "");
    const CLI::Validator outputCharset(
        [](std::string& name) {
            const auto charset = detect::ParseCharset(name);
            return charset == detect::Charset::Windows1251 || charset == detect::Charset::Utf8
                       ? std::string()
                       : "the output is windows-1251 or utf-8, not " + name;
        },
        "");

    app.add_option("FILE", s.inputs, "Input files, read one after another");
    app.add_option("-o,--output", s.output,
                   "write to FILE, replaced only when all went well; - is standard output")
        ->type_name("FILE")
        ->group(kInputGroup);
    CLI::Option* outputDir =
        app.add_option("--output-dir", s.outputDir,
                       "convert each FILE on its own into DIR/NAME.htm (NAME.php with --php), "
                       "where NAME is the FILE's name without its extension")
            ->type_name("DIR")
            ->group(kInputGroup)
            ->excludes("--output");
    CLI::Option* fromOption =
        app.add_option("--from", from, "read the input as CHARSET (default: auto)")
            ->type_name("CHARSET")
            ->check(inputCharset)
            ->group(kInputGroup);
    CLI::Option* toOption =
        app.add_option("--to", to, "write the output as CHARSET (default: windows-1251)")
            ->type_name("CHARSET")
            ->check(outputCharset)
            ->group(kInputGroup);
    app.add_flag("--utf8", utf8, "the same as --from=utf-8 --to=utf-8")
        ->excludes(fromOption)
        ->excludes(toOption)
        ->group(kInputGroup);
    app.add_flag("--lf", s.lf, "end output lines with LF instead of CR LF")->group(kInputGroup);
    app.add_option("--template-dir", templateDir,
                   "look for beg_ptrn.htm and end_ptrn.htm in DIR (default: see Templates)")
        ->type_name("DIR")
        ->group(kInputGroup);
    app.add_flag("-v,--verbose", s.verbose, "say on standard error how each input was read")
        ->group(kInputGroup);

    app.add_flag("--in-html", o.InHtmlBox, "the input is HTML: tags and entities pass through")
        ->group(kConversionGroup);
    app.add_flag("--php", o.PhpBox, "write a PHP script of echo statements")
        ->group(kConversionGroup);
    app.add_flag("--html-header", o.HTMLBox, "add the header and footer templates")
        ->group(kConversionGroup);
    app.add_flag("--semicolon", o.SemiBox, "end every reference with ;")->group(kConversionGroup);
    app.add_flag("--hex", o.HexBox, "hexadecimal references")->group(kConversionGroup);
    app.add_flag("--ascii", o.MPAscii,
                 "only ASCII out: every character above U+007F as a numeric reference")
        ->group(kConversionGroup);
    app.add_flag("--decode", s.decode,
                 "turn HTML back into text: character references are decoded as a browser "
                 "reads them, except that a reference to a character the output charset "
                 "lacks stays as written; refuses the options that shape HTML")
        ->group(kConversionGroup);
    app.add_flag("--html5", o.MPHtml5,
                 "HTML 5 openings: style=\"text-align:...\" in place of align=...")
        ->group(kConversionGroup);
    app.add_flag("--paragraph", o.ParBox, "wrap the text as one paragraph")
        ->group(kConversionGroup);
    app.add_option("--paragraph-align", paragraphAlign, "align the paragraph to ALIGN")
        ->type_name("ALIGN")
        ->check(names(aligns))
        ->group(kConversionGroup);
    app.add_flag("--list", o.ListBox, "make each line a list item")->group(kConversionGroup);
    app.add_option("--list-align", listAlign, "align the list to ALIGN")
        ->type_name("ALIGN")
        ->check(names(aligns))
        ->group(kConversionGroup);
    app.add_option("--list-type", listType, "make the list of TYPE")
        ->type_name("TYPE")
        ->check(names(listTypes))
        ->group(kConversionGroup);

    const auto usageError = [&](const std::string& message) {
        err << kProgramName << ": " << message << "\n"
            << "Try '" << kProgramName << " --help' for more information.\n";
        return Invocation{std::nullopt, kExitFailure};
    };
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << HelpText(app);
        return {std::nullopt, kExitOk};
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) {  // --version
            app.exit(e, out, err);
            return {std::nullopt, kExitOk};
        }
        return usageError(e.what());
    }
    if (outputDir->count() > 0) {
        if (s.outputDir.empty()) return usageError("--output-dir needs a folder");
        if (s.inputs.empty()) return usageError("--output-dir needs FILEs to convert");
        for (const std::string& input : s.inputs) {
            if (input == "-") return usageError("--output-dir takes files, not standard input");
        }
    }
    if (utf8) from = to = "utf-8";
    s.from = *ParseInputCharset(from);
    s.to =
        detect::ParseCharset(to) == detect::Charset::Utf8 ? Encoding::Utf8 : Encoding::Windows1251;
    if (s.decode && outputDir->count() > 0)
        return usageError("--output-dir converts to HTML; use -o with --decode");
    for (const std::string_view name : kHtmlShapingOptions) {
        if (s.decode && app.count(std::string(name)) > 0)
            return usageError(std::string(name) + " shapes HTML; it cannot be used with --decode");
    }
    o.PAlignBox = aligns.at(paragraphAlign);
    o.LAlignBox = aligns.at(listAlign);
    o.LTypeBox = listTypes.at(listType);
    if (templateDir.empty()) {
        s.templateDir = defaultTemplateDirs;
    } else {
        s.templateDir = {platform::PathFromUtf8(templateDir)};
    }
    if (s.output == "-") s.output.clear();
    return {std::move(s), kExitOk};
}

std::filesystem::path ProgramDirectory(const char* argv0) {
    std::error_code ec;
    if (const auto exe = platform::RunningProgram(); !exe.empty()) return exe.parent_path();
    const auto guess = std::filesystem::absolute(argv0 ? argv0 : "", ec);
    return ec ? std::filesystem::path(".") : guess.parent_path();
}

}  // namespace zorvane::cli
