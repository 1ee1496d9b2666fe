// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>

namespace zorvane::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitConversionError = 1;  // the engine reported an error: a missing template
// Bad usage, unreadable or invalid input, a failure to write or to allocate.
inline constexpr int kExitFailure = 2;

// Ends the run with a status; what() is the message without the program name.
class Failure : public std::runtime_error {
public:
    Failure(int status, const std::string& message)
        : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

// Input bytes that are invalid in the input's encoding, at a line and a
// column (both from 1, the column in characters) of the text as read; what()
// says "line 2, column 5: invalid UTF-8", the caller names the file.
class InputError : public Failure {
public:
    InputError(long long line, long long column, const std::string& reason)
        : Failure(kExitFailure, "line " + std::to_string(line) + ", column " +
                                    std::to_string(column) + ": " + reason),
          line_(line),
          column_(column),
          reason_(reason) {}
    long long line() const { return line_; }
    long long column() const { return column_; }
    const std::string& reason() const { return reason_; }

private:
    long long line_, column_;
    std::string reason_;
};

}  // namespace zorvane::cli
