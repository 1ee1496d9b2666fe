// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "cli/byte_io.h"

namespace zorvane::cli {

// Passes UTF-8 on as Windows-1251, for a run whose engine works on UTF-8 (an
// input in another charset) and whose output is Windows-1251.  The engine has
// already written every character that Windows-1251 lacks as a reference, so
// each character has its byte; a character may straddle two writes.
class Cp1251Output final : public ByteSink {
public:
    explicit Cp1251Output(ByteSink& out) : out_(out) {}
    void Write(std::string_view utf8) override;
    // Passes on what the last write left pending, as it is; call at the end.
    void Finish();

private:
    ByteSink& out_;
    std::string pending_;  // the start of a character that the last write cut off
    std::string bytes_;
};

}  // namespace zorvane::cli
