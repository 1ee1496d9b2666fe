#pragma once

#include <stdexcept>
#include <string>

namespace zorvane::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitConversionError = 1;  // the engine reported an error: a missing template
inline constexpr int kExitFailure =
    2;  // bad usage, unreadable input or output, unrepresentable text

// Ends the run with a status; what() is the message without the program name.
class Failure : public std::runtime_error {
public:
    Failure(int status, const std::string& message)
        : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

}  // namespace zorvane::cli
