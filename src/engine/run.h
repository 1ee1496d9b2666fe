// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assembler.h"
#include "converted_lines.h"
#include "line_buffer.h"
#include "options.h"

namespace zorvane {

// A run's output as lines: the frame's head, the converted lines and the
// frame's tail.  bodyKeys name the converted lines (ConvertedLines::Keys), so
// a view that keeps them can replace only the lines that differ.
struct OutputLines {
    std::span<const std::string> head;
    std::span<const std::string> body;
    std::span<const LineKey> bodyKeys;
    std::span<const std::string> tail;
    // Every line followed by CR LF: the text RunConversion would give.
    std::string Text() const;
};

// What one run drives besides its LineBuffer: the output pane and the progress bar.
class RunView {
public:
    virtual ~RunView() = default;
    virtual void ClearOutput() = 0;
    // Takes the run's text and gives back a spent buffer (its bytes do not
    // matter), or an empty string: the next run builds its text in that
    // storage, so that a large output needs no fresh memory on every run.
    virtual std::string SetOutput(std::string text) = 0;
    virtual void SetProgressMin(int value) = 0;
    virtual void SetProgressMax(int value) = 0;
    virtual void StepProgress(int by) = 0;
    virtual void SetProgressPosition(int value) = 0;
    // The output of a run that kept its converted lines; by default shown as
    // its text.
    virtual void ShowLines(const OutputLines& output) { SetOutput(output.Text()); }
};

struct RunInput {
    std::span<const std::string_view> lines;  // the input pane's display lines
    bool convertEnabled = true;
    ConversionOptions options;
    Encoding encoding = Encoding::Utf8;  // of the lines and of the output
};

// The input of a run that keeps its converted lines: the lines as the input
// pane holds them, each with its key.
struct KeyedRunInput {
    std::span<const std::string> lines;
    std::span<const LineKey> keys;  // one per line, or empty when unknown
    bool convertEnabled = true;
    ConversionOptions options;
    Encoding encoding = Encoding::Utf8;
};

// One full rebuild of the output from the input.  The input ends at its first
// NUL; the document around it is always complete.  An exception thrown inside
// (a template read error) ends the run where it stands.
void RunConversion(const RunInput& input, const TemplateSource& templates, const ErrorSink& onError,
                   LineBuffer& outLines, RunView& view);

// The same run, with the same output, progress and error reports, keeping
// the converted lines in `converted`: it converts only the lines the input's
// keys show to be new, or all of them when an option of the line rules
// changed, and shows the output through RunView::ShowLines.  The progress
// steps once, by the number of lines a full run steps over.
void RunConversion(const KeyedRunInput& input, const TemplateSource& templates,
                   const ErrorSink& onError, ConvertedLines& converted, RunView& view);

// The output text for the given lines: every line converted and framed, each
// followed by CR LF.  The same as a run's output, without a view.
std::string ConvertText(std::span<const std::string_view> lines, const ConversionOptions& options,
                        const TemplateSource& templates, const ErrorSink& onError,
                        Encoding encoding = Encoding::Utf8);

// Views of each element of lines, for callers holding owned strings.
std::vector<std::string_view> ViewsOf(const std::vector<std::string>& lines);

}  // namespace zorvane
