#pragma once

#include <string>
#include <string_view>

#include "options.h"

namespace zorvane {

// One input line (Windows-1251, no line break) to its output line.
// ConvertLine("\xC6", {}) == "&#1046"; with SemiBox and HexBox, "&#x416;".
std::string ConvertLine(std::string_view line, const ConversionOptions& options);

// The same conversion, appended to out; lets a batch caller reuse one buffer.
void AppendConvertedLine(std::string& out, std::string_view line, const ConversionOptions& options);

}  // namespace zorvane
