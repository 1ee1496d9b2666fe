// SPDX-License-Identifier: MIT
#include <iostream>
#include <new>

#include "cli/cli.h"
#include "cli/decode.h"
#include "platform/files/folders.h"
#include "platform/files/system.h"

int main(int argc, char** argv) {
    using namespace zorvane::cli;
    try {
        // UTF-8 arguments and byte streams on every system (Windows needs both set up).
        zorvane::platform::ConsoleProgram console(argc, argv);
        // The same folders as the window's: the templates follow a portable copy,
        // else the user's config folder, then the installed samples.
        const auto programDir = ProgramDirectory(console.argc() > 0 ? console.argv()[0] : nullptr);
        const Invocation call = ParseArguments(
            console.argc(), console.argv(),
            zorvane::platform::TemplateFolders(zorvane::platform::Utf8FromPath(programDir),
                                               zorvane::platform::XdgEnvironment::Current()),
            std::cout, std::cerr);
        if (!call.settings) return call.exitStatus;
        if (call.settings->decode) return Decode(*call.settings, std::cerr);
        return Convert(*call.settings, std::cerr);
    } catch (const std::bad_alloc&) {
        std::cerr << kProgramName << ": out of memory\n";
        return kExitFailure;
    }
}
