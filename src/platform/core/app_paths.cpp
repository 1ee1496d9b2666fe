#include "platform/core/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace zorvane::platform {

namespace {

const QString kFolderName = QStringLiteral("zorvane");

QString ConfigFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1Char('/') + kFolderName;
}

}  // namespace

bool IsPortable(const QString& programDir) {
    return QFileInfo::exists(programDir + QLatin1Char('/') + QLatin1String(kSettingsFileName));
}

QString SettingsFile(const QString& programDir) {
    const QString folder = IsPortable(programDir) ? programDir : ConfigFolder();
    return folder + QLatin1Char('/') + QLatin1String(kSettingsFileName);
}

bool MakeSettingsFolder(const QString& programDir) {
    return QDir().mkpath(QFileInfo(SettingsFile(programDir)).path());
}

std::vector<std::filesystem::path> TemplateFolders(const QString& programDir) {
    const QStringList folders = IsPortable(programDir)
                                    ? QStringList{programDir}
                                    : QStringList{ConfigFolder()} + DataFolders(programDir);
    std::vector<std::filesystem::path> paths;
    for (const QString& folder : folders) {
        paths.emplace_back(QFile::encodeName(folder).toStdString());
    }
    return paths;
}

QStringList DataFolders(const QString& programDir) {
    QStringList folders{QDir::cleanPath(programDir + QStringLiteral("/../share/") + kFolderName)};
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString folder = QDir::cleanPath(data + QLatin1Char('/') + kFolderName);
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
