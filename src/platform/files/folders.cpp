// SPDX-License-Identifier: MIT
#include "platform/files/folders.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/files/system.h"

namespace zorvane::platform {
namespace {

#if defined(_WIN32)
// The environment in UTF-16, the only form that holds every name.
std::optional<std::string> Variable(const wchar_t* name) {
    // A null from _wgetenv means unset and becomes nullopt, so callers test the optional and never
    // see a null pointer.
    const wchar_t* value = ::_wgetenv(name);
    return value ? std::optional<std::string>(Utf8FromPath(value)) : std::nullopt;
}

bool IsAbsolute(const std::optional<std::string>& path) {
    // On Windows a path is absolute only with both a drive or share and a root: "C:\\x" passes,
    // "C:x" and "\\x" do not.
    return path && PathFromUtf8(*path).is_absolute();
}
#else
std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to nothing comes back as an empty string, not nullopt. IsAbsolute turns that
    // away, and DataDirs tests for it itself.
    return value ? std::optional<std::string>(value) : std::nullopt;
}

bool IsAbsolute(const std::optional<std::string>& path) { return path && path->starts_with('/'); }
#endif

// An XDG home: the variable when it is absolute, else below HOME.
std::optional<std::string> XdgHome(const std::optional<std::string>& variable,
                                   const XdgEnvironment& env, const char* belowHome) {
    // An empty or relative variable falls through to HOME. With the variable "conf", HOME
    // "/home/u/" and "/.config", the joined "/home/u//.config" is cleaned to "/home/u/.config".
    if (IsAbsolute(variable)) return CleanPath(*variable);
    if (IsAbsolute(env.home)) return CleanPath(*env.home + belowHome);
    return std::nullopt;
}

// Keeps the first of two equal folders, so the nearer place in the search order wins. The
// comparison is by text, so callers pass paths already cleaned.
void AddOnce(std::vector<std::string>& folders, std::string folder) {
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
        folders.push_back(std::move(folder));
}

std::string Own(const std::string& folder) { return CleanPath(folder + "/" + kOwnFolderName); }

}  // namespace

XdgEnvironment XdgEnvironment::Current() {
#if defined(_WIN32)
    // Where Windows programs keep their settings: %APPDATA%\zorvane.  The
    // data folder is the program's own (DataFolders), so there is no other.
    return {std::nullopt, Variable(L"APPDATA"), std::nullopt, std::nullopt};
#else
    return {Variable("HOME"), Variable("XDG_CONFIG_HOME"), Variable("XDG_DATA_HOME"),
            Variable("XDG_DATA_DIRS")};
#endif
}

std::string CleanPath(const std::string& path) {
    // Works on the text without asking the disk, so "link/.." drops out even where link leads
    // elsewhere. The loops below stop at one character, which keeps "/" whole.
    std::string clean = Utf8FromPath(PathFromUtf8(path).lexically_normal());
#if defined(_WIN32)
    // Either slash ends a folder's name there, but "C:\\" stays the root.
    while (clean.size() > 1 && (clean.back() == '/' || clean.back() == '\\') &&
           !clean.ends_with(":\\"))
        clean.pop_back();
#else
    while (clean.size() > 1 && clean.back() == '/') clean.pop_back();
#endif
    return clean;
}

std::optional<std::string> ConfigHome(const XdgEnvironment& env) {
    return XdgHome(env.configHome, env, "/.config");
}

std::optional<std::string> DataHome(const XdgEnvironment& env) {
    return XdgHome(env.dataHome, env, "/.local/share");
}

std::vector<std::string> DataDirs(const XdgEnvironment& env) {
    // The defaults stand in only for an unset or empty variable; one holding nothing but relative
    // entries gives an empty list.
    if (!env.dataDirs || env.dataDirs->empty()) return {"/usr/local/share", "/usr/share"};
    std::vector<std::string> dirs;
    std::size_t start = 0;
    // Each round takes the text up to the next colon; the last sets start to size + 1, which ends
    // the loop. "/a:/b/:rel:/a" gives "/a" and "/b": "rel" is skipped and the second "/a" is a
    // repeat.
    while (start <= env.dataDirs->size()) {
        std::size_t end = env.dataDirs->find(':', start);
        if (end == std::string::npos) end = env.dataDirs->size();
        const std::string entry = env.dataDirs->substr(start, end - start);
        if (entry.starts_with('/')) AddOnce(dirs, CleanPath(entry));
        start = end + 1;
    }
    return dirs;
}

bool IsPortable(const std::string& programDir) {
    std::error_code ec;
    // The error_code overload does not throw on a failed lookup; a folder that cannot be examined
    // counts as not portable.
    return std::filesystem::exists(PathFromUtf8(programDir) / kSettingsFileName, ec);
}

std::optional<std::string> SettingsFile(const std::string& programDir, const XdgEnvironment& env) {
    if (IsPortable(programDir)) return programDir + "/" + kSettingsFileName;
    const std::optional<std::string> config = ConfigHome(env);
    if (!config) return std::nullopt;
    return Own(*config) + "/" + kSettingsFileName;
}

std::vector<std::string> DataFolders(const std::string& programDir, const XdgEnvironment& env) {
#if defined(_WIN32)
    // A Windows program is unpacked as one folder, its samples beside it.
    (void)env;
    return {CleanPath(programDir)};
#else
    // For "/usr/bin" this is "/usr/share/zorvane", which the default data dirs name again; AddOnce
    // then leaves it here at the front.
    std::vector<std::string> folders{Own(programDir + "/../share")};
    if (const std::optional<std::string> home = DataHome(env)) AddOnce(folders, Own(*home));
    for (const std::string& dir : DataDirs(env)) AddOnce(folders, Own(dir));
    return folders;
#endif
}

std::vector<std::filesystem::path> TemplateFolders(const std::string& programDir,
                                                   const XdgEnvironment& env) {
    if (IsPortable(programDir)) return {PathFromUtf8(programDir)};
    std::vector<std::filesystem::path> folders;
    // The config folder goes in first, so a user's own template is found before an installed one.
    // Without a config folder the data folders are still searched.
    if (const std::optional<std::string> config = ConfigHome(env))
        folders.push_back(PathFromUtf8(Own(*config)));
    for (const std::string& folder : DataFolders(programDir, env))
        folders.push_back(PathFromUtf8(folder));
    return folders;
}

#if defined(_WIN32)
int MakeFolders(const std::string& path) {
    // Each new folder takes the access list of its parent, as Windows users expect.
    std::error_code ec;
    std::filesystem::create_directories(PathFromUtf8(path), ec);
    if (ec) return ec.value();
    return std::filesystem::is_directory(PathFromUtf8(path), ec) ? 0 : ENOTDIR;
}
#else
int MakeFolders(const std::string& path) {
    // The search starts at 1 so that a leading slash does not yield an empty name. "/home/u/x"
    // tries "/home", "/home/u", then the whole path, when slash is npos and substr takes
    // everything.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        // EEXIST is also what a plain file in the way gives, so it proves no folder; the stat
        // after the loop settles that for the last name. Folders made before a failure stay.
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno;
        if (slash == std::string::npos) break;
    }
    // stat follows links, so a link to a folder is accepted, while a dangling one, which mkdir
    // reports as EEXIST, fails here.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}
#endif

}  // namespace zorvane::platform
