// SPDX-License-Identifier: MIT
#include "output_pane.h"

#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <algorithm>
#include <cstring>

#include "engine/common_ends.h"
#include "engine/run.h"
#include "platform/core/codec.h"
#include "platform/widgets/memo.h"

namespace zorvane::app {

namespace {

// Whether every CR and LF in text stands in a CR LF pair: then a hard break in
// the pane is exactly one CR LF of the bytes.
bool OnlyPairedBreaks(std::string_view text) {
    std::size_t crs = 0;
    for (std::size_t i = text.find('\r'); i != std::string_view::npos; i = text.find('\r', i + 1)) {
        if (i + 1 >= text.size() || text[i + 1] != '\n') return false;
        ++crs;
    }
    std::size_t lfs = 0;
    for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1))
        ++lfs;
    return crs == lfs;
}

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// What a byte of UTF-8 adds to a document position: a character is one UTF-16
// unit, or two above U+FFFF; the CR of a CR LF adds nothing, since each pair
// is one block separator.
int Units(unsigned char b) { return 1 - (b == '\r') - ((b & 0xC0) == 0x80) + ((b & 0xF8) == 0xF0); }

// Document position of a byte offset, 64 bytes a step so that the compiler
// can use vector compares: the texts are megabytes.
int DocumentPosition(std::string_view text, std::size_t offset) {
    constexpr std::size_t kStep = 64;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    long long position = 0;
    std::size_t i = 0;
    for (; i + kStep <= offset; i += kStep) {
        int inStep = 0;
        for (std::size_t j = 0; j < kStep; ++j) inStep += Units(s[i + j]);
        position += inStep;
    }
    for (; i < offset; ++i) position += Units(s[i]);
    return static_cast<int>(position);
}

struct LineEdit {
    std::size_t at;                      // the first line it replaces, in the pane as it stands
    std::size_t removed;                 // lines it takes out
    std::span<const std::string> lines;  // lines it puts in
};

// The frame's few lines in common at both ends.
CommonEnds CommonLines(std::span<const std::string> before, std::span<const std::string> after) {
    const std::size_t most = std::min(before.size(), after.size());
    std::size_t front = 0;
    while (front < most && before[front] == after[front]) ++front;
    std::size_t back = 0;
    while (back < most - front &&
           before[before.size() - 1 - back] == after[after.size() - 1 - back])
        ++back;
    return {front, back};
}

// The edit that turns a run of `before` lines (at `at` in the pane) into
// `lines`, keeping what the two have in common at both ends.
LineEdit EditKeeping(CommonEnds same, std::size_t at, std::size_t before,
                     std::span<const std::string> lines) {
    return {at + same.front, before - same.front - same.back,
            lines.subspan(same.front, lines.size() - same.front - same.back)};
}

// The lines as the pane's text, each followed by an LF: decoded line by line
// into one string, without joining their bytes first and then replacing each
// CR LF.  A line of UTF-8 never decodes into more UTF-16 units than it has bytes.
QString PaneText(const OutputLines& output) {
    std::size_t bytes = 0;
    for (const auto part : {output.head, output.body, output.tail}) {
        for (const std::string& line : part) bytes += line.size() + 1;
    }
    QString text(static_cast<qsizetype>(bytes), Qt::Uninitialized);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QChar* out = text.data();
    for (const auto part : {output.head, output.body, output.tail}) {
        for (const std::string& line : part) {
            out = decoder.appendToBuffer(out, QByteArrayView(line.data(), line.size()));
            *out++ = u'\n';
        }
    }
    text.truncate(out - text.data());
    return text;
}

// A document as the pane's own would hold text after setPlainText, built
// on the thread this runs in and handed to `home`.  Nothing is laid out here
// (text of more than one block is only split into blocks), since font
// engines belong to the thread that made them; the pane lays out what it shows.
struct PlainSettings {
    QFont font;
    QTextOption option;
    qreal margin;
};

QTextDocument* PlainDocument(const QString& text, const PlainSettings& settings, QThread* home) {
    auto* document = new QTextDocument;
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    document->setDefaultFont(settings.font);
    document->setDefaultTextOption(settings.option);
    document->setDocumentMargin(settings.margin);
    document->setPlainText(text);
    document->moveToThread(home);
    return document;
}

