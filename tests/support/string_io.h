// SPDX-License-Identifier: MIT
#pragma once

// zorvane-convert's byte source and sink over strings, for the tests and the
// fuzz targets that drive its stream in memory.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "cli/byte_io.h"

namespace zorvane::test_support {

class StringSource final : public cli::ByteSource {
public:
    explicit StringSource(std::string bytes) : bytes_(std::move(bytes)) {}
    std::size_t Read(char* buffer, std::size_t size) override {
        const std::size_t n = std::min(size, bytes_.size() - at_);
        bytes_.copy(buffer, n, at_);
        at_ += n;
        return n;
    }

private:
    std::string bytes_;
    std::size_t at_ = 0;
};

class StringSink final : public cli::ByteSink {
public:
    std::string bytes;
    std::size_t writes = 0;
    void Write(std::string_view b) override {
        bytes += b;
        ++writes;
    }
};

}  // namespace zorvane::test_support
