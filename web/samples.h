// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace zorvane::web {

// data/beg_ptrn.htm and data/end_ptrn.htm as bytes, built into the page for
// as long as the user has chosen no template file (samples.cpp is generated).
extern const std::string_view kSampleHeader;
extern const std::string_view kSampleFooter;

}  // namespace zorvane::web
