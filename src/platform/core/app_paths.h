#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <vector>

namespace zorvane::platform {

// Where the program's own files are, formed anew at every call from the
// directory of the executable and the XDG variables of the moment, so a test
// or a user who changes them is followed at once.
//
// A portable copy has Zorvane.ini beside the program: the settings file and
// both templates are there and nowhere else.  Otherwise the settings file is
// $XDG_CONFIG_HOME/zorvane/Zorvane.ini, and each template is taken from that
// folder when it is there, else from the first data folder that has it.

inline constexpr const char* kSettingsFileName = "Zorvane.ini";

// True when programDir holds Zorvane.ini.
bool IsPortable(const QString& programDir);

// The settings file to read and to write.
QString SettingsFile(const QString& programDir);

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
