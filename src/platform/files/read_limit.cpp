// SPDX-License-Identifier: MIT
#include "platform/files/read_limit.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/files/system.h"

namespace zorvane::platform {

CappedRead ReadCapped(const std::string& path, std::uintmax_t mostBytes) {
    using Status = CappedRead::Status;
    namespace fs = std::filesystem;
    // A device or FIFO is not even opened: a device may act on an open, and
    // would never end.  Non-blocking: one put in the file's place meanwhile
    // must not hold the open up; the check after the open refuses it.
    const fs::path name = PathFromUtf8(path);
    std::error_code ec;
    if (!fs::is_regular_file(name, ec)) return {Status::NotOpened, {}};
    const int fd = OpenForReading(name, /*nonBlocking=*/true);
    if (fd < 0) return {Status::NotOpened, {}};
    struct Closer {
        int fd;
        ~Closer() { CloseFile(fd); }
    } closer{fd};
    if (!IsRegularFile(fd)) return {Status::NotOpened, {}};
    if (const std::uintmax_t size = fs::file_size(name, ec); !ec && size > mostBytes)
        return {Status::TooLarge, {}};
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const std::ptrdiff_t n = ReadSome(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return {Status::Failed, {}, errno};
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() > mostBytes) return {Status::TooLarge, {}};
    }
    return {Status::Read, std::move(bytes)};
}

}  // namespace zorvane::platform
