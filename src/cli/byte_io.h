// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/files/atomic_file.h"

namespace zorvane::cli {

// Where the converter's bytes come from; a read error throws Failure.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to size bytes into buffer; 0 only at the end of the input.
    virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

// Where they go; a write error throws Failure.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void Write(std::string_view bytes) = 0;
};

// A file by name, or standard input for "-".
class InputFile final : public ByteSource {
public:
    explicit InputFile(const std::string& path);  // Failure when it cannot be opened
    ~InputFile() override;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::size_t Read(char* buffer, std::size_t size) override;

private:
    std::string name_;
    int fd_ = 0;
};

class StandardOutput final : public ByteSink {
public:
    void Write(std::string_view bytes) override;
};

// A file replaced as a whole at Commit; dropped unless committed, so a failed
// run leaves the previous file as it was.  A device or FIFO is written in
// place, as is a writable file in a directory the user may not write to.  The
// name goes to the system byte for byte.
class OutputFile final : public ByteSink {
public:
    explicit OutputFile(const std::string& path);  // Failure for an unwritable target
    void Write(std::string_view bytes) override;
    void Commit();

private:
    platform::AtomicFile file_;
};

}  // namespace zorvane::cli
