// SPDX-License-Identifier: MIT
#pragma once

// Scratch files for the file tests: a fresh directory per test, removed after.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Tests of Qt-free code (the batch converter's) have no Qt on their include path.
#if __has_include(<QString>)
#include <QString>
#define ZORVANE_TEST_FILES_WITH_QT 1
#endif

namespace zorvane::platform::testing {

class ScratchDir {
public:
    ScratchDir() {
        std::string name = (std::filesystem::temp_directory_path() / "zorvane-XXXXXX").string();
        if (!::mkdtemp(name.data())) std::abort();
        path_ = name;
    }
    ~ScratchDir() {
        std::error_code ec;
        // Read-only files and folders made by a test must not stop the clean-up.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ec)) {
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        }
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
#ifdef ZORVANE_TEST_FILES_WITH_QT
    QString q(std::string_view name) const {
        return QString::fromStdString((path_ / name).string());
    }
#endif

private:
    std::filesystem::path path_;
};

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::size_t CountEntries(const std::filesystem::path& dir) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir),
                                                  std::filesystem::directory_iterator()));
}

// Runs body in a child process and gives its exit status (-1 when killed).
// The child may change its limits or user without touching the test runner.
inline int RunInChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// In a child: writes past this size fail (EFBIG), as on a full disk.
inline void LimitFileSize(rlim_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// The XDG folders pointed into a scratch directory for its lifetime, so a test
// never reads or writes the real home: config, data (XDG_DATA_HOME) and
// data-dirs (XDG_DATA_DIRS, one folder), state (XDG_STATE_HOME).  Nothing is created.
class ScopedXdgHome {
public:
    explicit ScopedXdgHome(const std::filesystem::path& root) {
        for (const auto& [name, folder] : kFolders) {
            const char* old = std::getenv(name);
            saved_.push_back(old ? std::optional<std::string>(old) : std::nullopt);
            ::setenv(name, (root / folder).c_str(), 1);
        }
    }
    ~ScopedXdgHome() {
        for (std::size_t i = 0; i < std::size(kFolders); ++i) {
            if (saved_[i]) {
                ::setenv(kFolders[i].first, saved_[i]->c_str(), 1);
            } else {
                ::unsetenv(kFolders[i].first);
            }
        }
    }
    ScopedXdgHome(const ScopedXdgHome&) = delete;
    ScopedXdgHome& operator=(const ScopedXdgHome&) = delete;

private:
    static constexpr std::pair<const char*, const char*> kFolders[] = {
        {"XDG_CONFIG_HOME", "config"},
        {"XDG_DATA_HOME", "data"},
        {"XDG_DATA_DIRS", "data-dirs"},
        {"XDG_STATE_HOME", "state"}};
    std::vector<std::optional<std::string>> saved_;
};

// The unprivileged user, for permission checks that root would pass.
inline constexpr uid_t kNobody = 65534;

}  // namespace zorvane::platform::testing
