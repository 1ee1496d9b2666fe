// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zorvane::platform {

// The folders of the program's own files under the XDG base directory
// rules, with the standard library only, so the batch converter needs no Qt;
// the window asks QStandardPaths (app_paths.h) and a test holds the two to
// the same answers.  Paths are the system's bytes.
//
// A portable copy has Zorvane.ini beside the program: the settings file and
// both templates are there and nowhere else.  Otherwise the settings file is
// $XDG_CONFIG_HOME/zorvane/Zorvane.ini, and each template is taken from that
// folder when it is there, else from the first data folder that has it.
// A relative XDG path counts as unset; with neither an absolute
// XDG_CONFIG_HOME nor an absolute HOME there is no config folder at all, and
// nothing may be written.

inline constexpr const char* kSettingsFileName = "Zorvane.ini";
inline constexpr const char* kOwnFolderName = "zorvane";

// HOME and the XDG variables; nothing for an unset one.
struct XdgEnvironment {
    std::optional<std::string> home, configHome, dataHome, dataDirs;
    static XdgEnvironment Current();  // as the process has them now
};

// $XDG_CONFIG_HOME, else $HOME/.config; nothing without a usable home.
std::optional<std::string> ConfigHome(const XdgEnvironment& env);
// $XDG_DATA_HOME, else $HOME/.local/share; nothing without a usable home.
std::optional<std::string> DataHome(const XdgEnvironment& env);
// The absolute entries of $XDG_DATA_DIRS, without repeats; when it is unset
// or empty, /usr/local/share and /usr/share.
std::vector<std::string> DataDirs(const XdgEnvironment& env);

// True when programDir holds Zorvane.ini.
bool IsPortable(const std::string& programDir);

// The settings file to read and to write; nothing without a usable home.
std::optional<std::string> SettingsFile(const std::string& programDir, const XdgEnvironment& env);

// The installed data folders, nearest first: share/zorvane beside the
// program's bin folder, then zorvane under the data home and each data dir.
std::vector<std::string> DataFolders(const std::string& programDir, const XdgEnvironment& env);

// The folders a template is looked for in, in order.
std::vector<std::filesystem::path> TemplateFolders(const std::string& programDir,
                                                   const XdgEnvironment& env);

// A path with "." and ".." taken out by its letters and no slash at its end.
std::string CleanPath(const std::string& path);

// Makes a folder and the ones above it that are missing, each new one with
// mode 0700 as the XDG rules ask; 0, or the errno of the failure.
int MakeFolders(const std::string& path);

}  // namespace zorvane::platform
