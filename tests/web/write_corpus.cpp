// SPDX-License-Identifier: MIT
// Writes the texts the page test converts, as UTF-8 files in the folder
// given: the generated texts the client tests use (every pair of the
// characters that matter, side by side and across a break; all of Unicode),
// and a list of the Russian documents that Debian installs.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "engine/encoding.h"
#include "support/corpus.h"
#include "support/documents.h"

namespace fs = std::filesystem;
using namespace zorvane;

namespace {

void Write(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " DIR\n";
        return 2;
    }
    const fs::path dir = argv[1];
    fs::create_directories(dir);
    std::vector<std::string> cp1251Lines;
    for (const clients::Text& text : clients::MakeTexts()) {
        for (const std::string& line : text.lines) cp1251Lines.push_back(Cp1251ToUtf8(line));
    }
    // Windows-1251 holds these, so the page's download is compared too.
    Write(dir / "generated.txt", Joined(cp1251Lines));
    Write(dir / "generated-breaks.txt", clients::WithEveryBreak(cp1251Lines));
    Write(dir / "unicode.txt", Joined(clients::MakeUnicodeLines()));

    std::string list;
    const clients::Documents documents = clients::FindDocuments();
    for (const auto& files : {documents.texts, documents.pages}) {
        for (const fs::path& file : files) list += file.string() + "\n";
    }
    Write(dir / "documents.list", list);
    return 0;
}
