// SPDX-License-Identifier: MIT
#pragma once

#include <sys/mount.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace zorvane::faults {

// A tmpfs of its own at a path, so that a full disk is a real one (root
// only; mounted() says whether it worked); unmounted at the end.
class SmallTmpfs {
public:
    SmallTmpfs(const std::filesystem::path& at, std::size_t bytes) : at_(at) {
        std::filesystem::create_directory(at);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
    ~SmallTmpfs() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;
    bool mounted() const { return mounted_; }

private:
    std::filesystem::path at_;
    bool mounted_ = false;
};

}  // namespace zorvane::faults
