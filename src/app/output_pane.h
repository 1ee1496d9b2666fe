// SPDX-License-Identifier: MIT
#pragma once

#include <future>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/converted_lines.h"

class QTextDocument;

namespace zorvane {
struct OutputLines;
}

namespace zorvane::platform {
class Memo;
}

namespace zorvane::app {

// The byte ranges [from, oldEnd) of before and [from, newEnd) of after whose
// replacement turns before into after; cuts fall only between whole CR LF pairs.
struct TextEdit {
    std::size_t from;
    std::size_t oldEnd;
    std::size_t newEnd;
};
TextEdit SmallestEdit(std::string_view before, std::string_view after);

// Puts each run's output into the output pane by the smallest edit that turns
// the pane's text into the new one.  Replacing megabytes of text in a Qt edit
// costs far more than the whole conversion, and a keystroke changes a line or
// two of the output; the pane also keeps its scroll position.
class OutputPane {
public:
    explicit OutputPane(platform::Memo& pane) : pane_(pane) {}
    ~OutputPane();
    OutputPane(const OutputPane&) = delete;
    OutputPane& operator=(const OutputPane&) = delete;

    // The run's emptying of the pane: it happens for real only when something
    // could show the empty pane (showModal) or the run ends early (abandon).
    void clear();
    // Returns the pane's former text, or an empty string, as storage to reuse.
    std::string show(std::string text);
    // The same for a run's output as lines.  The pane keeps the keys of the
    // converted lines and the frame's lines it shows, one block each, so it
    // replaces only the blocks of lines that differ, without reading the
    // text; output whose lines are not one block each is set as a text.
    void showLines(const OutputLines& output);
    // An opened text's output, converted before the input pane holds the
    // text: a worker thread puts it into a document of its own while the
    // window fills the input pane, and the next showLines of the same lines
    // shows that document in place of filling the pane.  Anything else shown
    // first drops it.
    void buildAhead(const OutputLines& output);
    void dropAhead();
    // A run that ended early leaves the pane emptied.
    void abandon();
    // A modal box is about to show the window: the pane must hold what the
    // runs so far have put there.
    void showModal();

    // Between begin and end (the two runs of an option change, with no event
    // between them) the pane is brought up to date once, at the end.
    void beginBatch() { batching_ = true; }
    void endBatch();

private:
    // What the pane shows, line for block, after showLines.
    struct ShownLines {
        std::vector<std::string> head;
        std::vector<LineKey> bodyKeys;
        std::vector<std::string> tail;
    };
    // A batch's output still to show; the body lives in the run's
    // ConvertedLines until the next run, which clears first.
    struct PendingLines {
        std::vector<std::string> head;
        std::span<const std::string> body;
        std::span<const LineKey> bodyKeys;
        std::vector<std::string> tail;
    };
    struct Ahead {
        std::future<QTextDocument*> document;
        ShownLines lines;
    };
    bool takeAhead(const OutputLines& output);
    bool editLines(const OutputLines& output);
    void replaceLines(std::size_t at, std::size_t removed, std::span<const std::string> lines);
    void applyLines(const OutputLines& output);
    void applyPending();
    void caretToStart();
    bool holdsShownText() const;
    std::string apply(std::string text);
    void replace(const TextEdit& edit, std::string_view after);

    platform::Memo& pane_;
    std::string shown_;        // the pane's text after our last edit
    bool shownPaired_ = true;  // whether every CR and LF in shown_ is in a CR LF pair
    int revision_ = -1;        // the document's revision right after it
    bool clearPending_ = false;
    bool batching_ = false;
    std::optional<std::string> pending_;  // the text the batch has still to show
    std::optional<ShownLines> lines_;     // set while the pane shows what showLines gave
    std::optional<PendingLines> pendingLines_;
    std::optional<Ahead> ahead_;
};

}  // namespace zorvane::app