bool SameLines(std::span<const std::string> a, std::span<const std::string> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace

TextEdit SmallestEdit(std::string_view before, std::string_view after) {
    std::size_t prefix = CommonPrefix(before, after);
    std::size_t suffix =
        CommonSuffix(before, after, std::min(before.size(), after.size()) - prefix);
    if (prefix > 0 && before[prefix - 1] == '\r') --prefix;
    if (suffix > 0 && before[before.size() - suffix] == '\n') --suffix;
    // Cuts fall between characters, not inside one.
    while (prefix > 0 && ((prefix < before.size() && IsContinuation(before[prefix])) ||
                          (prefix < after.size() && IsContinuation(after[prefix]))))
        --prefix;
    while (suffix > 0 && IsContinuation(before[before.size() - suffix])) --suffix;
    return {prefix, before.size() - suffix, after.size() - suffix};
}

OutputPane::~OutputPane() { dropAhead(); }

void OutputPane::buildAhead(const OutputLines& output) {
    dropAhead();
    QString text = PaneText(output);
    // Text of one block would be laid out as it goes in.
    if (!text.contains(u'\n')) return;
    // The settings are copied here: the pane's document belongs to this thread.
    const QTextDocument& pane = *pane_.document();
    PlainSettings settings{pane.defaultFont(), pane.defaultTextOption(), pane.documentMargin()};
    QThread* const home = QThread::currentThread();
    ahead_ = Ahead{
        std::async(std::launch::async, [text = std::move(text), settings,
                                        home] { return PlainDocument(text, settings, home); }),
        ShownLines{{output.head.begin(), output.head.end()},
                   {output.bodyKeys.begin(), output.bodyKeys.end()},
                   {output.tail.begin(), output.tail.end()}}};
}

void OutputPane::dropAhead() {
    if (!ahead_) return;
    delete ahead_->document.get();
    ahead_.reset();
}

bool OutputPane::takeAhead(const OutputLines& output) {
    if (!ahead_) return false;
    Ahead ahead = std::move(*ahead_);
    ahead_.reset();
    QTextDocument* document = ahead.document.get();
    if (!SameLines(ahead.lines.head, output.head) || !SameLines(ahead.lines.tail, output.tail) ||
        !std::equal(ahead.lines.bodyKeys.begin(), ahead.lines.bodyKeys.end(),
                    output.bodyKeys.begin(), output.bodyKeys.end())) {
        delete document;
        return false;
    }
    pane_.adoptDocument(document);
    shown_.clear();
    shownPaired_ = true;
    lines_ = std::move(ahead.lines);
    return true;
}

bool OutputPane::holdsShownText() const { return pane_.document()->revision() == revision_; }

void OutputPane::clear() {
    clearPending_ = true;
    // The run that clears goes on to show its own output or to leave the pane
    // empty: what an earlier run of the batch gave is never shown.
    pendingLines_.reset();
}

std::string OutputPane::show(std::string text) {
    dropAhead();
    clearPending_ = false;
    pendingLines_.reset();
    if (!batching_) return apply(std::move(text));
    std::string spent = pending_ ? std::move(*pending_) : std::string();
    pending_ = std::move(text);
    return spent;
}

// An option that adds lines around the text changes both of its ends: one
// edit spanning them would replace everything.  When the text behind the
// first change turns up a little further on in the other string, that first
// change is an insertion or a deletion of its own.
std::optional<TextEdit> LeadingEdit(std::string_view before, std::string_view after,
                                    const TextEdit& whole) {
    constexpr std::size_t kProbe = 256;
    constexpr std::size_t kReach = std::size_t{1} << 20;
    if (whole.oldEnd - whole.from < 4 * kProbe || whole.newEnd - whole.from < 4 * kProbe)
        return std::nullopt;
    const std::size_t from = whole.from;
    const std::size_t inserted = after.substr(from, kReach).find(before.substr(from, kProbe));
    if (inserted != std::string_view::npos && inserted > 0)
        return TextEdit{from, from, from + inserted};
    const std::size_t deleted = before.substr(from, kReach).find(after.substr(from, kProbe));
    if (deleted != std::string_view::npos && deleted > 0)
        return TextEdit{from, from + deleted, from};
    return std::nullopt;
}

void OutputPane::replace(const TextEdit& edit, std::string_view after) {
    QTextCursor cursor(pane_.document());
    cursor.beginEditBlock();
    cursor.setPosition(DocumentPosition(shown_, edit.from));
    cursor.setPosition(DocumentPosition(shown_, edit.oldEnd), QTextCursor::KeepAnchor);
    cursor.insertText(platform::DecodeUtf8Breaks(after.substr(edit.from, edit.newEnd - edit.from)));
    cursor.endEditBlock();
}

std::string OutputPane::apply(std::string text) {
    const std::string_view after = text;
    // An edit is exact only where the pane's blocks and the bytes' CR LF pairs
    // agree.  shown_ holds only pairs, and the cuts fall between whole pairs,
    // so the new text does too when the bytes that go in do.
    bool editable = holdsShownText() && shownPaired_ && !lines_;
    TextEdit edit{};
    if (editable) {
        edit = SmallestEdit(shown_, after);
        editable = OnlyPairedBreaks(after.substr(edit.from, edit.newEnd - edit.from));
    }
    if (!editable) {
        pane_.setText(text);
        shownPaired_ = OnlyPairedBreaks(text);
    } else if (std::string_view(shown_).substr(edit.from, edit.oldEnd - edit.from) !=
               after.substr(edit.from, edit.newEnd - edit.from)) {
        // As a replacement of the whole text would, the edits leave no undo
        // step; not recording them also spares a copy of what they replace.
        pane_.document()->setUndoRedoEnabled(false);
        if (const auto leading = LeadingEdit(shown_, after, edit)) {
            replace(*leading, after);
            shown_.replace(leading->from, leading->oldEnd - leading->from,
                           after.substr(leading->from, leading->newEnd - leading->from));
            edit = SmallestEdit(shown_, after);
        }
        replace(edit, after);
        pane_.document()->setUndoRedoEnabled(true);
    }
    std::swap(shown_, text);
    lines_.reset();
    caretToStart();
    revision_ = pane_.document()->revision();
    return text;
}

void OutputPane::showLines(const OutputLines& output) {
    clearPending_ = false;
    pending_.reset();
    if (!batching_) {
        applyLines(output);
        return;
    }
    pendingLines_ = PendingLines{{output.head.begin(), output.head.end()},
                                 output.body,
                                 output.bodyKeys,
                                 {output.tail.begin(), output.tail.end()}};
}

bool OutputPane::editLines(const OutputLines& output) {
    if (!holdsShownText() || !lines_) return false;
    const ShownLines& shown = *lines_;
    const std::size_t count = shown.head.size() + shown.bodyKeys.size() + shown.tail.size();
    // A line with a break of Qt's inside (a CR, U+2029) is several blocks; then
    // the count tells that lines and blocks no longer match, and the text is set.
    if (static_cast<std::size_t>(pane_.document()->blockCount()) != count + 1) return false;
    // Last first, so that each edit finds the lines before it where they were.
    const LineEdit edits[] = {
        EditKeeping(CommonLines(shown.tail, output.tail), shown.head.size() + shown.bodyKeys.size(),
                    shown.tail.size(), output.tail),
        EditKeeping(CommonKeys(shown.bodyKeys, output.bodyKeys), shown.head.size(),
                    shown.bodyKeys.size(), output.body),
        EditKeeping(CommonLines(shown.head, output.head), 0, shown.head.size(), output.head)};
    // As a replacement of the whole text would, the edits leave no undo step;
    // not recording them also spares a copy of what they replace.
    pane_.document()->setUndoRedoEnabled(false);
    const auto changes = std::count_if(std::begin(edits), std::end(edits), [](const LineEdit& e) {
        return e.removed > 0 || !e.lines.empty();
    });
    // A cursor lays out the block it ends in as its edit block closes; inside
    // an outer block at the start, the edit leaves the new lines to be laid out
    // when they are shown.  Two edits go in blocks of their own, since one
    // block spanning them would drop the layouts of every block in between.
    QTextCursor outer(pane_.document());
    if (changes == 1) outer.beginEditBlock();
    for (const LineEdit& edit : edits) replaceLines(edit.at, edit.removed, edit.lines);
    if (changes == 1) outer.endEditBlock();
    pane_.document()->setUndoRedoEnabled(true);

    // The keys change in place: a copy of them all would cost each keystroke
    // fresh memory in proportion to the text.
    const LineEdit& body = edits[1];
    const std::size_t front = body.at - shown.head.size();
    std::vector<LineKey>& keys = lines_->bodyKeys;
    const auto first = keys.begin() + static_cast<std::ptrdiff_t>(front);
    const std::span<const LineKey> added = output.bodyKeys.subspan(front, body.lines.size());
    if (added.size() == body.removed) {
        std::copy(added.begin(), added.end(), first);
    } else {
        keys.erase(first, first + static_cast<std::ptrdiff_t>(body.removed));
        keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(front), added.begin(), added.end());
    }
    lines_->head.assign(output.head.begin(), output.head.end());
    lines_->tail.assign(output.tail.begin(), output.tail.end());
    return true;
}

