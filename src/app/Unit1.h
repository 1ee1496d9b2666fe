// SPDX-License-Identifier: MIT
#pragma once

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/converted_lines.h"
#include "engine/line_buffer.h"
#include "engine/options.h"
#include "settings_schema.h"

QT_BEGIN_NAMESPACE
class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QSplitter;
class QToolButton;
QT_END_NAMESPACE

namespace zorvane::platform {
class CheckBox;
class ComboBox;
class Memo;
}  // namespace zorvane::platform

namespace zorvane::app {

class EncodingMenu;
class FileDialog;
class OutputPane;
class Preview;
class ProgressBar;
class RecentFiles;
class StatusBar;
class WindowPlaces;

// The main window: option panel, input and output panes, tool bar, menu and
// status bar.  It wires the controls to the engine, the settings file and the
// file commands; the work itself lives in the engine and the platform layer.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Controls, under the names the whole team uses.
    QWidget* ToolBar1;
    QToolButton *OpenButton, *SaveButton, *CutButton, *CopyButton, *PasteButton, *CopyResultButton;
    platform::ComboBox *SizeBox, *FontBox;
    QWidget* Panel1;
    QGroupBox *GroupBox3, *GroupBox0, *GroupBox4, *GroupBox5;
    QLabel *InputText, *StaticText2, *StaticText3, *StaticText4;
    platform::CheckBox *InHtmlBox, *PhpBox, *HTMLBox, *SemiBox, *HexBox, *ParBox, *ListBox;
    platform::ComboBox *PAlignBox, *LAlignBox, *LTypeBox;
    QPushButton *ClrBtn, *ClrMemoBtn, *BitBtn2;
    QSplitter* Splitter1;
    QWidget *Panel2, *Panel3;
    QGroupBox *GroupBox1, *GroupBox2;
    platform::Memo *InMemo, *OutMemo;
    Preview* PreviewPane;  // in OutMemo's place while "Просмотр" is on
    StatusBar* StatusBar1;
    ProgressBar* progress;
    QMenuBar* MainMenu1;
    QMenu *MFile, *MFRecent, *MEdit, *MParams, *MHelp;
    // The commands; a tool button shows the action of its menu item.
    QAction *MFopen, *MFSave, *MFExit, *MECut, *MECopy, *MEPaste, *MPAscii, *MHHelp, *MHAbout;
    QAction *MECopyResult, *MPWrap, *MPHtml5, *MPPreview;
    // "Из HTML в текст": the output pane shows the input decoded (decode_mode.h).
    QAction* MPDecode;
    std::unique_ptr<FileDialog> OFDialog, SFDialog;
    std::unique_ptr<FileDialog> TextSaveDialog;  // "Сохранить..." of the decoded text

    // The run's flag; OutLines exists from activation to close, and runs only then.
    bool ConvertEnabled = false;
    std::unique_ptr<LineBuffer> OutLines;

    // Handlers.
    void FormActivate();
    void FormClose();
    void InMemoChange();
    void Reconvert();
    void SemiBoxClick() { Reconvert(); }
    void InHtmlBoxClick() { Reconvert(); }
    void ParBoxClick() { Reconvert(); }
    void PAlignBoxClick() { Reconvert(); }
    void ListBoxClick() { Reconvert(); }
    void LAlignBoxClick() { Reconvert(); }
    void LTypeBoxClick() { Reconvert(); }
    void HTMLBoxClick() { Reconvert(); }
    void PhpBoxClick() { Reconvert(); }
    void HexBoxClick() { Reconvert(); }
    void MPAsciiClick() { Reconvert(); }
    void MPHtml5Click() { Reconvert(); }
    void MPWrapClick();
    void MPPreviewClick();
    void MECopyResultClick();
    void MPDecodeClick();
    void ClrMemoBtnClick();
    void ClrBtnClick();
    void BitBtn2Click();
    void FontBoxChange();
    void SizeBoxChange();
    void MECutClick();
    void MECopyClick();
    void MEPasteClick();
    void MFExitClick();
    void MHHelpClick();
    void MHAboutClick();

    // Shared work.
    void LoadDefaults();
    void FileOpenD();  // "Открыть..." and its tool button
    // What "Открыть..." does once a file is chosen; also for a dropped file
    // and the one named on the command line.
    void openFile(const QString& path);
    // An opened text into the input pane; without wrapping, its output is
    // converted first, so that it fills the output pane's document on a
    // worker while the input pane is filled.
    void fillInput(QString text);
    // A file to open once the defaults are loaded (zorvane FILE).
    void openAtStart(QString path) { startupFile_ = std::move(path); }
    void FileSaveD();  // "Сохранить..." and its tool button
    ConversionOptions options() const;
    // "Кодировка" in "Файл": how the opened file is read.
    EncodingMenu* encodingMenu() const { return encodingMenu_; }
    // The bytes "Сохранить..." writes: the output pane's text in Windows-1251.
    std::string outputBytes() const;
    RecentFiles& recentFiles() { return *recent_; }

    // The directory the settings file and the templates are found from
    // (platform/core/app_paths.h): the program's, unless a test points elsewhere.
    QString programDirectory() const;
    void setProgramDirectory(QString directory) { programDirectory_ = std::move(directory); }
    bool activated() const { return activated_; }
    // What "Выход" does: end the message loop.  Tests watch it instead.
    void setQuitRequest(std::function<void()> quit) { quitRequest_ = std::move(quit); }

Q_SIGNALS:
    // After every run of the conversion, whatever it changed in the output.
    void runFinished();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createActions();
    void createControls();  // the tool bar's and the option panel's, from one table
    void createOptionPanel();
    void createPanes();
    void createToolBar();
    void createMenus();
    void createStatusBar();
    void connectHandlers();
    void setFocusOrder();
    QString settingsPath() const;
    void setInputFontName(const QString& name);
    void selectFontItem(const QString& name);
    void selectDefaultFontItem();
    void showError(const std::string& utf8);
    // Every control the settings file stores, once, in the order a save
    // writes them; loading and "Очистить критерии" go through the same list.
    std::array<StoredControl, 16> storedControls() const;
    void setInputFontSize(int index);
    void updatePreview();

    bool activated_ = false;
    bool batching_ = false;  // within the two runs of an option change
    QString programDirectory_;
    QString startupFile_;
    std::function<void()> quitRequest_;
    std::unique_ptr<OutputPane> outputPane_;
    EncodingMenu* encodingMenu_ = nullptr;  // owned by the window
    ConvertedLines converted_;              // the input's lines as the last run converted them
    std::unique_ptr<RecentFiles> recent_;
    std::unique_ptr<WindowPlaces> places_;
    // A header declaring another charset than the saved document's is said
    // once per charset.
    void warnOfTemplateCharset(const std::vector<std::string>& header);
    std::set<std::string> warnedCharsets_;
};

extern TForm1* Form1;

}  // namespace zorvane::app
