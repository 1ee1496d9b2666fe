// SPDX-License-Identifier: MIT
#include "support/documents.h"

#include <algorithm>

namespace zorvane::clients {

namespace fs = std::filesystem;

namespace {

// Looks for the installed documents in one fixed folder and lists its pages and their sources;
// MissingDocuments words the message for when that folder is absent.
constexpr const char* kPackage = "developers-reference-ru";
constexpr const char* kDir = "/usr/share/developers-reference/ru";

std::vector<fs::path> FilesEndingIn(const fs::path& dir, const std::string& ending) {
    std::vector<fs::path> files;
    // A folder that cannot be opened sets ec and gives an empty range, so a missing _sources
    // yields no texts and no exception.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.ends_with(ending)) files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting gives a stable one.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

std::string MissingDocuments() {
    return std::string(kPackage) + " is not installed (no " + kDir +
           "): the Russian documents are missing; tools/install-deps installs them";
}

Documents FindDocuments() {
    Documents d;
    if (!fs::is_directory(kDir)) return d;
    d.dir = kDir;
    d.pages = FilesEndingIn(d.dir, ".html");
    d.texts = FilesEndingIn(d.dir / "_sources", ".rst.txt");
    return d;
}

}  // namespace zorvane::clients
