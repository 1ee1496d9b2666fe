// SPDX-License-Identifier: MIT
#include "file_dialogs.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <memory>

namespace zorvane::app {

namespace {

// The name Qt's save dialog makes of name when filter is picked: the suffix
// swapped for the one of the filter's first pattern ("c.txt" with
// "Html Files (*.htm*)" gives "c.htm*"); name itself where either has none.
QString RenamedForFilter(const QString& name, const QString& filter) {
    const qsizetype open = filter.lastIndexOf(u'(');
    const QString patterns = open < 0 ? filter : filter.mid(open + 1).chopped(1);
    const QString extension = QFileInfo(patterns.section(u' ', 0, 0)).suffix();
    const QString suffix = QFileInfo(name).suffix();
    if (suffix.isEmpty() || extension.isEmpty()) return name;
    return name.left(name.size() - suffix.size()) + extension;
}

// Undoes that renaming as soon as the dialog has done it, so that the name
// typed stays as typed whatever file type is picked after it, and the
// extension rules of the save decide.  What the name was is the last text
// the edit had while the focus was not on the file type list, from which the
// renaming comes.
void KeepTypedName(QFileDialog& dialog) {
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    if (!edit || !types) return;
    auto typed = std::make_shared<QString>(edit->text());
    QObject::connect(edit, &QLineEdit::textChanged, &dialog, [types, typed](const QString& text) {
        // The dialog's focus child, which stands while the dialog is not active too.
        if (types->window()->focusWidget() != types && !types->view()->isVisible()) *typed = text;
    });
    QObject::connect(&dialog, &QFileDialog::filterSelected, edit,
                     [edit, typed](const QString& filter) {
                         const QString renamed = RenamedForFilter(*typed, filter);
                         if (renamed != *typed && edit->text() == renamed) edit->setText(*typed);
                     });
}

}  // namespace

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
    if (kind_ == Kind::Save) KeepTypedName(dialog);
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
