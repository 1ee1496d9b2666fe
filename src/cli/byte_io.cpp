// SPDX-License-Identifier: MIT
#include "cli/byte_io.h"

#include <cerrno>
#include <cstring>

#include "cli/failure.h"
#include "platform/files/system.h"

namespace zorvane::cli {

namespace {

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

InputFile::InputFile(const std::string& path) : name_(path == "-" ? "standard input" : path) {
    if (path == "-") return;
    fd_ = platform::OpenForReading(platform::PathFromUtf8(path));
    // A folder opens on Linux and fails at the read; the message is the same
    // where it cannot be opened.
    if (fd_ < 0)
        throw Failure(kExitFailure,
                      SystemError((errno == EISDIR ? "cannot read " : "cannot open ") + path));
}

InputFile::~InputFile() {
    if (fd_ > 0) platform::CloseFile(fd_);
}

std::size_t InputFile::Read(char* buffer, std::size_t size) {
    // Fill the whole buffer where the input allows: a pipe hands out small
    // chunks, and the converter works best on large blocks.
    std::size_t got = 0;
    while (got < size) {
        const std::ptrdiff_t n = platform::ReadSome(fd_, buffer + got, size - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Failure(kExitFailure, SystemError("cannot read " + name_));
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

void StandardOutput::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::ptrdiff_t n =
            platform::WriteSome(platform::kStandardOutputFd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Failure(kExitFailure, SystemError("cannot write standard output"));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

OutputFile::OutputFile(const std::string& path) : file_(path) {
    std::string error;
    if (!file_.Open(&error)) throw Failure(kExitFailure, error);
}

void OutputFile::Write(std::string_view bytes) {
    std::string error;
    if (!file_.Write(bytes, &error)) throw Failure(kExitFailure, error);
}

void OutputFile::Commit() {
    std::string error;
    if (!file_.Commit(&error)) throw Failure(kExitFailure, error);
}

}  // namespace zorvane::cli
