// SPDX-License-Identifier: MIT
// Reads file names, one a line, on standard input and writes each with the
// charset the detector gives it: "name<TAB>koi8-r".  bench/detect/accuracy
// runs it over many texts at once.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "detect/detect.h"

int main() {
    std::ios::sync_with_stdio(false);
    std::string name;
    while (std::getline(std::cin, name)) {
        std::ifstream file(name, std::ios::binary);
        if (!file) {
            std::cerr << "zorvane-detect-files: cannot read " << name << '\n';
            return 1;
        }
        const std::string bytes{std::istreambuf_iterator<char>(file), {}};
        const auto d = zorvane::detect::Detect(bytes);
        std::cout << name << '\t' << zorvane::detect::CommandName(d.charset) << '\n';
    }
    return 0;
}
