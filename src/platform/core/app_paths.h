// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <vector>

#include "platform/files/folders.h"

namespace zorvane::platform {

// Where the window's own files are, formed anew at every call from the
// directory of the executable and the XDG variables of the moment, so a test
// or a user who changes them is followed at once.  The folders come from
// QStandardPaths, held to the XDG rules of files/folders.h where Qt 6.4
// misses them (a relative XDG path, a missing HOME), so the window and the
// batch converter find the same files.

// True when programDir holds Zorvane.ini.
bool IsPortable(const QString& programDir);

// The settings file to read and to write; empty without a usable home.
QString SettingsFile(const QString& programDir);

// Why no settings file can be written, in the window's words; empty when
// there is a home for it.
QString SettingsProblem(const QString& programDir);

// Creates the folder of the settings file when it is missing (the first save
// of an installed program); false when it cannot be made.
bool MakeSettingsFolder(const QString& programDir);

// The folders a template is looked for in, in order, as the system's byte
// names (TemplateDirectory takes them).
std::vector<std::filesystem::path> TemplateFolders(const QString& programDir);

// The installed data folders, nearest first: share/zorvane beside the
// program's bin folder, then zorvane under each XDG data directory.
QStringList DataFolders(const QString& programDir);

// The path of the first data folder's file of that name; empty when none has it.
QString FindDataFile(const QString& programDir, const QString& name);

}  // namespace zorvane::platform
