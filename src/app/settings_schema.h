// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <variant>

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QAction;
QT_END_NAMESPACE

namespace zorvane::platform {
class CheckBox;
class ComboBox;
}  // namespace zorvane::platform

namespace zorvane::app {

// How a control's state stands in Zorvane.ini.  The window lists every
// stored control once (TForm1::storedControls), with its key and its kind;
// loading, saving and "Очистить критерии" all read that one list.
enum class Stored {
    Flag,      // check box or checkable menu item, in [CheckBoxes]
    Index,     // combo box: the selected item's index, in [ComboBoxes]
    FontSize,  // SizeBox: an index that also sets the input pane's font size
    FontName,  // FontBox: the selected item's text, in Windows-1251
};

inline constexpr const char* kCheckSection = "CheckBoxes";
inline constexpr const char* kComboSection = "ComboBoxes";

constexpr const char* SectionOf(Stored kind) {
    return kind == Stored::Flag ? kCheckSection : kComboSection;
}

// A control the settings file stores, under its own name as the key.  Its
// fallback is what a missing key loads and what "Очистить критерии" gives
// it: a flag's or an index's integer (FontName falls back to the window's
// default font instead).
struct StoredControl {
    const char* key;
    Stored kind;
    std::variant<platform::CheckBox*, QAction*, platform::ComboBox*> control;
    int fallback = 0;
};

// A flag is written -1 on, 0 off; any integer but 0 reads as on.
constexpr int StoredFlag(bool on) { return on ? -1 : 0; }
constexpr bool LoadedFlag(int value) { return value != 0; }

// An index read back is used only when it names one of the box's items.
constexpr std::optional<int> LoadedIndex(int value, int count) {
    if (value < 0 || value >= count) return std::nullopt;
    return value;
}

}  // namespace zorvane::app
