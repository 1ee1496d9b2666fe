// SPDX-License-Identifier: MIT
#include "cli/byte_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/failure.h"

namespace zorvane::cli {

namespace {

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

InputFile::InputFile(const std::string& path) : name_(path == "-" ? "standard input" : path) {
    if (path == "-") return;
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw Failure(kExitFailure, SystemError("cannot open " + path));
}

InputFile::~InputFile() {
    if (fd_ > 0) ::close(fd_);
}

std::size_t InputFile::Read(char* buffer, std::size_t size) {
    // Fill the whole buffer where the input allows: a pipe hands out small
    // chunks, and the converter works best on large blocks.
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd_, buffer + got, size - got);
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
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Failure(kExitFailure, SystemError("cannot write standard output"));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

OutputFile::OutputFile(const std::string& path) : file_(path) {
    std::string error;
    if (!file_.open(&error)) throw Failure(kExitFailure, error);
}

void OutputFile::Write(std::string_view bytes) {
    std::string error;
    if (!file_.write(bytes, &error)) throw Failure(kExitFailure, error);
}

void OutputFile::Commit() {
    std::string error;
    if (!file_.commit(&error)) throw Failure(kExitFailure, error);
}

}  // namespace zorvane::cli
