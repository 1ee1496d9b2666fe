// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

QT_BEGIN_NAMESPACE
class QWidget;
class QFileDialog;
QT_END_NAMESPACE

namespace zorvane::app {

struct FileChoice {
    QString path;     // with its full path
    int filterEntry;  // 1-based, as the filter lists it
};

// An open or save dialog that starts on the filter entry and file name that were
// confirmed last time, with a filter given as "Description|pattern|...".  A save
// keeps the name as typed whatever file type is picked after it, where Qt's own
// dialog would swap its extension for the type's.
class FileDialog {
public:
    enum class Kind { Open, Save };
    FileDialog(QWidget* parent, Kind kind, QString filter);
    ~FileDialog();

    std::optional<FileChoice> run();

    // Tests put a chooser in place of the modal dialog; it sees the dialog as it
    // would be shown.
    using Chooser = std::function<std::optional<FileChoice>(QFileDialog& dialog)>;
    void setChooser(Chooser chooser) { chooser_ = std::move(chooser); }

    QStringList nameFilters() const { return nameFilters_; }
    std::optional<FileChoice> last() const { return last_; }

    // Where the next run starts in place of the last choice's name, on the
    // last choice's filter entry: a folder, and a file name in it or none.
    // Taken back by the next confirmed choice.
    void setStart(const QString& folder, const QString& fileName = {});
    // The folder of the last choice, else the start folder; empty when neither.
    QString folder() const;

private:
    void prepare(QFileDialog& dialog) const;

    QWidget* parent_;
    Kind kind_;
    QStringList nameFilters_;
    std::optional<FileChoice> last_;
    QString startFolder_, startName_;
    Chooser chooser_;
};

// "All files|*.*|TXT files|*.txt" as Qt name filters: "All files (*)", "TXT files (*.txt)".
QStringList NameFiltersFrom(const QString& filter);

}  // namespace zorvane::app
