// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace zorvane::app {

// "Из HTML в текст": the window shows the input with its character references
// decoded, and "Сохранить..." writes that text.  The input is decoded by its
// own lines, not by the lines the pane wraps it into: a wrap may fall inside
// a reference.

// The output pane's text for the input's UTF-8 text: every line decoded, each
// followed by CR LF.
std::string DecodedText(std::string_view utf8);

// What "Сохранить..." writes: the same lines in Windows-1251, where a
// reference whose character the code page lacks stays as written and a
// character of the input itself that it lacks becomes a numeric reference
// (&#9731;), so nothing is lost.
std::string DecodedTextForSaving(std::string_view utf8);

// The filters of the save dialog while the text is decoded, "Txt" first.
QString DecodedSaveFilter();
// The file a save of the decoded text writes to, for the entry of that filter.
QString DecodedSaveTarget(const QString& chosen, int filterEntry);

}  // namespace zorvane::app
