#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assembler.h"
#include "options.h"
#include "out_lines.h"

namespace zorvane {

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
};

struct RunInput {
    std::span<const std::string_view> lines;  // the input pane's display lines
    bool convertEnabled = true;
    ConversionOptions options;
    Encoding encoding = Encoding::Utf8;  // of the lines and of the output
};

// One full rebuild of the output from the input.  The input ends at its first
// NUL; the document around it is always complete.  An exception thrown inside
// (a template read error) ends the run where it stands.
void RunConversion(const RunInput& input, const TemplateSource& templates, const ErrorSink& onError,
                   LineBuffer& outLines, RunView& view);

// The output text for the given lines: every line converted and framed, each
// followed by CR LF.  The same as a run's output, without a view.
std::string ConvertText(std::span<const std::string_view> lines, const ConversionOptions& options,
                        const TemplateSource& templates, const ErrorSink& onError,
                        Encoding encoding = Encoding::Utf8);

// Views of each element of lines, for callers holding owned strings.
std::vector<std::string_view> ViewsOf(const std::vector<std::string>& lines);

}  // namespace zorvane
