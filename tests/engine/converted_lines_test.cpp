// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <functional>

#include "engine/run.h"
#include "support/options_fixture.h"
#include "support/template_fixture.h"

namespace zorvane {
namespace {

using test::ErrorLog;
using test::FakeTemplates;
using test::Opts;

// Shows a run's output as its text and records the progress calls.
class TextView final : public RunView {
public:
    std::string output;
    std::vector<std::string> calls;
    // Recorded as a call too, so two runs agree only if they clear at the same point among the
    // other calls, not merely end with the same text.
    void ClearOutput() override {
        calls.push_back("clear");
        output.clear();
    }
    std::string SetOutput(std::string text) override {
        calls.push_back("set");
        output = std::move(text);
        return {};
    }
    void SetProgressMin(int v) override { calls.push_back("min " + std::to_string(v)); }
    void SetProgressMax(int v) override { calls.push_back("max " + std::to_string(v)); }
    // Summed rather than logged: a run may advance in one big step or many small ones, and only
    // the total is compared.
    void StepProgress(int by) override { steps += by; }
    void SetProgressPosition(int v) override { calls.push_back("pos " + std::to_string(v)); }
    // Nothing resets this, not even ClearOutput, so a view used for several runs would carry the
    // earlier total along. The table test makes new views for each step for that reason.
    int steps = 0;
};

// An input as the input pane holds it: lines, each with a key that changes
// whenever the line is written.
struct Input {
    // Runs parallel to keys: the line at an index owns the key at the same index, so both vectors
    // must change together and keep equal sizes.
    std::vector<std::string> lines;
    std::vector<LineKey> keys;
    // Only counts up, so a key is not handed out twice, even after its line is erased or the whole
    // input is emptied.
    LineKey next = 1000;
    // Gives a new key even when the text written equals the old text; a key stands for a write,
    // not for content.
    void Set(std::size_t at, std::string line) {
        lines[at] = std::move(line);
        keys[at] = next++;
    }
    // Lines after the insertion move down but keep their keys, which is how a run can tell moved
    // lines from new ones. An index equal to the size appends.
    void Insert(std::size_t at, std::string line) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
        keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(at), next++);
    }
    void Erase(std::size_t at) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
        keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(at));
    }
};

// One row of the table below. The edit works on the input as the previous row left it, and the
// options replace the previous ones entirely.
struct Step {
    const char* what;
    std::function<void(Input&)> edit;
    const char* options;
    int converted;  // lines the run must convert; -1: an empty input, no update at all
};

