// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/files/shown_error.h"

namespace zorvane::platform {

// What the report says when a handler ran out of memory.
inline constexpr const char* kOutOfMemory = "Недостаточно памяти для этого действия.";

// Shows an error that escaped a handler with the default error report and
// swallows anything the report itself throws.  shown: what is a text for the
// user (ShownError), in Russian; otherwise it comes from a library, in its
// own words, and the report says in Russian what happened around it.
// nullptr: not a std::exception.
void reportEscapedError(const char* what, bool shown = false) noexcept;

// Wraps an event handler so that no exception leaves it: Debian's Qt Widgets
// is built without exception tables, so unwinding through Qt's frames is
// undefined behaviour.  The error is reported and the event loop goes on.
//   connect(box, &CheckBox::switched, this, guarded([this] { Reconvert(); }));
// The wrapper takes only the leading signal arguments that the handler takes
// (Qt drops the rest), so a handler without parameters fits any signal.
template <class F>
auto guarded(F&& handler) {
    using Handler = std::decay_t<F>;
    return [handler = Handler(std::forward<F>(handler))]<class... Args>(
        Args && ... args) mutable noexcept requires std::is_invocable_v<Handler&, Args...> {
        try {
            std::invoke(handler, std::forward<Args>(args)...);
        } catch (const std::bad_alloc&) {
            reportEscapedError(kOutOfMemory, true);
        } catch (const ShownError& error) {
            reportEscapedError(error.what(), true);
        } catch (const std::exception& error) {
            reportEscapedError(error.what());
        } catch (...) {
            reportEscapedError(nullptr);
        }
    };
}

}  // namespace zorvane::platform
