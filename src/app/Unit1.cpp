// SPDX-License-Identifier: MIT
#include "Unit1.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <tuple>
#include <type_traits>
#include <variant>

#include "Unit2.h"
#include "decode_mode.h"
#include "encoding_menu.h"
#include "engine/charset_declaration.h"
#include "engine/run.h"
#include "file_dialogs.h"
#include "file_drop.h"
#include "help_page.h"
#include "output_pane.h"
#include "platform/core/app_paths.h"
#include "platform/core/codec.h"
#include "platform/core/input_file.h"
#include "platform/core/profile_file.h"
#include "platform/core/save_target.h"
#include "platform/core/template_reader.h"
#include "platform/files/read_limit.h"
#include "platform/widgets/clipboard.h"
#include "platform/widgets/guard.h"
#include "platform/widgets/memo.h"
#include "platform/widgets/messages.h"
#include "platform/widgets/option_boxes.h"
#include "preview.h"
#include "recent_files.h"
#include "status_bar.h"
#include "window_state.h"

namespace zorvane::app {

TForm1* Form1 = nullptr;

namespace {

// The run's templates, with the header's lines kept for a look after the
// run, so the window reads the file once.
class KeptHeader final : public TemplateSource {
public:
    explicit KeptHeader(const TemplateSource& source) : source_(source) {}
    std::optional<std::vector<std::string>> ReadLines(std::string_view fileName) const override {
        auto lines = source_.ReadLines(fileName);
        if (fileName == kHeaderTemplate) header = lines;
        return lines;
    }
    mutable std::optional<std::vector<std::string>> header;

private:
    const TemplateSource& source_;
};

using platform::CheckBox;
using platform::ComboBox;
using platform::guarded;
using platform::messages;

constexpr const char* kDefaultFont = "MS Sans Serif";
constexpr int kMinPaneWidth = 30;

std::string Bytes(const QString& text) { return platform::EncodeCp1251(text); }

// The run's view of the window: the output pane and the progress bar.
class WindowView : public RunView {
public:
    WindowView(OutputPane& out, ProgressBar& progress) : out_(out), progress_(progress) {}
    void ClearOutput() override { out_.clear(); }
    std::string SetOutput(std::string text) override { return out_.show(std::move(text)); }
    void ShowLines(const OutputLines& output) override { out_.showLines(output); }
    void SetProgressMin(int value) override { progress_.setMin(value); }
    void SetProgressMax(int value) override { progress_.setMax(value); }
    void StepProgress(int by) override { progress_.stepBy(by); }
    void SetProgressPosition(int value) override { progress_.setPosition(value); }

protected:
    OutputPane& out_;

private:
    ProgressBar& progress_;
};

// The view of a run made before the input pane holds its text: the output
// goes to a document built aside.
class AheadView final : public WindowView {
public:
    using WindowView::WindowView;
    void ClearOutput() override {}
    std::string SetOutput(std::string) override { return {}; }
    void ShowLines(const OutputLines& output) override { out_.buildAhead(output); }
};

QGroupBox* UntitledGroup(QWidget* parent) {
    auto* box = new QGroupBox(parent);
    box->setFlat(false);
    return box;
}

// The window keeps the fixed geometry it was drawn with.  The sizes that the
// layouts do not give: the bars' heights, the client area at start, the
// input pane's width in it.
constexpr int kToolBarHeight = 25;
constexpr int kOptionPanelHeight = 145;
constexpr int kStatusBarHeight = 19;
constexpr QSize kClientSize(592, 381);
constexpr int kInputPaneWidth = 393;
constexpr int kSplitterHandleWidth = 3;

// The controls of the tool bar and the option panel, in the order they are
// made: the member that holds each (none for a separator line), its parent,
// its rectangle in the parent and its caption.
using ControlMember = std::variant<std::monostate, QToolButton * TForm1::*, ComboBox * TForm1::*,
                                   QGroupBox * TForm1::*, QLabel * TForm1::*, CheckBox * TForm1::*,
                                   QPushButton * TForm1::*>;
using ParentMember = std::variant<QWidget * TForm1::*, QGroupBox * TForm1::*>;

struct Control {
    ControlMember member;
    ParentMember parent;
    QRect rect;
    const char* caption = nullptr;
};

constexpr Control kControls[] = {
    {&TForm1::OpenButton, &TForm1::ToolBar1, {0, 0, 33, 25}},
    {&TForm1::SaveButton, &TForm1::ToolBar1, {33, 0, 33, 25}},
    {std::monostate(), &TForm1::ToolBar1, {68, 3, 2, 19}},
    {&TForm1::CutButton, &TForm1::ToolBar1, {73, 0, 33, 25}},
    {&TForm1::CopyButton, &TForm1::ToolBar1, {106, 0, 33, 25}},
    {&TForm1::PasteButton, &TForm1::ToolBar1, {139, 0, 33, 25}},
    {&TForm1::CopyResultButton, &TForm1::ToolBar1, {172, 0, 33, 25}},
    {std::monostate(), &TForm1::ToolBar1, {207, 3, 2, 19}},
    {&TForm1::SizeBox, &TForm1::ToolBar1, {212, 2, 56, 21}},
    {std::monostate(), &TForm1::ToolBar1, {271, 3, 2, 19}},
    {&TForm1::FontBox, &TForm1::ToolBar1, {276, 2, 145, 21}},

    {&TForm1::GroupBox0, &TForm1::GroupBox3, {8, 15, 153, 90}},
    {&TForm1::InputText, &TForm1::GroupBox0, {25, 9, 105, 17}, "Кодировка Win1251"},
    {&TForm1::InHtmlBox, &TForm1::GroupBox0, {8, 30, 113, 17}, "Исходный HTML"},
    {&TForm1::PhpBox, &TForm1::GroupBox0, {8, 47, 97, 17}, "Как php скрипт"},
    {&TForm1::HTMLBox, &TForm1::GroupBox0, {8, 64, 137, 17}, "Доб. HTML заголовок"},
    {&TForm1::SemiBox, &TForm1::GroupBox3, {176, 16, 185, 17}, "Вставлять ; между символами"},
    {&TForm1::HexBox, &TForm1::GroupBox3, {176, 32, 177, 17}, "Шестнадцатиричные символы"},
    {&TForm1::GroupBox4, &TForm1::GroupBox3, {168, 48, 185, 57}},
    {&TForm1::ParBox, &TForm1::GroupBox4, {8, 8, 145, 17}, "Оформлять как абзац"},
    {&TForm1::StaticText3, &TForm1::GroupBox4, {8, 35, 27, 17}, "Align"},
    {&TForm1::PAlignBox, &TForm1::GroupBox4, {56, 32, 121, 21}},
    {&TForm1::GroupBox5, &TForm1::GroupBox3, {360, 16, 225, 89}},
    {&TForm1::ListBox, &TForm1::GroupBox5, {8, 8, 161, 17}, "Как список"},
    {&TForm1::StaticText4, &TForm1::GroupBox5, {16, 35, 27, 17}, "Align"},
    {&TForm1::LAlignBox, &TForm1::GroupBox5, {80, 32, 137, 21}},
    {&TForm1::StaticText2, &TForm1::GroupBox5, {11, 60, 62, 17}, "Вид списка"},
    {&TForm1::LTypeBox, &TForm1::GroupBox5, {80, 56, 137, 21}},
    {&TForm1::ClrBtn, &TForm1::GroupBox3, {8, 110, 153, 25}, "Очистить критерии"},
    {&TForm1::ClrMemoBtn, &TForm1::GroupBox3, {192, 110, 161, 25}, "Очистить поле ввода"},
    {&TForm1::BitBtn2, &TForm1::GroupBox3, {432, 110, 153, 25}, "Сохранить умолчания"},
};

template <class Member>
struct PointeeOf;
template <class Widget>
struct PointeeOf<Widget * TForm1::*> {
    using type = Widget;
};

// One control of a row, by the kind its member holds.
template <class Widget>
Widget* MakeControl(QWidget* parent, const char* caption) {
    const QString text = QString::fromUtf8(caption);
    if constexpr (std::is_same_v<Widget, QToolButton>) {
        auto* button = new QToolButton(parent);
        button->setAutoRaise(true);
        button->setIconSize(QSize(16, 16));
        button->setFocusPolicy(Qt::NoFocus);  // the clipboard commands act on the control in use
        return button;
    } else if constexpr (std::is_same_v<Widget, QGroupBox>) {
        return UntitledGroup(parent);
    } else if constexpr (std::is_same_v<Widget, QLabel>) {
        return new QLabel(text, parent);
    } else if constexpr (std::is_same_v<Widget, CheckBox>) {
        auto* box = new CheckBox(parent);
        box->setText(text);
        return box;
    } else if constexpr (std::is_same_v<Widget, QPushButton>) {
        auto* button = new QPushButton(text, parent);
        button->setAutoDefault(false);
        return button;
    } else {
        return new Widget(parent);
    }
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Zorvane 1.0 Win32"));
    setWindowIcon(QIcon(QStringLiteral(":/zorvane/zorvane.png")));
    QFont windowFont(QString::fromLatin1(kDefaultFont));
    windowFont.setPixelSize(11);
    setFont(windowFont);

    createActions();
    createControls();
    createToolBar();
    createOptionPanel();
    createPanes();
    outputPane_ = std::make_unique<OutputPane>(*OutMemo);
    createStatusBar();
    createMenus();
    connectHandlers();
    setFocusOrder();
    // A file dropped anywhere on the window opens as "Открыть..." would.
    new FileDropFilter(
        this, {this, InMemo->viewport(), OutMemo->viewport()},
        [this](const QString& path) { guarded([this, path] { openFile(path); })(); });

    OFDialog = std::make_unique<FileDialog>(
        this, FileDialog::Kind::Open,
        QStringLiteral("All files|*.*|TXT files|*.txt|HTML files|*.htm*"));
    SFDialog = std::make_unique<FileDialog>(
        this, FileDialog::Kind::Save,
        QStringLiteral("All Files|*.*|Html Files|*.htm*|Txt Files|*.txt|Php Files|*.php"));
    recent_ = std::make_unique<RecentFiles>();
    places_ = std::make_unique<WindowPlaces>(*this, *Splitter1, *OFDialog, *SFDialog, *recent_);
    AttachRecentFilesMenu(*MFRecent, *MFile, *recent_, [this](const QString& path) {
        guarded([this, path] { openFile(path); })();
    });
    TextSaveDialog =
        std::make_unique<FileDialog>(this, FileDialog::Kind::Save, DecodedSaveFilter());

    resize(kClientSize.width(), kClientSize.height() + MainMenu1->sizeHint().height());
}

TForm1::~TForm1() = default;

void TForm1::createActions() {
    // One action per command, shared by its menu item and its tool button.
    auto action = [this](const char* caption, const char* picture = nullptr,
                         const char* hint = nullptr) {
        auto* a = new QAction(QString::fromUtf8(caption), this);
        if (picture != nullptr) {
            a->setIcon(QIcon(QString::fromLatin1(":/zorvane/%1.png").arg(QLatin1String(picture))));
            a->setIconVisibleInMenu(false);
            a->setToolTip(QString::fromUtf8(hint));
        }
        return a;
    };
    // The captions carry their mnemonics; the standard keys are the desktop's.
    MFopen = action("&Открыть...", "open", "Открыть");
    MFopen->setShortcut(QKeySequence::Open);
    MFSave = action("&Сохранить...", "save", "Сохранить");
    MFSave->setShortcut(QKeySequence::Save);
    MFExit = action("В&ыход");
    // Not QKeySequence::Quit, which some desktops leave without a key.
    MFExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    MECut = action("Вы&резать", "cut", "Вырезать");
    MECut->setShortcut(QKeySequence::Cut);
    MECopy = action("&Копировать", "copy", "Копировать");
    MECopy->setShortcut(QKeySequence::Copy);
    MEPaste = action("&Вставить", "paste", "Вставить");
    MEPaste->setShortcut(QKeySequence::Paste);
    MPAscii = action("&Только ASCII");
    MPAscii->setCheckable(true);
    MECopyResult = action("Копировать ре&зультат", "copy_result", "Копировать результат");
    MECopyResult->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    MPWrap = action("&Переносить строки");
    MPWrap->setCheckable(true);
    MPWrap->setChecked(true);  // the input pane's wrapping makes the lines, as it always did
    MPHtml5 = action("&HTML 5");
    MPHtml5->setCheckable(true);
    MPPreview = action("Прос&мотр");
    MPPreview->setCheckable(true);
    MPPreview->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    MPDecode = action("Из &HTML в текст");
    MPDecode->setCheckable(true);
    MHHelp = action("&Справка");
    MHHelp->setShortcut(QKeySequence::HelpContents);
    MHAbout = action("&About...");
}

void TForm1::createControls() {
    ToolBar1 = new QWidget(this);
    ToolBar1->setFixedHeight(kToolBarHeight);
    Panel1 = new QWidget(this);
    Panel1->setFixedHeight(kOptionPanelHeight);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    GroupBox3 = UntitledGroup(Panel1);
    panelLayout->addWidget(GroupBox3);

    for (const Control& row : kControls) {
        QWidget* parent =
            std::visit([this](auto member) -> QWidget* { return this->*member; }, row.parent);
        QWidget* made = std::visit(
            [&](auto member) -> QWidget* {
                if constexpr (std::is_same_v<decltype(member), std::monostate>) {
                    auto* line = new QFrame(parent);
                    line->setFrameShape(QFrame::VLine);
                    line->setFrameShadow(QFrame::Sunken);
                    return line;
                } else {
                    using Widget = typename PointeeOf<decltype(member)>::type;
                    return this->*member = MakeControl<Widget>(parent, row.caption);
                }
            },
            row.member);
        made->setGeometry(row.rect);
    }
}

void TForm1::createToolBar() {
    for (auto [button, action] :
         {std::pair{OpenButton, MFopen}, std::pair{SaveButton, MFSave}, std::pair{CutButton, MECut},
          std::pair{CopyButton, MECopy}, std::pair{PasteButton, MEPaste},
          std::pair{CopyResultButton, MECopyResult}}) {
        button->setDefaultAction(action);
        button->setAccessibleName(action->toolTip());
    }
    SizeBox->setToolTip(QString::fromUtf8("Размер"));
    SizeBox->setAccessibleName(QString::fromUtf8("Размер"));
    SizeBox->addItems({"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28",
                       "36", "48", "72"});
    SizeBox->selectIndex(-1);
    SizeBox->setEditText(QString());
    FontBox->setToolTip(QString::fromUtf8("Шрифт"));
    FontBox->setAccessibleName(QString::fromUtf8("Шрифт"));
}

void TForm1::createOptionPanel() {
    const QStringList aligns = {"Left", "Center", "Right", "Justify"};
    PAlignBox->addItems(aligns);
    LAlignBox->addItems(aligns);
    LTypeBox->addItems({QString::fromUtf8("Неупорядоченный"), QString::fromUtf8("Упорядоченный")});

    // The alignment boxes start with their text only, no item selected.
    for (ComboBox* box : {PAlignBox, LAlignBox}) {
        box->selectIndex(-1);
        box->setEditText(QStringLiteral("Left"));
    }
    LTypeBox->selectIndex(0);
    // Both show "Left" beside "Align"; a screen reader tells them apart by
    // these names.  On Linux Qt reads a combo box's name from its label.
    for (auto [box, caption, name] : {std::tuple{PAlignBox, StaticText3, "Выравнивание абзаца"},
                                      std::tuple{LAlignBox, StaticText4, "Выравнивание списка"}}) {
        box->setAccessibleName(QString::fromUtf8(name));
        caption->setAccessibleName(QString::fromUtf8(name));
        caption->setBuddy(box);
    }
}

void TForm1::createPanes() {
    auto pane = [](QWidget*& panel, QGroupBox*& group, platform::Memo*& memo, const char* caption) {
        panel = new QWidget;
        panel->setMinimumWidth(kMinPaneWidth);
        auto* panelLayout = new QVBoxLayout(panel);
        panelLayout->setContentsMargins(0, 0, 0, 0);
        group = new QGroupBox(QString::fromUtf8(caption), panel);
        panelLayout->addWidget(group);
        auto* groupLayout = new QVBoxLayout(group);
        groupLayout->setContentsMargins(2, 2, 2, 2);
        memo = new platform::Memo(group);
        groupLayout->addWidget(memo);
        return memo;
    };
    pane(Panel2, GroupBox1, InMemo, "  Исходный текст  ")
        ->setAccessibleName(QString::fromUtf8("Исходный текст"));
    pane(Panel3, GroupBox2, OutMemo, "  Zorvane  ")
        ->setAccessibleName(QString::fromUtf8("Результат"));
    PreviewPane = new Preview(GroupBox2);
    GroupBox2->layout()->addWidget(PreviewPane);
    PreviewPane->hide();

    QFont memoFont(QStringLiteral("Courier New"));
    memoFont.setPointSize(8);
    InMemo->setFont(memoFont);
    InMemo->viewport()->setCursor(Qt::IBeamCursor);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setHandleWidth(kSplitterHandleWidth);
    Splitter1->setOpaqueResize(false);  // a line marks the place; the panes follow on release
    Splitter1->addWidget(Panel2);
    Splitter1->addWidget(Panel3);
    Splitter1->setCollapsible(0, true);
    Splitter1->setCollapsible(1, false);
    Splitter1->setStretchFactor(0, 0);  // the input pane keeps its width on resize
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes(
        {kInputPaneWidth, kClientSize.width() - kInputPaneWidth - kSplitterHandleWidth});
    // The splitter keeps each pane at least kMinPaneWidth wide while dragging;
    // released at that width or less, the input pane closes.
    connect(Splitter1, &QSplitter::splitterMoved, this, [this](int position) {
        if (position > 0 && position <= kMinPaneWidth)
            Splitter1->setSizes({0, Splitter1->width() - Splitter1->handleWidth()});
    });
}

void TForm1::createStatusBar() {
    StatusBar1 = new StatusBar(this);
    StatusBar1->setFixedHeight(kStatusBarHeight);
    progress = new ProgressBar(this);
    progress->hide();  // it joins the status bar at activation

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(Panel1);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(StatusBar1);
    setCentralWidget(central);
}

void TForm1::createMenus() {
    MainMenu1 = new QMenuBar(this);
    setMenuBar(MainMenu1);
    MFile = MainMenu1->addMenu(QString::fromUtf8("&Файл"));
    MFile->addActions({MFopen, MFSave});
    MFRecent = MFile->addMenu(QString::fromUtf8("&Недавние файлы"));
    MFile->addAction(MFExit);
    encodingMenu_ = new EncodingMenu(
        MFile, MFExit, InMemo, OutMemo, StatusBar1, [this](const QString& path) { openFile(path); },
        this);
    encodingMenu_->setFill([this](QString text) { fillInput(std::move(text)); });
    MEdit = MainMenu1->addMenu(QString::fromUtf8("&Правка"));
    MEdit->addActions({MECut, MECopy, MEPaste, MECopyResult});
    MParams = MainMenu1->addMenu(QString::fromUtf8("П&араметры"));
    MParams->addActions({MPAscii, MPDecode, MPWrap, MPHtml5});
    MParams->addSeparator();
    MParams->addAction(MPPreview);
    MHelp = MainMenu1->addMenu(QString::fromUtf8("По&мощь"));
    MHelp->addActions({MHHelp, MHAbout});
}

void TForm1::connectHandlers() {
    // Every handler goes through the guard: an exception must not unwind through Qt.
    auto on = [this](auto* sender, auto signal, void (TForm1::*handler)()) {
        connect(sender, signal, this, guarded([this, handler] { (this->*handler)(); }));
    };
    on(InMemo, &platform::Memo::changed, &TForm1::InMemoChange);
    on(SemiBox, &CheckBox::switched, &TForm1::SemiBoxClick);
    on(InHtmlBox, &CheckBox::switched, &TForm1::InHtmlBoxClick);
    on(ParBox, &CheckBox::switched, &TForm1::ParBoxClick);
    on(ListBox, &CheckBox::switched, &TForm1::ListBoxClick);
    on(HTMLBox, &CheckBox::switched, &TForm1::HTMLBoxClick);
    on(PhpBox, &CheckBox::switched, &TForm1::PhpBoxClick);
    on(HexBox, &CheckBox::switched, &TForm1::HexBoxClick);
    on(PAlignBox, &ComboBox::userSelected, &TForm1::PAlignBoxClick);
    on(LAlignBox, &ComboBox::userSelected, &TForm1::LAlignBoxClick);
    on(LTypeBox, &ComboBox::userSelected, &TForm1::LTypeBoxClick);
    on(FontBox, &ComboBox::edited, &TForm1::FontBoxChange);
    on(SizeBox, &ComboBox::edited, &TForm1::SizeBoxChange);
    on(ClrBtn, &QPushButton::clicked, &TForm1::ClrBtnClick);
    on(ClrMemoBtn, &QPushButton::clicked, &TForm1::ClrMemoBtnClick);
    on(BitBtn2, &QPushButton::clicked, &TForm1::BitBtn2Click);
    on(MFopen, &QAction::triggered, &TForm1::FileOpenD);
    on(MFSave, &QAction::triggered, &TForm1::FileSaveD);
    on(MFExit, &QAction::triggered, &TForm1::MFExitClick);
    on(MECut, &QAction::triggered, &TForm1::MECutClick);
    on(MECopy, &QAction::triggered, &TForm1::MECopyClick);
    on(MEPaste, &QAction::triggered, &TForm1::MEPasteClick);
    on(MHHelp, &QAction::triggered, &TForm1::MHHelpClick);
    on(MHAbout, &QAction::triggered, &TForm1::MHAboutClick);
    // Like a check box: every change of state, by the user or the program, converts again.
    on(MPAscii, &QAction::toggled, &TForm1::MPAsciiClick);
    on(MPDecode, &QAction::toggled, &TForm1::MPDecodeClick);
    on(MPWrap, &QAction::toggled, &TForm1::MPWrapClick);
    on(MPHtml5, &QAction::toggled, &TForm1::MPHtml5Click);
    on(MPPreview, &QAction::toggled, &TForm1::MPPreviewClick);
    on(MECopyResult, &QAction::triggered, &TForm1::MECopyResultClick);
    // The two runs of an option change show the pane once, after the second.
    on(this, &TForm1::runFinished, &TForm1::updatePreview);
}

void TForm1::setFocusOrder() {
    const QWidget* order[] = {InHtmlBox, PhpBox,  HTMLBox,   SemiBox,  HexBox, ParBox,
                              PAlignBox, ListBox, LAlignBox, LTypeBox, ClrBtn, ClrMemoBtn,
                              BitBtn2,   InMemo,  OutMemo,   SizeBox,  FontBox};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        setTabOrder(const_cast<QWidget*>(order[i]), const_cast<QWidget*>(order[i + 1]));
    }
    InHtmlBox->setFocus();
}

bool TForm1::event(QEvent* e) {
    // The remembered places before the window is first seen.
    if (e->type() == QEvent::Show && !places_->restored()) {
        guarded([this] { places_->restore(StateFile(programDirectory())); })();
    }
    // Qt may activate the window again after a modal window or a dialog closes;
    // the start-up sequence belongs to the first activation only.
    if (e->type() == QEvent::WindowActivate && !activated_) {
        activated_ = true;
        guarded([this] { FormActivate(); })();
    }
    return QMainWindow::event(e);
}

void TForm1::closeEvent(QCloseEvent* e) {
    guarded([this] { FormClose(); })();
    e->accept();
}

QString TForm1::programDirectory() const {
    return programDirectory_.isEmpty() ? QCoreApplication::applicationDirPath() : programDirectory_;
}

QString TForm1::settingsPath() const { return platform::SettingsFile(programDirectory()); }

ConversionOptions TForm1::options() const {
    ConversionOptions o;
    o.InHtmlBox = InHtmlBox->isChecked();
    o.PhpBox = PhpBox->isChecked();
    o.HTMLBox = HTMLBox->isChecked();
    o.SemiBox = SemiBox->isChecked();
    o.HexBox = HexBox->isChecked();
    o.ParBox = ParBox->isChecked();
    o.ListBox = ListBox->isChecked();
    o.PAlignBox = PAlignBox->selectedIndex();
    o.LAlignBox = LAlignBox->selectedIndex();
    o.LTypeBox = LTypeBox->selectedIndex();
    o.MPAscii = MPAscii->isChecked();
    o.MPHtml5 = MPHtml5->isChecked();
    return o;
}

void TForm1::FormActivate() {
    ConvertEnabled = true;

    QStringList families = QFontDatabase::families();
    std::sort(families.begin(), families.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    FontBox->clear();
    FontBox->addItems(families);
    FontBox->selectIndex(-1);

    OutLines = std::make_unique<LineBuffer>();

    // Half the bar's width, an exact half going to the even neighbour.
    const int half = static_cast<int>(std::nearbyint(StatusBar1->width() / 2.0));
    StatusBar1->setPanelWidths({half, half - 20, 5});

    progress->setParent(StatusBar1);
    progress->setPosition(0);
    progress->setGeometry(half + 2, 2, (half - 20) - 2, StatusBar1->height() - 2);
    progress->show();

    LoadDefaults();
    if (!startupFile_.isEmpty()) {
        // After the window has come up, so that a message box has it to stand on.
        QMetaObject::invokeMethod(
            this, guarded([this] { openFile(std::exchange(startupFile_, QString())); }),
            Qt::QueuedConnection);
    }
}

void TForm1::FormClose() {
    places_->save();
    OutLines.reset();
}

void TForm1::showError(const std::string& utf8) {
    outputPane_->showModal();  // the box shows the pane as the run has left it
    messages().errorBox(QString::fromUtf8(utf8));
}

void TForm1::InMemoChange() {
    if (!OutLines) return;  // before activation or after close nothing converts
    const platform::TemplateDirectory templates(platform::TemplateFolders(programDirectory()));
    if (MPDecode->isChecked()) {
        outputPane_->show(DecodedText(platform::EncodeUtf8(InMemo->unicodeText())));
        Q_EMIT runFinished();
        return;
    }
    WindowView view(*outputPane_, *progress);
    const KeptHeader kept(templates);
    try {
        // The run converts only the lines whose keys are new since the last.
        RunConversion(
            {InMemo->lineSpan(), InMemo->lineKeys(), ConvertEnabled, options()}, kept,
            [this](const std::string& m) { showError(m); }, converted_, view);
    } catch (...) {
        outputPane_->abandon();  // a run that fails leaves the output pane emptied
        throw;
    }
    if (kept.header) warnOfTemplateCharset(*kept.header);
    Q_EMIT runFinished();
}

void TForm1::warnOfTemplateCharset(const std::vector<std::string>& header) {
    // The saved document is Windows-1251.
    std::string head;
    for (const std::string& line : header) {
        if (head.size() >= kPrescanBytes) break;
        head += line + "\r\n";
    }
    const auto declared = ForeignDeclaration(head, options(), Encoding::Windows1251);
    if (!declared || !warnedCharsets_.insert(declared->label).second) return;
    messages().errorBox(
        QString::fromUtf8("Шаблон beg_ptrn.htm объявляет кодировку «%1», а результат "
                          "сохраняется в Windows-1251: браузер прочтёт документ неверно. "
                          "Шаблон используется как есть.")
            .arg(QString::fromStdString(declared->label)));
}

void TForm1::Reconvert() {
    // Nothing can look at the output between the two runs, so the pane is
    // brought up to date once, after the second.
    {
        const QScopedValueRollback batch(batching_, true);
        outputPane_->beginBatch();
        ConvertEnabled = false;
        InMemo->insertLine(0, "");
        ConvertEnabled = true;
        InMemo->deleteLine(0);
        outputPane_->endBatch();
    }
    updatePreview();
}

void TForm1::updatePreview() {
    // Nothing while the preview is hidden; within an option change the pane
    // holds its text only after the second run.
    if (PreviewPane->isHidden() || batching_) return;
    PreviewPane->showOutput(OutMemo->unicodeText(), PhpBox->isChecked());
}

void TForm1::MPPreviewClick() {
    const bool on = MPPreview->isChecked();
    OutMemo->setVisible(!on);
    PreviewPane->setVisible(on);
    updatePreview();
}

void TForm1::MPWrapClick() {
    // Without wrapping every line of the text is one input line, whatever the pane's width.
    InMemo->setLineWrapMode(MPWrap->isChecked() ? QPlainTextEdit::WidgetWidth
                                                : QPlainTextEdit::NoWrap);
    Reconvert();
}

void TForm1::MECopyResultClick() {
    QGuiApplication::clipboard()->setText(platform::DecodeCp1251(outputBytes()));
}

void TForm1::ClrMemoBtnClick() {
    InMemo->clearText();
    OutMemo->clearText();
    const int count = InMemo->lineCount();
    InMemo->appendLine("");
    InMemo->deleteLine(count);
}

void TForm1::setInputFontName(const QString& name) {
    if (name.isEmpty()) return;
    QFont f = InMemo->font();
    f.setFamily(name);
    InMemo->setFont(f);
}

void TForm1::selectFontItem(const QString& name) {
    FontBox->selectIndex(FontBox->findText(name, Qt::MatchFixedString));
}

void TForm1::selectDefaultFontItem() {
    selectFontItem(QString::fromLatin1(kDefaultFont));
    // Without the font itself, the family drawn in its place stands for it, so
    // that saved defaults show the input pane as it was.
    if (FontBox->selectedIndex() < 0)
        selectFontItem(QFontInfo(QFont(QString::fromLatin1(kDefaultFont))).family());
}

void TForm1::FontBoxChange() {
    const int index = FontBox->selectedIndex();
    if (index < 0) return;
    setInputFontName(FontBox->itemText(index));
}

void TForm1::SizeBoxChange() {
    const int index = SizeBox->selectedIndex();
    if (index < 0) return;
    setInputFontSize(index);
}

std::array<StoredControl, 16> TForm1::storedControls() const {
    using enum Stored;
    return {{{"InHtmlBox", Flag, InHtmlBox},
             {"PhpBox", Flag, PhpBox},
             {"HTMLBox", Flag, HTMLBox},
             {"SemiBox", Flag, SemiBox},
             {"HexBox", Flag, HexBox},
             {"ParBox", Flag, ParBox},
             {"ListBox", Flag, ListBox},
             {"MPAscii", Flag, MPAscii},
             {"MPDecode", Flag, MPDecode},
             {"MPWrap", Flag, MPWrap, StoredFlag(true)},  // the input pane wraps unless told not to
             {"MPHtml5", Flag, MPHtml5},
             {"PAlignBox", Index, PAlignBox},
             {"LAlignBox", Index, LAlignBox},
             {"LTypeBox", Index, LTypeBox},
             {"SizeBox", FontSize, SizeBox},
             {"FontBox", FontName, FontBox}}};
}

namespace {

bool IsOn(const StoredControl& stored) {
    if (auto* const* box = std::get_if<CheckBox*>(&stored.control)) return (*box)->isChecked();
    return std::get<QAction*>(stored.control)->isChecked();
}

void SetOn(const StoredControl& stored, bool on) {
    if (auto* const* box = std::get_if<CheckBox*>(&stored.control)) {
        (*box)->setChecked(on);
    } else {
        std::get<QAction*>(stored.control)->setChecked(on);
    }
}

ComboBox* BoxOf(const StoredControl& stored) { return std::get<ComboBox*>(stored.control); }

}  // namespace

void TForm1::setInputFontSize(int index) {
    QFont f = InMemo->font();
    f.setPointSize(SizeBox->itemText(index).toInt());
    InMemo->setFont(f);
}

void TForm1::LoadDefaults() {
    std::unique_ptr<platform::ProfileFile> ini;
    try {
        ini = std::make_unique<platform::ProfileFile>(settingsPath());
    } catch (const std::exception&) {
        messages().errorBox(QString::fromUtf8("Ошибка при попытке обращения к ini файлу!"));
        return;
    }
    const auto stored = storedControls();
    // A file too large to read is said so once; the window then starts with
    // the built-in defaults, as without a settings file.
    bool readable = true;
    try {
        ini->readString(SectionOf(stored.front().kind), stored.front().key, "");
    } catch (const platform::ProfileReadError& e) {
        messages().errorBox(QString::fromUtf8(e.what()));
        readable = false;
    }
    const auto readInteger = [&](const StoredControl& c) {
        return readable ? ini->readInteger(SectionOf(c.kind), c.key, c.fallback) : c.fallback;
    };

    // In the list's order; the font size, set before the font's name,
    // ends the same either way.
    for (const StoredControl& c : stored) {
        switch (c.kind) {
            case Stored::Flag:
                SetOn(c, LoadedFlag(readInteger(c)));
                break;
            case Stored::Index:
                BoxOf(c)->selectIndex(LoadedIndex(readInteger(c), BoxOf(c)->count()).value_or(0));
                break;
            case Stored::FontSize: {
                const auto size = LoadedIndex(readInteger(c), BoxOf(c)->count());
                BoxOf(c)->selectIndex(size.value_or(0));
                if (size) setInputFontSize(*size);
                break;
            }
            case Stored::FontName: {
                while (FontBox->count() > 0 && FontBox->itemText(0).startsWith(u'@'))
                    FontBox->removeItem(0);
                const QString fontName = readable ? platform::DecodeCp1251(ini->readString(
                                                        SectionOf(c.kind), c.key, kDefaultFont))
                                                  : QString::fromLatin1(kDefaultFont);
                selectFontItem(fontName);
                setInputFontName(fontName);
                if (FontBox->selectedIndex() < 0) selectDefaultFontItem();
                break;
            }
        }
    }
}

void TForm1::BitBtn2Click() {
    // Nothing is written outside a home; without one the box says why.
    if (const QString problem = platform::SettingsProblem(programDirectory()); !problem.isEmpty()) {
        messages().errorBox(QString::fromUtf8("Ошибка записи в ini файл!\n") + problem);
        return;
    }
    try {
        // An installed program's first save makes its config folder; a folder
        // that cannot be made fails the write below.
        platform::MakeSettingsFolder(programDirectory());
        platform::ProfileFile ini(settingsPath());
        // One replacement of the whole file, at the flush: never a mix of old and new.
        ini.beginUpdate();
        for (const StoredControl& c : storedControls()) {
            const char* section = SectionOf(c.kind);
            switch (c.kind) {
                case Stored::Flag:
                    ini.writeInteger(section, c.key, StoredFlag(IsOn(c)));
                    break;
                case Stored::Index:
                case Stored::FontSize:
                    ini.writeInteger(section, c.key, BoxOf(c)->selectedIndex());
                    break;
                case Stored::FontName: {
                    const int font = BoxOf(c)->selectedIndex();
                    ini.writeString(section, c.key,
                                    font < 0 ? std::string() : Bytes(BoxOf(c)->itemText(font)));
                    break;
                }
            }
        }
        ini.flush();
    } catch (const platform::ProfileWriteError&) {
        messages().errorBox(QString::fromUtf8("Ошибка записи в ini файл!"));
    }
}

void TForm1::ClrBtnClick() {
    // What a missing key would load, except that the font keeps its size.
    for (const StoredControl& c : storedControls()) {
        switch (c.kind) {
            case Stored::Flag:
                SetOn(c, LoadedFlag(c.fallback));
                break;
            case Stored::Index:
            case Stored::FontSize:
                BoxOf(c)->selectIndex(c.fallback);
                break;
            case Stored::FontName:
                selectDefaultFontItem();
                setInputFontName(QString::fromLatin1(kDefaultFont));
                break;
        }
    }
    const int count = InMemo->lineCount();
    InMemo->appendLine("");
    InMemo->deleteLine(count);
}

void TForm1::FileOpenD() {
    const auto choice = OFDialog->run();
    if (!choice) return;
    openFile(choice->path);
}

void TForm1::openFile(const QString& path) {
    // The whole file is read before the panes change, so a failing read loses nothing.
    const platform::LoadedFile file = platform::ReadInputFile(path);
    switch (file.status) {
        case platform::LoadedFile::Status::CannotOpen:
            messages().errorBox(QString::fromUtf8("Неверное имя файла!"));
            return;
        case platform::LoadedFile::Status::TooLarge:
            messages().errorBox(QString::fromStdString(platform::TooLargeMessage()));
            return;
        case platform::LoadedFile::Status::Empty:
            break;
        case platform::LoadedFile::Status::Loaded: {
            encodingMenu_->load(path, file.bytes);
            // A text of nothing (a byte-order mark alone, a NUL first) raises
            // no change, yet the output must show the frame of the options.
            if (InMemo->document()->isEmpty()) InMemoChange();
            break;
        }
    }
    recent_->add(path);
    SFDialog->setStart(
        QFileInfo(path).absolutePath(),
        SaveNameAfterOpen(path, SFDialog->last() ? SFDialog->last()->filterEntry : 1));
}

void TForm1::fillInput(QString text) {
    // Below this, filling the output pane costs too little to share out.
    constexpr qsizetype kFilledAside = 64 * 1024;
    text = platform::OneLfPerBreak(std::move(text));
    std::optional<platform::Memo::PreparedLines> prepared;
    if (OutLines && ConvertEnabled && !MPDecode->isChecked() && text.size() >= kFilledAside)
        prepared = InMemo->prepareLines(text);
    if (!prepared) {
        InMemo->setUnicodeText(std::move(text));
        return;
    }
    // This run's errors are left to the run that follows the fill (the frame
    // is assembled again there); an output that reported one is not kept.
    AheadView view(*outputPane_, *progress);
    bool failed = false;
    try {
        RunConversion(
            {prepared->lineSpan(), prepared->lineKeys(), ConvertEnabled, options()},
            platform::TemplateDirectory(platform::TemplateFolders(programDirectory())),
            [&failed](const std::string&) { failed = true; }, converted_, view);
    } catch (...) {
        outputPane_->dropAhead();
        throw;
    }
    if (failed) outputPane_->dropAhead();
    InMemo->setUnicodeText(std::move(text), std::move(prepared));
    // A fill that raised no run (the same text) leaves nothing to take the document.
    outputPane_->dropAhead();
}

void TForm1::FileSaveD() {
    if (MPDecode->isChecked()) {
        const auto choice = TextSaveDialog->run();
        if (!choice) return;
        if (platform::WriteOutputFile(DecodedSaveTarget(choice->path, choice->filterEntry),
                                      outputBytes()) == platform::SaveResult::CannotCreate) {
            messages().errorBox(QString::fromUtf8("Неверное имя файла!"));
        }
        return;
    }
    const auto choice = SFDialog->run();
    if (!choice) return;
    const QString target = platform::SaveTargetName(choice->path, choice->filterEntry);
    // Any text has at least one line, so the pane's whole text is what gets written.
    if (platform::WriteOutputFile(target, outputBytes()) == platform::SaveResult::CannotCreate) {
        messages().errorBox(QString::fromUtf8("Неверное имя файла!"));
    }
}

std::string TForm1::outputBytes() const {
    if (MPDecode->isChecked())
        return DecodedTextForSaving(platform::EncodeUtf8(InMemo->unicodeText()));
    // The output is saved in Windows-1251; what the code page lacks (typed
    // into the pane) is written as a reference in the form the options give.
    return platform::EncodeCp1251WithReferences(OutMemo->unicodeText(), HexBox->isChecked(),
                                                SemiBox->isChecked());
}

void TForm1::MPDecodeClick() {
    // The boxes that shape HTML have nothing to do while the text is decoded.
    const bool html = !MPDecode->isChecked();
    for (QWidget* box :
         std::initializer_list<QWidget*>{InHtmlBox, PhpBox, HTMLBox, SemiBox, HexBox, ParBox,
                                         PAlignBox, ListBox, LAlignBox, LTypeBox})
        box->setEnabled(html);
    MPAscii->setEnabled(html);
    MPHtml5->setEnabled(html);
    Reconvert();
}

void TForm1::MECutClick() { platform::sendClipboardCommand(this, platform::ClipboardCommand::Cut); }
void TForm1::MECopyClick() {
    platform::sendClipboardCommand(this, platform::ClipboardCommand::Copy);
}
void TForm1::MEPasteClick() {
    platform::sendClipboardCommand(this, platform::ClipboardCommand::Paste);
}

void TForm1::MFExitClick() {
    places_->save();
    if (quitRequest_) {
        quitRequest_();
    } else {
        QCoreApplication::exit(0);
    }
}

void TForm1::MHHelpClick() { OpenHelpPage(programDirectory()); }

void TForm1::MHAboutClick() {
    if (Form2 != nullptr) Form2->exec();
}

}  // namespace zorvane::app
