// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "engine/run.h"
#include "support/options_fixture.h"
#include "support/template_fixture.h"

namespace zorvane {
namespace {

using test::ErrorLog;
using test::FakeTemplates;
using test::Opts;

// Records what a run does to the panes and the progress bar, in order.
class RecordingView final : public RunView {
public:
    std::vector<std::string> calls;
    std::string output = "old";
    void ClearOutput() override {
        calls.push_back("clear");
        output.clear();
    }
    // Gives back the text of the run before, bytes and all, as the output pane
    // does, so that every next run starts in a used buffer.
    std::string SetOutput(std::string text) override {
        calls.push_back("set");
        output = text;
        std::swap(spent_, text);
        return text;
    }
    void SetProgressMin(int v) override { calls.push_back("min " + std::to_string(v)); }
    void SetProgressMax(int v) override { calls.push_back("max " + std::to_string(v)); }
    void StepProgress(int by) override { calls.push_back("step " + std::to_string(by)); }
    void SetProgressPosition(int v) override { calls.push_back("pos " + std::to_string(v)); }

private:
    std::string spent_;
};

struct RunFixture : testing::Test {
    FakeTemplates templates;
    ErrorLog log;
    LineBuffer outLines;
    RecordingView view;
    void Run(std::vector<std::string_view> lines, const char* options, bool enabled = true) {
        RunConversion({lines, enabled, Opts(options)}, templates, log.Sink(), outLines, view);
    }
};

TEST_F(RunFixture, ConvertsEveryLineAndStepsProgress) {
    Run({"Я", "", "a5"}, "");
    EXPECT_EQ(view.output, "&#1071\r\n\r\na5\r\n");
    EXPECT_EQ(view.calls, (std::vector<std::string>{"clear", "min 0", "max 2", "step 1", "step 1",
                                                    "step 1", "set", "pos 0"}));
    EXPECT_EQ(outLines.Count(), 0u);
}

TEST_F(RunFixture, EmptyInput) {
    Run({}, "");
    EXPECT_EQ(view.output, "");
    EXPECT_EQ(view.calls, (std::vector<std::string>{"clear", "set", "pos 0"}));
    Run({}, "php");
    EXPECT_EQ(view.output, "<?php\r\n?>\r\n");
}

TEST_F(RunFixture, DisabledRunFramesAnEmptyText) {
    Run({"Я"}, "list", false);
    EXPECT_EQ(view.output, "<ul align=\"left\">\r\n</ul>\r\n");
    EXPECT_EQ(view.calls, (std::vector<std::string>{"clear", "set", "pos 0"}));
}

TEST_F(RunFixture, MissingTemplateReportedAndRunGoesOn) {
    Run({"Я"}, "html");
    EXPECT_EQ(view.output, "&#1071\r\n");
    EXPECT_EQ(log.messages, std::vector<std::string>{"Файл beg_ptrn.htm не найден!"});
}

// A NUL ends a template line, or the input, never the document: a PHP
// script keeps its closing lines.
TEST_F(RunFixture, NulEndsALineNotTheDocument) {
    templates.files["beg_ptrn.htm"] = {"head", std::string("a\0b", 3)};
    templates.files["end_ptrn.htm"] = {"foot"};
    Run({"x"}, "html");
    EXPECT_EQ(view.output, "head\r\na\r\nx\r\nfoot\r\n");
    const std::string cut("Я\0b", 4);
    Run({"1", cut, "not shown"}, "php");
    EXPECT_EQ(view.output, "<?php\r\necho \"1\";\r\necho \"&#1071;\";\r\n?>\r\n");
    // A NUL that starts a line ends the text at the break before it, which
    // has no empty line after it.
    const std::string first("\0b", 2);
    Run({"1", first, "not shown"}, "php");
    EXPECT_EQ(view.output, "<?php\r\necho \"1\";\r\n?>\r\n");
    Run({first}, "php");
    EXPECT_EQ(view.output, "<?php\r\n?>\r\n");
}

// Each run builds in storage that the view gave back, large or small: no byte
// of an earlier text may show through.
TEST_F(RunFixture, RunsInReusedStorageGiveExactlyTheirText) {
    const std::vector<std::string> many(300, "Жж abc");
    const std::vector<std::string> others(200, "А");
    const struct {
        const std::vector<std::string>* lines;
        const char* options;
        bool enabled;
    } runs[] = {{&many, "semi", true}, {&many, "hex", true},   {&many, "", true},
                {&others, "", true},   {&many, "list", false}, {&others, "par", true},
                {&many, "semi", true}, {&many, "", true}};
    for (const auto& run : runs) {
        const std::vector<std::string_view> lines = ViewsOf(*run.lines);
        Run(lines, run.options, run.enabled);
        const std::vector<std::string_view> converted =
            run.enabled ? lines : std::vector<std::string_view>{};
        EXPECT_EQ(view.output, ConvertText(converted, Opts(run.options), templates, log.Sink()))
            << run.options;
    }
}

TEST_F(RunFixture, ReadErrorLeavesOutputEmptied) {
    templates.files["beg_ptrn.htm"] = {"head"};
    templates.failReads = true;
    EXPECT_THROW(Run({"x"}, "html"), std::runtime_error);
    EXPECT_EQ(view.output, "");
    EXPECT_EQ(view.calls.back(), "step 1");
    // The next run starts afresh.
    templates.failReads = false;
    templates.files.clear();
    Run({"x"}, "");
    EXPECT_EQ(view.output, "x\r\n");
}

TEST(ConvertText, PhpLinesNeverRunIntoEachOther) {
    // Without the closing ';' PHP would print &#10465 for these two lines.
    FakeTemplates none;
    ErrorLog log;
    const std::vector<std::string_view> lines = {"Ж", "5"};
    EXPECT_EQ(ConvertText(lines, Opts("php"), none, log.Sink()),
              "<?php\r\necho \"&#1046;\";\r\necho \"5\";\r\n?>\r\n");
}

}  // namespace
}  // namespace zorvane
