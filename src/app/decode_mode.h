#pragma once

#include <QString>
#include <span>
#include <string>

namespace zorvane::app {

// "Из HTML в текст": the window shows the input's lines with their character
// references decoded, and "Сохранить..." writes that text.

// The output pane's text: every line decoded, each followed by CR LF.
std::string DecodedLines(std::span<const std::string> lines);

// What "Сохранить..." writes: the same lines in Windows-1251, where a
// reference whose character the code page lacks stays as written and a
// character of the input itself that it lacks becomes a numeric reference
// (&#9731;), so nothing is lost.
std::string DecodedLinesForSaving(std::span<const std::string> lines);

// The filters of the save dialog while the text is decoded, "Txt" first.
QString DecodedSaveFilter();
// The file a save of the decoded text writes to, for the entry of that filter.
QString DecodedSaveTarget(const QString& chosen, int filterEntry);

}  // namespace zorvane::app
