// SPDX-License-Identifier: MIT
#pragma once

#include <sstream>
#include <string>

#include "engine/options.h"

namespace zorvane::test {

// Options from a short word list, e.g. "semi hex php list lalign=2 ascii".
inline ConversionOptions Opts(const std::string& words) {
    // A word only sets its own field, so fields not named keep the value of a fresh
    // ConversionOptions, and an empty word list changes nothing.
    ConversionOptions o;
    std::istringstream in(words);
    std::string w;
    // Words are split at any whitespace and must match exactly, or begin with a key such as
    // "lalign=", whose number follows: "lalign=2" gives 2. A repeated key keeps its last number,
    // and an unknown word throws.
    while (in >> w) {
        if (w == "inhtml")
            o.InHtmlBox = true;
        else if (w == "php")
            o.PhpBox = true;
        else if (w == "html")
            o.HTMLBox = true;
        else if (w == "semi")
            o.SemiBox = true;
        else if (w == "hex")
            o.HexBox = true;
        else if (w == "par")
            o.ParBox = true;
        else if (w == "list")
            o.ListBox = true;
        else if (w == "ascii")
            o.MPAscii = true;
        else if (w == "html5")
            o.MPHtml5 = true;
        else if (w.rfind("palign=", 0) == 0)
            o.PAlignBox = std::stoi(w.substr(7));
        else if (w.rfind("lalign=", 0) == 0)
            o.LAlignBox = std::stoi(w.substr(7));
        else if (w.rfind("ltype=", 0) == 0)
            o.LTypeBox = std::stoi(w.substr(6));
        else
            throw std::invalid_argument("unknown option word " + w);
    }
    return o;
}

}  // namespace zorvane::test
