// SPDX-License-Identifier: MIT
#include "platform/core/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace zorvane::platform {

namespace {

// Works out where settings, templates and data files are looked for, starting from the program's
// folder. A settings file beside the program makes it portable: SettingsFile and TemplateFolders
// then use that folder alone, while DataFolders gives the same list either way. Otherwise the
// folders come from Qt after Checked has held them to the XDG rules, and Own adds the program's
// folder name to each and cleans the path. An empty string stands for "no such folder" throughout,
// so callers test for it before they append a name.
QString Own(const QString& folder) {
    return QDir::cleanPath(folder + QLatin1Char('/') + QLatin1String(kOwnFolderName));
}

// Qt 6.4 takes a relative XDG path as it stands and puts "/" for a missing
// HOME; where the XDG rules find no folder there is none, and where Qt's is
// relative the rule's stands.
QString Checked(QStandardPaths::StandardLocation location,
                const std::optional<std::string>& rule) {
    if (!rule) return {};
    const QString qt = QStandardPaths::writableLocation(location);
    // With a rule present, Qt's absolute path wins; the rule's own path is used only when Qt's is
    // relative.
    return QDir::isAbsolutePath(qt) ? QDir::cleanPath(qt) : QFile::decodeName(rule->c_str());
}

QString ConfigFolder() {
    return Checked(QStandardPaths::GenericConfigLocation,
                   ConfigHome(XdgEnvironment::Current()));
}

}  // namespace

bool IsPortable(const QString& programDir) {
    return QFileInfo::exists(programDir + QLatin1Char('/') + QLatin1String(kSettingsFileName));
}

QString SettingsFile(const QString& programDir) {
    if (IsPortable(programDir))
        return programDir + QLatin1Char('/') + QLatin1String(kSettingsFileName);
    const QString config = ConfigFolder();
    // Without this return, Own would turn the empty folder into a path under "/".
    if (config.isEmpty()) return {};
    return Own(config) + QLatin1Char('/') + QLatin1String(kSettingsFileName);
}

QString SettingsProblem(const QString& programDir) {
    if (!SettingsFile(programDir).isEmpty()) return {};
    return QString::fromUtf8(
        "Нет домашней папки: переменная HOME не задана или задана не полным путём, и "
        "XDG_CONFIG_HOME тоже. Файл настроек негде сохранить.");
}

bool MakeSettingsFolder(const QString& programDir) {
    const QString file = SettingsFile(programDir);
    // MakeFolders gets the folder without the file name, and its 0 means success; with no settings
    // path it is not called.
    return !file.isEmpty() && MakeFolders(QFile::encodeName(QFileInfo(file).path()).toStdString()) == 0;
}

std::vector<std::filesystem::path> TemplateFolders(const QString& programDir) {
    QStringList folders;
    if (IsPortable(programDir)) {
        folders << programDir;
    } else {
        if (const QString config = ConfigFolder(); !config.isEmpty()) folders << Own(config);
        folders << DataFolders(programDir);
    }
    std::vector<std::filesystem::path> paths;
    for (const QString& folder : folders) {
        paths.emplace_back(QFile::encodeName(folder).toStdString());
    }
    return paths;
}

QStringList DataFolders(const QString& programDir) {
    QStringList locations = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    // The first is the data home, which the XDG rules may refuse.
    if (!locations.isEmpty() &&
        locations.front() == QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) {
        // The data home is taken out and put back only if Checked finds one, so a refused home is
        // not searched; the system folders after it stay.
        locations.removeFirst();
        const QString home = Checked(QStandardPaths::GenericDataLocation,
                                     DataHome(XdgEnvironment::Current()));
        if (!home.isEmpty()) locations.prepend(home);
    }
    // For a program in /opt/z/bin this cleans to the own folder under /opt/z/share, which is
    // searched before the XDG ones.
    QStringList folders{Own(programDir + QStringLiteral("/../share"))};
    for (const QString& data : locations) {
        const QString folder = Own(data);
        // With the program in /usr/bin, the first entry and the one from /usr/share are the same
        // cleaned path; it is kept once, at its earlier place.
        if (!folders.contains(folder)) folders << folder;
    }
    return folders;
}

QString FindDataFile(const QString& programDir, const QString& name) {
    for (const QString& folder : DataFolders(programDir)) {
        const QFileInfo file(folder + QLatin1Char('/') + name);
        if (file.isFile()) return file.absoluteFilePath();
    }
    return {};
}

}  // namespace zorvane::platform
