// SPDX-License-Identifier: MIT
#include "platform/files/read_limit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace zorvane::platform {

CappedRead ReadCapped(const std::string& path, std::uintmax_t mostBytes) {
    using Status = CappedRead::Status;
    // A device or FIFO is not even opened: a device may act on an open, and
    // would never end.  O_NONBLOCK: one put in the file's place meanwhile
    // must not hold the open up; fstat refuses it.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {Status::NotOpened, {}};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {Status::NotOpened, {}};
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return {Status::NotOpened, {}};
    if (st.st_size > 0 && static_cast<std::uintmax_t>(st.st_size) > mostBytes)
        return {Status::TooLarge, {}};
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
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
