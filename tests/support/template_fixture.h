// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assembler.h"

namespace zorvane::test {

// Templates held in memory; a name that is absent cannot be opened.
class FakeTemplates final : public TemplateSource {
public:
    std::map<std::string, std::vector<std::string>, std::less<>> files;
    bool failReads = false;
    mutable std::vector<std::string> opened;

    std::optional<std::vector<std::string>> ReadLines(std::string_view name) const override {
        opened.emplace_back(name);
        const auto it = files.find(name);
        if (it == files.end()) return std::nullopt;
        if (failReads) throw std::runtime_error("read error");
        return it->second;
    }
};

// Collects the messages an operation reports.
struct ErrorLog {
    std::vector<std::string> messages;
    ErrorSink Sink() {
        return [this](const std::string& m) { messages.push_back(m); };
    }
};

}  // namespace zorvane::test
