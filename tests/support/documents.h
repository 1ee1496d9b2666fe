// SPDX-License-Identifier: MIT
#pragma once

// Real Russian documents, written by nobody here: the Debian Developer's
// Reference in Russian, as Debian's package developers-reference-ru installs it
// (tools/install-deps installs it): HTML pages and their reStructuredText
// sources, in UTF-8.

#include <filesystem>
#include <string>
#include <vector>

namespace zorvane::clients {

struct Documents {
    std::filesystem::path dir;                 // empty when the package is not installed
    std::vector<std::filesystem::path> pages;  // *.html, by name
    std::vector<std::filesystem::path> texts;  // _sources/*.rst.txt, by name
};

Documents FindDocuments();

// Why a test that needs the documents is skipped.
std::string MissingDocuments();

}  // namespace zorvane::clients
