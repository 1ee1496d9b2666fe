#include <iostream>
#include <new>

#include "cli/cli.h"

int main(int argc, char** argv) {
    using namespace zorvane::cli;
    try {
        const Invocation call = ParseArguments(
            argc, argv, ProgramDirectory(argc > 0 ? argv[0] : nullptr), std::cout, std::cerr);
        if (!call.settings) return call.exitStatus;
        return Convert(*call.settings, std::cerr);
    } catch (const std::bad_alloc&) {
        std::cerr << kProgramName << ": out of memory\n";
        return kExitFailure;
    }
}
