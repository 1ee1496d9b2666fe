// SPDX-License-Identifier: MIT
// The client tests: GoogleTest's own arguments first, then the names of the
// programs the selected tests need.  When one is missing the run ends with the
// status CTest counts as skipped.
#include <gtest/gtest.h>

#include <cstdio>

#include "clients.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (zorvane::clients::FindOnPath(argv[i]).empty()) {
            std::printf("%s is not on PATH; skipped\n", argv[i]);
            return zorvane::clients::kSkipped;
        }
    }
    return RUN_ALL_TESTS();
}