// Every run that keeps its lines gives exactly what a full run gives (text,
// progress, errors), and converts only the lines that an edit or an option
// of the line rules changed.
TEST(ConvertedLines, EveryRunGivesTheFullRunsResult) {
    FakeTemplates templates;
    templates.files["beg_ptrn.htm"] = {"<html>"};
    templates.files["end_ptrn.htm"] = {"</html>"};
    // The length is given because the literal would otherwise end at its NUL: two bytes for the
    // letter, the NUL, then b, four in all.
    const std::string nul("Я\0b", 4);
    // Order matters, since each count is relative to the run before it. The input goes from six
    // lines to seven and back to five, which is why a full reconversion counts 5 from then on.
    // Turning the list off with lalign=3 costs 5, but the next change to lalign=0 costs 0, because
    // alignment shapes a line only inside a list. A row added in between can change the counts of
    // the rows after it.
    const Step steps[] = {
        {"first run", [](Input&) {}, "", 6},
        {"same input", [](Input&) {}, "", 0},
        {"one line typed", [](Input& in) { in.Set(2, "Жук5"); }, "", 1},
        {"line inserted", [](Input& in) { in.Insert(3, "новая"); }, "", 1},
        {"first line removed", [](Input& in) { in.Erase(0); }, "", 0},
        {"last line removed", [](Input& in) { in.Erase(in.lines.size() - 1); }, "", 0},
        {"frame only", [](Input&) {}, "par palign=2 html ltype=1", 0},
        {"every line", [](Input&) {}, "semi par", 5},
        {"hex", [](Input&) {}, "semi hex", 5},
        {"list", [](Input&) {}, "semi hex list", 5},
        {"list alignment", [](Input&) {}, "semi hex list lalign=1", 5},
        {"alignment without a list", [](Input&) {}, "lalign=3", 5},
        {"alignment again", [](Input&) {}, "lalign=0", 0},
        {"php", [](Input&) {}, "php", 5},
        {"NUL in a line", [&](Input& in) { in.Set(1, nul); }, "php", 1},
        {"line after the NUL", [](Input& in) { in.Set(3, "не видно"); }, "php", 1},
        {"line before the NUL", [](Input& in) { in.Set(0, "1"); }, "php", 1},
        {"NUL gone", [](Input& in) { in.Set(1, "Я"); }, "php", 1},
        {"NUL starts a line", [](Input& in) { in.Set(2, std::string("\0b", 2)); }, "php", 1},
        {"NUL starts the text", [](Input& in) { in.Set(0, std::string("\0", 1)); }, "php", 1},
        {"NULs gone",
         [](Input& in) {
             in.Set(0, "1");
             in.Set(2, "Жук5");
         },
         "php", 3},
        {"ascii", [](Input&) {}, "ascii", 5},
        {"inhtml", [](Input&) {}, "ascii inhtml", 5},
        {"all lines replaced",
         [](Input& in) {
             for (std::size_t i = 0; i < in.lines.size(); ++i) in.Set(i, "ъ" + std::to_string(i));
         },
         "", 5},
        {"emptied",
         [](Input& in) {
             // Both vectors are cleared to stay parallel; next goes on counting, so the lines
             // added by the following step cannot match old keys.
             in.lines.clear();
             in.keys.clear();
         },
         "", -1},
        {"from empty",
         [](Input& in) {
             in.Insert(0, "x");
             // An empty line still counts as a converted line, hence 2 for this step.
             in.Insert(1, "");
         },
         "", 2},
    };
    Input input;
    for (const char* line : {"Я", "", "a5", "Ёлка «ёж»", "😀 中", "&amp; <b>"})
        input.Insert(input.lines.size(), line);
    // Lives outside the loop because the kept lines must carry over from step to step; made
    // inside, it would turn each step into a first run.
    ConvertedLines converted;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.edit(input);
        // The views point into input.lines, so they are taken after the edit and the input must
        // stay unchanged until the full run below is done.
        const std::vector<std::string_view> views = ViewsOf(input.lines);
        ErrorLog kept, full;
        TextView ours, whole;
        RunConversion({input.lines, input.keys, true, Opts(step.options)}, templates, kept.Sink(),
                      converted, ours);
        // A new buffer for each step, so that the full run has nothing from earlier steps to lean
        // on.
        LineBuffer outLines;
        RunConversion({views, true, Opts(step.options)}, templates, full.Sink(), outLines, whole);
        EXPECT_EQ(ours.output, whole.output);
        EXPECT_EQ(ours.calls, whole.calls);
        EXPECT_EQ(ours.steps, whole.steps);
        EXPECT_EQ(kept.messages, full.messages);
        if (step.converted >= 0) {
            EXPECT_EQ(converted.LastConverted(), static_cast<std::size_t>(step.converted));
        }
    }
}

// Without keys nothing tells a kept line from a new one: every run converts all.
TEST(ConvertedLines, WithoutKeysEveryLineIsConverted) {
    FakeTemplates templates;
    ErrorLog log;
    ConvertedLines converted;
    TextView view;
    std::vector<std::string> lines = {"Я", "Ж"};
    for (const char* second : {"Ж", "Ш"}) {
        lines[1] = second;
        const std::vector<std::string_view> views = ViewsOf(lines);
        RunConversion({lines, {}, true, Opts("")}, templates, log.Sink(), converted, view);
        EXPECT_EQ(view.output, ConvertText(views, Opts(""), templates, log.Sink()));
        EXPECT_EQ(converted.LastConverted(), 2u);
    }
}

