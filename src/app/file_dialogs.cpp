#include "file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace zorvane::app {

QStringList NameFiltersFrom(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        // "*.*" means every file where these filters come from; Qt's "*.*" would
        // hide names without a dot.
        if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
        result << QStringLiteral("%1 (%2)").arg(parts[i], pattern);
    }
    return result;
}

FileDialog::FileDialog(QWidget* parent, Kind kind, QString filter)
    : parent_(parent), kind_(kind), nameFilters_(NameFiltersFrom(filter)) {}

FileDialog::~FileDialog() = default;

void FileDialog::prepare(QFileDialog& dialog) const {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (kind_ == Kind::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
    }
    // A typed name of a file that does not exist is accepted; opening it fails later.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(nameFilters_);
    if (last_) {
        dialog.selectNameFilter(nameFilters_.value(last_->filterEntry - 1));
        if (startFolder_.isEmpty()) dialog.selectFile(last_->path);
    } else if (!nameFilters_.isEmpty()) {
        dialog.selectNameFilter(nameFilters_.front());
    }
    if (!startFolder_.isEmpty()) {
        dialog.setDirectory(startFolder_);
        if (!startName_.isEmpty()) dialog.selectFile(QDir(startFolder_).filePath(startName_));
    }
}

void FileDialog::setStart(const QString& folder, const QString& fileName) {
    startFolder_ = folder;
    startName_ = fileName;
}

QString FileDialog::folder() const {
    return last_ ? QFileInfo(last_->path).absolutePath() : startFolder_;
}

std::optional<FileChoice> FileDialog::run() {
    QFileDialog dialog(parent_);
    prepare(dialog);
    std::optional<FileChoice> choice;
    if (chooser_) {
        choice = chooser_(dialog);
    } else if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const int entry = static_cast<int>(nameFilters_.indexOf(dialog.selectedNameFilter())) + 1;
        choice = FileChoice{dialog.selectedFiles().front(), entry > 0 ? entry : 1};
    }
    if (choice) {
        last_ = choice;
        startFolder_.clear();
        startName_.clear();
    }
    return choice;
}

}  // namespace zorvane::app
