// SPDX-License-Identifier: MIT
#include <iostream>
#include <new>

#include "cli/cli.h"
#include "cli/decode.h"
#include "platform/files/folders.h"

int main(int argc, char** argv) {
    using namespace zorvane::cli;
    try {
        // The same folders as the window's: the templates follow a portable copy,
        // else the user's config folder, then the installed samples.
        const auto programDir = ProgramDirectory(argc > 0 ? argv[0] : nullptr);
        const Invocation call =
            ParseArguments(argc, argv,
                           zorvane::platform::TemplateFolders(
                               programDir, zorvane::platform::XdgEnvironment::Current()),
                           std::cout, std::cerr);
        if (!call.settings) return call.exitStatus;
        if (call.settings->decode) return Decode(*call.settings, std::cerr);
        return Convert(*call.settings, std::cerr);
    } catch (const std::bad_alloc&) {
        std::cerr << kProgramName << ": out of memory\n";
        return kExitFailure;
    }
}
