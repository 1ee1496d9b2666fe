// SPDX-License-Identifier: MIT
#pragma once

#include <QPlainTextEdit>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorvane::platform {

// The multi-line edit of both panes, with word wrap, over QPlainTextEdit.  Its lines are
// the display lines: a paragraph that wraps counts as several, a blank at a
// soft break ends the first line, a last empty line after the final hard break
// is not counted, and an empty text has no lines.  Lines and text cross the
// widget boundary as UTF-8; a hard break reads as CR LF.
//
// Every change of the text, by the user or by one of the editing calls below,
// emits changed() exactly once, synchronously; clearText(), font and width
// changes emit nothing.
//
// Before the memo is first shown, it wraps at the viewport width that its
// current size gives: the resize that Qt would deliver on showing is delivered
// when the lines are first asked for.  The vertical scroll bar is always
// shown, so the wrapping width does not change as the text grows.  Tab and
// Shift+Tab move the focus; a tab character comes only from pasted text.
//
// lines() lays out every block once (Qt keeps the layouts until a block
// changes) and keeps the encoded lines of the whole text.  A text change marks
// the blocks it touched, so lines() after a keystroke encodes one block and
// copies the list; a change of width, font or wrap mode rebuilds it.  Each
// line has a key (lineKeys()) that tells a line kept from one encoded again.
class Memo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit Memo(QWidget* parent = nullptr);
    ~Memo() override;

    int lineCount() const;
    std::vector<std::string> lines() const;
    // The same lines without a copy; valid until the next change of the text,
    // the font or the width.
    std::span<const std::string> lineSpan() const;
    // A key per line of lineSpan(), valid as long as it is: a line keeps its
    // key while its block and the layout stay as they are, and while a change
    // of its block leaves it, and every line before or after it in the block,
    // reading as before; any other line encoded again gets a key never given
    // before.  Equal keys mean equal lines, so a caller that keeps the keys of
    // an earlier look can tell what changed.
    std::span<const std::uint64_t> lineKeys() const;

    // Line indexes in the edit control's sense, which also counts the empty
    // line after a final hard break (and the one line of an empty text):
    // if line `index` exists, `line` + CR LF goes in at its start; else, if
    // line index-1 exists and is not empty, CR LF + `line` goes in at its end;
    // else nothing happens.  The caret ends at the start of the insertion.
    void insertLine(int index, std::string_view line);
    void appendLine(std::string_view line);
    // Removes display line `index` up to the start of the next one (or to its
    // own end when it is the last); the caret ends where it was.  Removing
    // exactly what the last insertLine put in, with no change since, takes
    // that step off the undo history, so that an option change (insert and
    // delete an empty first line) leaves the user's undo steps as they were.
    void deleteLine(int index);

    // Lone CR, lone LF and CR LF all become hard breaks.  No change event when
    // the text is the same.  It empties the undo history.
    void setText(std::string_view text);
    // The same from text already decoded, such as an opened file.
    void setUnicodeText(QString text);

    // The lines a memo that does not wrap will have once it holds text (in
    // which every break is one LF), each with a fresh key, worked out from
    // the text alone, so that they can be converted before the memo is
    // filled; nothing where the memo wraps or the text holds a character
    // that Qt's plain text takes as a break of its own.
    struct PreparedLines {
        std::vector<std::string> lines;  // one a block: the empty one after a final break too
        std::vector<std::uint64_t> keys;
        // What lineSpan() and lineKeys() give once the memo holds the text.
        std::span<const std::string> lineSpan() const;
        std::span<const std::uint64_t> lineKeys() const;
    };
    std::optional<PreparedLines> prepareLines(const QString& text) const;
    // setUnicodeText of the text prepareLines was given: the memo takes the
    // prepared lines and keys as its own.
    void setUnicodeText(QString text, std::optional<PreparedLines> prepared);
    // Shows document (built elsewhere, with a QPlainTextDocumentLayout) in
    // place of the one the memo holds, without a change event; the memo
    // owns it from then on.
    void adoptDocument(QTextDocument* document);
    std::string text() const;
    // The same text as it stands, hard breaks as CR LF.
    QString unicodeText() const;
    // Empties the memo without a change event.
    void clearText();

Q_SIGNALS:
    void changed();

protected:
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    struct LineSpan {
        int start;
        int length;
    };
    void prepareLayout();
    std::optional<LineSpan> controlLine(int index);
    void replaceRange(int from, int to, const QString& text);
    void placeCaret(int position);
    void watchDocument();
    bool holds(const QString& text) const;

    struct Insertion {
        int from;
        int to;
        int revision;  // of the document right after it
    };
    bool quiet_ = false;
    struct LineCache;
    std::unique_ptr<LineCache> cache_;
    std::optional<Insertion> lastInsertion_;
    QMetaObject::Connection watched_;  // the document's changes, to the line cache
};

}  // namespace zorvane::platform