// A disabled run shows the frame alone and leaves the kept lines as they were.
TEST(ConvertedLines, DisabledRunKeepsTheLines) {
    FakeTemplates templates;
    ErrorLog log;
    ConvertedLines converted;
    TextView view;
    const std::vector<std::string> lines = {"Я", "Ж"};
    const std::vector<LineKey> keys = {1, 2};
    RunConversion({lines, keys, true, Opts("")}, templates, log.Sink(), converted, view);
    // The list option would change every line's markup in an enabled run. Here it must affect only
    // the frame and not mark the kept lines as made for other options.
    RunConversion({lines, keys, false, Opts("list")}, templates, log.Sink(), converted, view);
    EXPECT_EQ(view.output, "<ul align=\"left\">\r\n</ul>\r\n");
    RunConversion({lines, keys, true, Opts("par")}, templates, log.Sink(), converted, view);
    // Я is U+042F, decimal 1071, and Ж is U+0416, decimal 1046; without semi the references end
    // without a semicolon.
    EXPECT_EQ(view.output, "<p align=\"left\">\r\n&#1071\r\n&#1046\r\n</p>\r\n");
    // The par option changes only the frame, so both lines come from the first run. Had the
    // disabled run dropped or replaced them, this would be 2.
    EXPECT_EQ(converted.LastConverted(), 0u);
}

// The kept ends of two key lists, for lists around and beyond the block the
// comparison takes at a time, with a change anywhere: the same as a key by
// key count, and never overlapping.
TEST(CommonKeys, FindsWhatAChangeLeft) {
    for (const std::size_t size : {0u, 1u, 31u, 32u, 33u, 64u, 100u, 1000u}) {
        std::vector<LineKey> before(size);
        // Keys run from 1 to at most 1000 and are distinct, so the inserted key 5000 below matches
        // none of them.
        for (std::size_t i = 0; i < size; ++i) before[i] = i + 1;
        for (const std::size_t at : {std::size_t{0}, size / 3, size / 2, size}) {
            for (const int change : {-2, 0, 1, 40}) {
                SCOPED_TRACE(testing::Message()
                             << size << " keys, change " << change << " at " << at);
                std::vector<LineKey> after = before;
                const std::size_t first = std::min(at, size);
                if (change < 0) {
                    // The end is clipped to the list: at the last position one key goes instead of
                    // two, and at the very end none.
                    after.erase(
                        after.begin() + static_cast<std::ptrdiff_t>(first),
                        after.begin() + static_cast<std::ptrdiff_t>(std::min(
                                            size, first + static_cast<std::size_t>(-change))));
                } else {
                    // A change of 0 inserts nothing and leaves two equal lists, the case where
                    // front takes every key and back must be 0.
                    after.insert(after.begin() + static_cast<std::ptrdiff_t>(first),
                                 static_cast<std::size_t>(change), LineKey{5000});
                }
                std::size_t front = 0;
                const std::size_t most = std::min(before.size(), after.size());
                while (front < most && before[front] == after[front]) ++front;
                std::size_t back = 0;
                // Stopping at most - front keeps the two ends apart. With 33 keys and two removed
                // at 11, most is 31, front 11 and back 20, which leaves exactly the 2 removed keys
                // of the longer list.
                while (back < most - front &&
                       before[before.size() - 1 - back] == after[after.size() - 1 - back])
                    ++back;
                const CommonEnds same = CommonKeys(before, after);
                EXPECT_EQ(same.front, front);
                EXPECT_EQ(same.back, back);
            }
        }
    }
}

}  // namespace
}  // namespace zorvane
