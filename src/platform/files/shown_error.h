// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>

namespace zorvane::platform {

// An error whose text is written for the person at the window, in its
// language; the window's default error report shows it as it stands, and any
// other exception's text behind a word of its own.
class ShownError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace zorvane::platform
