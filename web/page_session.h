// SPDX-License-Identifier: MIT
#pragma once

// The web page's engine: the text of the input pane in, the output pane's
// lines out.  A PageSession keeps the input's lines and their conversion from
// keystroke to keystroke, so that an edit converts only the lines it touched
// and the page replaces only the output lines that differ (EditOfLines).
// OpenedText reads a file's bytes as the window's "Открыть" does, with the
// encoding detector.  With decoding on ("Из HTML в текст") the output is the
// input's own lines with their character references decoded, as the window's
// decode mode and zorvane-convert --decode give it.  Standard C++ only: bindings.cpp exports it to
// the page with embind, and the native tests drive it directly.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assembler.h"
#include "engine/converted_lines.h"
#include "engine/options.h"

namespace zorvane::web {

// Which output lines a run replaced: `removed` lines from `from` on gave way
// to `inserted` new ones; the output has `count` lines now.
struct LineEdit {
    std::size_t from = 0;
    std::size_t removed = 0;
    std::size_t inserted = 0;
    std::size_t count = 0;
};

// The two templates: each the file the user chose, else the sample built in.
class PageTemplates final : public TemplateSource {
public:
    // Windows-1251 bytes of a chosen file; nothing puts the sample back.
    void Choose(std::string_view fileName, std::optional<std::string> bytes);
    std::optional<std::vector<std::string>> ReadLines(std::string_view fileName) const override;

private:
    std::optional<std::string> header_, footer_;
};

class PageSession {
public:
    PageSession();

    ConversionOptions& options() { return options_; }
    PageTemplates& templates() { return templates_; }
    // "Из HTML в текст": on, the options and templates have no say.
    bool& decoding() { return decoding_; }

    // Converts text, the input pane's whole text (UTF-8), under the current
    // options; returns which output lines changed since the last run.
    LineEdit Update(std::string_view text);

    std::size_t LineCount() const { return shownKeys_.size(); }
    // Output lines [from, to), each followed by LF, for the pane.
    std::string Lines(std::size_t from, std::size_t to) const;
    // The whole output, every line followed by CR LF: what the window shows
    // and zorvane-convert --utf8 writes.
    std::string Text() const;
    // The same in Windows-1251, as the window saves it.  Decoded, a character
    // the code page lacks keeps the reference it was decoded from, and one
    // that was in the input as it is becomes a numeric reference.
    std::string Windows1251() const;
    // Messages of the last run (a template that could not be read).
    const std::vector<std::string>& Errors() const { return errors_; }

private:
    void SpliceLines(std::string_view text);
    std::size_t DecodeLines();
    // Line index of the input, up to its first NUL, where the input ends.
    std::string_view InputLine(std::size_t index) const;
    std::string_view OutputLine(std::size_t index) const;

    ConversionOptions options_;
    PageTemplates templates_;

    std::string text_;                 // the input as of the last run
    std::vector<std::size_t> starts_;  // where each of its lines begins
    std::vector<std::string> lines_;
    std::vector<LineKey> keys_;
    LineKey nextKey_ = 1;
    ConvertedLines converted_;
    bool decoding_ = false;
    std::vector<std::string> decoded_;  // the input lines decoded...
    std::vector<LineKey> decodedOf_;    // ...as they were when decoded

    // What the pane shows: the frame's lines and the converted lines, each
    // named by a key; frame lines are named by their text.
    std::vector<std::string> head_, tail_;
    std::vector<LineKey> shownKeys_;
    std::unordered_map<std::string, LineKey> frameKeys_;
    std::vector<std::string> errors_;
};

// A file as the input pane takes it: decoded from the encoding the detector
// finds (a byte-order mark dropped), up to its first NUL, as UTF-8.
struct OpenedText {
    std::string text;
    std::string encoding;  // as users read it: "Windows-1251", "KOI8-R", "UTF-8", ...
};
OpenedText OpenFileBytes(std::string_view bytes);

}  // namespace zorvane::web
