// SPDX-License-Identifier: MIT
#include "run.h"

namespace zorvane {

// Clearing first also discards lines left by a run that an exception ended. The converted lines
// must be in outLines before CheckBoxes, which puts the frame around them, and the text is taken
// last.
void RunConversion(const RunInput& input, const TemplateSource& templates, const ErrorSink& onError,
                   LineBuffer& outLines, RunView& view) {
    outLines.Clear();
    view.ClearOutput();
    if (!input.lines.empty() && input.convertEnabled) {
        view.SetProgressMin(0);
        view.SetProgressMax(static_cast<int>(input.lines.size()) - 1);
        const LineConverter converter(input.options, input.encoding);
        for (const std::string_view line : input.lines) {
            const std::size_t nul = line.find('\0');
            // The text ends before the NUL; a line it starts is not there.
            if (nul == 0) break;
            // Without a NUL, nul is npos and substr keeps the whole line. A line "ab", NUL, "cd"
            // is converted as "ab", counted as a step, and ends the loop.
            outLines.AppendConverted(line.substr(0, nul), converter);
            view.StepProgress(1);
            if (nul != std::string_view::npos) break;
        }
    }
    // Outside the condition, so empty input or disabled conversion still yields the frame.
    CheckBoxes(outLines, input.options, templates, onError, input.encoding);
    // TakeText runs before Reuse and empties the list, which Reuse needs: it ignores a buffer
    // while lines are held.
    outLines.Reuse(view.SetOutput(outLines.TakeText()));
    view.SetProgressPosition(0);
}

void RunConversion(const KeyedRunInput& input, const TemplateSource& templates,
                   const ErrorSink& onError, ConvertedLines& converted, RunView& view) {
    view.ClearOutput();
    // These stay empty when nothing is converted, and the view then gets the frame alone.
    std::span<const std::string> body;
    std::span<const LineKey> keys;
    if (!input.lines.empty() && input.convertEnabled) {
        view.SetProgressMin(0);
        view.SetProgressMax(static_cast<int>(input.lines.size()) - 1);
        converted.Update(input.lines, input.keys, input.options, input.encoding);
        // Lines and keys are cut to the same count, so each key still belongs to the line at its
        // index.
        const std::size_t count = converted.OutputCount();
        body = converted.Lines().first(count);
        keys = converted.Keys().first(count);
        view.StepProgress(static_cast<int>(count));
    }
    const Frame frame = AssembleFrame(input.options, templates, onError, input.encoding);
    // The spans point into the local frame and into converted, so a view must copy whatever it
    // keeps after ShowLines returns.
    view.ShowLines({frame.head, body, keys, frame.tail});
    view.SetProgressPosition(0);
}

// The first pass adds up the size, two bytes per line for CR LF, so the text is allocated once:
// "a", "bc" and an empty line need 3 + 4 + 2 = 9 bytes.
std::string OutputLines::Text() const {
    std::size_t size = 0;
    for (const auto part : {head, body, tail}) {
        for (const std::string& line : part) size += line.size() + 2;
    }
    std::string text;
    text.reserve(size);
    for (const auto part : {head, body, tail}) {
        for (const std::string& line : part) {
            text += line;
            text += "\r\n";
        }
    }
    return text;
}

namespace {

// Lets ConvertText use the ordinary run: it ignores progress, keeps the text, and returns an empty
// string because it has no spent buffer to offer.
class NullView final : public RunView {
public:
    void ClearOutput() override {}
    std::string SetOutput(std::string text) override {
        text_ = std::move(text);
        return {};
    }
    void SetProgressMin(int) override {}
    void SetProgressMax(int) override {}
    void StepProgress(int) override {}
    void SetProgressPosition(int) override {}
    // Moves the text out, so it is meant to be called once, after the run.
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
};

}  // namespace

std::string ConvertText(std::span<const std::string_view> lines, const ConversionOptions& options,
                        const TemplateSource& templates, const ErrorSink& onError,
                        Encoding encoding) {
    LineBuffer outLines;
    NullView view;
    RunConversion({lines, true, options, encoding}, templates, onError, outLines, view);
    return view.Take();
}

// The views borrow the strings' storage: lines must outlive them and stay unmodified while they
// are in use.
std::vector<std::string_view> ViewsOf(const std::vector<std::string>& lines) {
    return {lines.begin(), lines.end()};
}

}  // namespace zorvane