// One edit block each: an edit spanning the head and the tail would make Qt
// lay out every block between them again.
void OutputPane::replaceLines(std::size_t at, std::size_t removed,
                              std::span<const std::string> lines) {
    if (removed == 0 && lines.empty()) return;
    QTextDocument& document = *pane_.document();
    QTextCursor cursor(&document);
    cursor.setPosition(document.findBlockByNumber(static_cast<int>(at)).position());
    cursor.setPosition(document.findBlockByNumber(static_cast<int>(at + removed)).position(),
                       QTextCursor::KeepAnchor);
    std::string bytes;
    std::size_t size = 0;
    for (const std::string& line : lines) size += line.size() + 1;
    bytes.reserve(size);
    for (const std::string& line : lines) {
        bytes += line;
        bytes += '\n';
    }
    cursor.beginEditBlock();
    if (bytes.empty()) {
        cursor.removeSelectedText();
    } else {
        cursor.insertText(platform::DecodeUtf8Breaks(bytes));
    }
    cursor.endEditBlock();
}

void OutputPane::applyLines(const OutputLines& output) {
    // editLines keeps lines_ up to date when it can edit.
    if (!takeAhead(output) && !editLines(output)) {
        pane_.setUnicodeText(PaneText(output));
        shown_.clear();
        shownPaired_ = true;
        lines_ = ShownLines{{output.head.begin(), output.head.end()},
                            {output.bodyKeys.begin(), output.bodyKeys.end()},
                            {output.tail.begin(), output.tail.end()}};
    }
    caretToStart();
    revision_ = pane_.document()->revision();
}

// Where a full replacement of the text leaves the caret; the view stays where
// the user scrolled it.
void OutputPane::caretToStart() {
    QTextCursor cursor = pane_.textCursor();
    if (cursor.position() == 0 && !cursor.hasSelection()) return;
    const int vertical = pane_.verticalScrollBar()->value();
    const int horizontal = pane_.horizontalScrollBar()->value();
    cursor.setPosition(0);
    pane_.setTextCursor(cursor);
    pane_.verticalScrollBar()->setValue(vertical);
    pane_.horizontalScrollBar()->setValue(horizontal);
}

void OutputPane::abandon() {
    dropAhead();
    pending_.reset();
    pendingLines_.reset();
    if (!clearPending_) return;
    clearPending_ = false;
    pane_.clearText();
    shown_.clear();
    shownPaired_ = true;
    lines_ = ShownLines{};
    revision_ = pane_.document()->revision();
}

void OutputPane::applyPending() {
    if (pending_) {
        apply(std::move(*pending_));
        pending_.reset();
    } else if (pendingLines_) {
        const PendingLines lines = std::move(*pendingLines_);
        pendingLines_.reset();
        applyLines({lines.head, lines.body, lines.bodyKeys, lines.tail});
    }
}

void OutputPane::showModal() {
    if (clearPending_) {
        abandon();
    } else {
        applyPending();
    }
}

void OutputPane::endBatch() {
    batching_ = false;
    applyPending();
}

}  // namespace zorvane::app
