// SPDX-License-Identifier: MIT
#include "platform/widgets/memo.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QPlainTextDocumentLayout>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include "engine/converted_lines.h"
#include "platform/core/codec.h"

namespace zorvane::platform {
namespace {

// Lays out blocks at the document's wrapping width.  The plain text layout
// lays out only blocks near the visible part; ensureBlockLayout lays out any
// block, exactly as the widget shows it, and keeps the result until the block
// changes.  Without wrapping a block is one line, and nothing is laid out:
// that is what makes opening a large file as cheap as setting its text.
class Layouts {
public:
    explicit Layouts(const QPlainTextEdit& edit)
        : layout_(qobject_cast<QPlainTextDocumentLayout*>(edit.document()->documentLayout())),
          wraps_(edit.lineWrapMode() != QPlainTextEdit::NoWrap) {}
    const QTextLayout& of(const QTextBlock& block) const {
        layout_->ensureBlockLayout(block);
        return *block.layout();
    }
    bool wraps() const { return wraps_; }

private:
    QPlainTextDocumentLayout* layout_;
    bool wraps_;
};

// Appends the block's display lines, encoded, and a fresh key for each;
// returns how many.
int encodeBlock(const QTextBlock& block, const Layouts& layouts, std::vector<std::string>& lines,
                std::vector<std::uint64_t>& keys) {
    const QString text = block.text();
    if (!layouts.wraps()) {
        lines.push_back(EncodeUtf8(text));
        keys.push_back(FreshKey());  // every encoded line gets one
        return 1;
    }
    const QTextLayout& layout = layouts.of(block);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        lines.push_back(EncodeUtf8(QStringView(text).mid(line.textStart(), line.textLength())));
        keys.push_back(FreshKey());  // every encoded line gets one
    }
    return layout.lineCount();
}

template <class T>
void replaceRun(std::vector<T>& list, std::size_t at, std::size_t count, std::vector<T>&& with) {
    const auto first = list.begin() + static_cast<std::ptrdiff_t>(at);
    if (with.size() == count) {
        std::move(with.begin(), with.end(), first);
        return;
    }
    list.erase(first, first + static_cast<std::ptrdiff_t>(count));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at),
                std::make_move_iterator(with.begin()), std::make_move_iterator(with.end()));
}

// A block encoded again: its display lines at both ends that read as before
// keep their keys, so that a keystroke in a long paragraph, or a resize that
// moves no break, renews only the keys of the lines that did change.
void keepKeysOfSameLines(std::span<const std::string> oldLines,
                         std::span<const std::uint64_t> oldKeys,
                         std::span<const std::string> newLines, std::span<std::uint64_t> newKeys) {
    const std::size_t most = std::min(oldLines.size(), newLines.size());
    std::size_t front = 0;
    for (; front < most && oldLines[front] == newLines[front]; ++front)
        newKeys[front] = oldKeys[front];
    for (std::size_t back = 1; back <= most - front &&
                               oldLines[oldLines.size() - back] == newLines[newLines.size() - back];
         ++back)
        newKeys[newKeys.size() - back] = oldKeys[oldKeys.size() - back];
}

// Everything the breaks of an unchanged block depend on.  While it stays the
// same, Qt's layouts of unchanged blocks keep their lines.
struct LayoutKey {
    int width;
    int dpiX;
    int dpiY;
    QPlainTextEdit::LineWrapMode lineWrap;
    QTextOption::WrapMode wordWrap;
    QTextOption::Flags flags;
    qreal tabStop;
    Qt::LayoutDirection direction;
    qreal margin;
    QFont font;
    bool operator==(const LayoutKey&) const = default;
};

LayoutKey layoutKeyOf(const QPlainTextEdit& edit) {
    const QTextDocument& document = *edit.document();
    const QTextOption option = document.defaultTextOption();
    return {edit.viewport()->width(),
            edit.viewport()->logicalDpiX(),
            edit.viewport()->logicalDpiY(),
            edit.lineWrapMode(),
            option.wrapMode(),
            option.flags(),
            option.tabStopDistance(),
            option.textDirection(),
            document.documentMargin(),
            document.defaultFont()};
}

}  // namespace

// Every block's display lines, encoded, in one list (the trailing empty line
// too), with the number of lines of each block.  Text changes are applied as
// they happen, leaving the changed blocks to encode on the next look; a change
// of width or font rebuilds it.  So lines() after a keystroke encodes one
// block and copies the list, without visiting the other blocks at all.
struct Memo::LineCache {
    bool complete = false;  // false: build from scratch on the next look
    LayoutKey key{};
    std::vector<std::string> lines;
    std::vector<std::uint64_t> keys;  // per line: a key given when it was encoded
    std::vector<int> counts;          // display lines per block
    std::vector<char> changed;        // per block: text changed, lines to encode
    bool anyChanged = false;
    std::size_t changedEnd = 0;  // no block from here on is changed

    void take(Memo::PreparedLines&& prepared, const LayoutKey& now) {
        lines = std::move(prepared.lines);
        keys = std::move(prepared.keys);
        counts.assign(lines.size(), 1);
        changed.assign(lines.size(), 0);
        anyChanged = false;
        changedEnd = 0;
        key = now;
        complete = true;
    }

    void bringUpToDate(const QPlainTextEdit& edit) {
        const QTextDocument& document = *edit.document();
        const Layouts layouts(edit);
        const LayoutKey now = layoutKeyOf(edit);
        if (!complete || !(key == now) ||
            counts.size() != static_cast<std::size_t>(document.blockCount())) {
            rebuild(document, layouts);
            key = now;
        } else if (anyChanged) {
            encodeChanged(document, layouts);
        }
    }

    void rebuild(const QTextDocument& document, const Layouts& layouts) {
        // After a change of width or font the old lines of each block are
        // still where they were, when the blocks are.
        const bool sameBlocks =
            complete && counts.size() == static_cast<std::size_t>(document.blockCount());
        const std::vector<std::string> oldLines = std::move(lines);
        const std::vector<std::uint64_t> oldKeys = std::move(keys);
        const std::vector<int> oldCounts = std::move(counts);
        lines.clear();
        keys.clear();
        counts.clear();
        std::size_t oldAt = 0;
        for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next()) {
            const std::size_t at = lines.size();
            const int count = encodeBlock(block, layouts, lines, keys);
            if (sameBlocks) {
                const auto old = static_cast<std::size_t>(oldCounts[counts.size()]);
                keepKeysOfSameLines(std::span(oldLines).subspan(oldAt, old),
                                    std::span(oldKeys).subspan(oldAt, old),
                                    std::span(lines).subspan(at), std::span(keys).subspan(at));
                oldAt += old;
            }
            counts.push_back(count);
        }
        changed.assign(counts.size(), 0);
        anyChanged = false;
        changedEnd = 0;
        complete = true;
    }

    void encodeChanged(const QTextDocument& document, const Layouts& layouts) {
        std::size_t at = 0;
        QTextBlock block;
        for (std::size_t number = 0; number < changedEnd; ++number) {
            if (changed[number] != 0) {
                block = block.isValid() && block.blockNumber() + 1 == static_cast<int>(number)
                            ? block.next()
                            : document.findBlockByNumber(static_cast<int>(number));
                std::vector<std::string> newLines;
                std::vector<std::uint64_t> newKeys;
                const int count = encodeBlock(block, layouts, newLines, newKeys);
                const auto old = static_cast<std::size_t>(counts[number]);
                keepKeysOfSameLines(std::span(lines).subspan(at, old),
                                    std::span(keys).subspan(at, old), newLines, newKeys);
                replaceRun(lines, at, old, std::move(newLines));
                replaceRun(keys, at, old, std::move(newKeys));
                counts[number] = count;
                changed[number] = 0;
            }
            at += static_cast<std::size_t>(counts[number]);
        }
        anyChanged = false;
        changedEnd = 0;
    }

    // Blocks first .. last of the document hold the text from..from+added
    // just changed; they replace as many old blocks as the count says.
    void applyChange(const QTextDocument& document, int from, int added) {
        if (!complete) return;
        const QTextBlock first = document.findBlock(from);
        QTextBlock last = document.findBlock(from + added);
        if (!last.isValid()) last = document.lastBlock();
        const auto begin = static_cast<std::size_t>(first.blockNumber());
        const auto now = static_cast<std::size_t>(last.blockNumber()) - begin + 1;
        const auto before = static_cast<std::ptrdiff_t>(now) +
                            static_cast<std::ptrdiff_t>(counts.size()) - document.blockCount();
        if (!first.isValid() || before < 0 ||
            begin + static_cast<std::size_t>(before) > counts.size()) {
            complete = false;
            return;
        }
        if (static_cast<std::size_t>(before) == now) {
            // As many blocks as before (a keystroke): their old lines stay in
            // place, to be replaced when they are encoded again.
            std::fill_n(changed.begin() + static_cast<std::ptrdiff_t>(begin), now, 1);
            anyChanged = true;
            changedEnd = std::max(changedEnd, begin + now);
            return;
        }
        std::size_t at = 0;
        for (std::size_t i = 0; i < begin; ++i) at += static_cast<std::size_t>(counts[i]);
        std::size_t old = 0;
        for (std::size_t i = begin; i < begin + static_cast<std::size_t>(before); ++i) {
            old += static_cast<std::size_t>(counts[i]);
        }
        replaceRun(lines, at, old, {});
        replaceRun(keys, at, old, {});
        replaceRun(counts, begin, static_cast<std::size_t>(before), std::vector<int>(now, 0));
        replaceRun(changed, begin, static_cast<std::size_t>(before), std::vector<char>(now, 1));
        anyChanged = true;
        // Changed blocks behind the replaced ones moved with them.
        if (changedEnd > begin + static_cast<std::size_t>(before))
            changedEnd = changedEnd + now - static_cast<std::size_t>(before);
        changedEnd = std::max(changedEnd, begin + now);
    }
};

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent), cache_(std::make_unique<LineCache>()) {
    setLineWrapMode(WidgetWidth);
    // A bar that comes and goes would change the wrapping width, and with it
    // the lines, as the text grows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab and Shift+Tab move the focus, as everywhere else in the window.
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!quiet_) Q_EMIT changed();
    });
    watchDocument();
}

void Memo::watchDocument() {
    disconnect(watched_);
    watched_ = connect(
        document(), &QTextDocument::contentsChange, this,
        [this](int from, int, int added) { cache_->applyChange(*document(), from, added); });
}

Memo::~Memo() = default;

void Memo::prepareLayout() {
    // QPlainTextEdit wraps at the viewport width of the last resize event, and
    // a hidden widget gets none until it is shown.  Deliver them now (the
    // memo's own lays out the viewport, the viewport's sets the wrapping
    // width), so that showing later finds the layout done.
    ensurePolished();
    for (QWidget* widget : {static_cast<QWidget*>(this), viewport()}) {
        if (widget->testAttribute(Qt::WA_PendingResizeEvent)) {
            QResizeEvent event(widget->size(), QSize());
            QCoreApplication::sendEvent(widget, &event);
            widget->setAttribute(Qt::WA_PendingResizeEvent, false);
        }
    }
}

int Memo::lineCount() const {
    const_cast<Memo*>(this)->prepareLayout();
    cache_->bringUpToDate(*this);
    const bool trailingEmpty = document()->lastBlock().length() == 1;
    return static_cast<int>(cache_->lines.size()) - (trailingEmpty ? 1 : 0);
}

std::vector<std::string> Memo::lines() const {
    const std::span<const std::string> all = lineSpan();
    return {all.begin(), all.end()};
}

std::span<const std::string> Memo::lineSpan() const {
    const_cast<Memo*>(this)->prepareLayout();  // lays out; changes nothing visible
    cache_->bringUpToDate(*this);
    const bool trailingEmpty = document()->lastBlock().length() == 1;
    return std::span<const std::string>(cache_->lines)
        .first(cache_->lines.size() - (trailingEmpty ? 1 : 0));
}

std::span<const std::uint64_t> Memo::lineKeys() const {
    const std::size_t count = lineSpan().size();
    return std::span<const std::uint64_t>(cache_->keys).first(count);
}

std::optional<Memo::LineSpan> Memo::controlLine(int index) {
    if (index < 0) return std::nullopt;
    prepareLayout();
    const Layouts layouts(*this);
    if (!layouts.wraps()) {
        const QTextBlock block = document()->findBlockByNumber(index);
        if (!block.isValid()) return std::nullopt;
        return LineSpan{block.position(), block.length() - 1};
    }
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        const QTextLayout& layout = layouts.of(block);
        if (index < layout.lineCount()) {
            const QTextLine line = layout.lineAt(index);
            return LineSpan{block.position() + line.textStart(), line.textLength()};
        }
        index -= layout.lineCount();
    }
    return std::nullopt;
}

void Memo::insertLine(int index, std::string_view line) {
    const QString text = DecodeUtf8Breaks(line);
    if (const auto at = controlLine(index)) {
        replaceRange(at->start, at->start, text + u'\n');
    } else if (const auto before = controlLine(index - 1); before && before->length > 0) {
        const int end = before->start + before->length;
        replaceRange(end, end, u'\n' + text);
    }
}

void Memo::appendLine(std::string_view line) { insertLine(lineCount(), line); }

void Memo::deleteLine(int index) {
    const auto at = controlLine(index);
    if (!at) return;
    const auto next = controlLine(index + 1);
    const int end = next ? next->start : at->start + at->length;
    if (end == at->start) return;
    if (lastInsertion_ && lastInsertion_->from == at->start && lastInsertion_->to == end &&
        lastInsertion_->revision == document()->revision()) {
        {
            const QScopedValueRollback quiet(quiet_, true);
            document()->undo();
            document()->clearUndoRedoStacks(QTextDocument::RedoStack);
        }
        lastInsertion_.reset();
        placeCaret(at->start);
        Q_EMIT changed();
        return;
    }
    replaceRange(at->start, end, QString());
}

void Memo::replaceRange(int from, int to, const QString& text) {
    QTextCursor cursor(document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    {
        const QScopedValueRollback quiet(quiet_, true);
        cursor.beginEditBlock();  // the whole replacement is one undo step
        cursor.insertText(text);
        cursor.endEditBlock();
    }
    if (from == to) {
        lastInsertion_ =
            Insertion{from, from + static_cast<int>(text.size()), document()->revision()};
    } else {
        lastInsertion_.reset();
    }
    placeCaret(from);
    Q_EMIT changed();
}

void Memo::placeCaret(int position) {
    QTextCursor cursor(document());
    cursor.setPosition(position);
    setTextCursor(cursor);
}

// setUnicodeText makes every break one LF.
void Memo::setText(std::string_view bytes) {
    setUnicodeText(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

bool Memo::holds(const QString& text) const {
    QString current = document()->toRawText();
    current.replace(QChar::ParagraphSeparator, u'\n');
    return text == current;
}

void Memo::setUnicodeText(QString text) { setUnicodeText(std::move(text), std::nullopt); }

std::optional<Memo::PreparedLines> Memo::prepareLines(const QString& text) const {
    if (lineWrapMode() != NoWrap) return std::nullopt;
    // Qt's plain text also breaks at these; the block list would differ.
    for (const char16_t c :
         {u'\r', char16_t(QChar::ParagraphSeparator), char16_t(0xFDD0), char16_t(0xFDD1)}) {
        if (text.contains(QChar(c))) return std::nullopt;
    }
    PreparedLines prepared;
    const QStringView view(text);
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = view.indexOf(u'\n', from);
        prepared.lines.push_back(EncodeUtf8(view.mid(from, at < 0 ? -1 : at - from)));
        prepared.keys.push_back(FreshKey());
        if (at < 0) break;
        from = at + 1;
    }
    return prepared;
}

std::span<const std::string> Memo::PreparedLines::lineSpan() const {
    // As a memo's: the empty block after a final break is no line.
    const bool trailingEmpty = !lines.empty() && lines.back().empty();
    return std::span<const std::string>(lines).first(lines.size() - (trailingEmpty ? 1 : 0));
}

std::span<const std::uint64_t> Memo::PreparedLines::lineKeys() const {
    return std::span<const std::uint64_t>(keys).first(lineSpan().size());
}

void Memo::setUnicodeText(QString text, std::optional<PreparedLines> prepared) {
    text = OneLfPerBreak(std::move(text));
    if (holds(text)) return;
    {
        const QScopedValueRollback quiet(quiet_, true);
        setPlainText(text);
    }
    if (prepared) {
        prepareLayout();
        cache_->take(std::move(*prepared), layoutKeyOf(*this));
    }
    Q_EMIT changed();
}

void Memo::adoptDocument(QTextDocument* document) {
    QTextDocument* const old = this->document();
    const bool adopted = old->parent() == this;  // else Qt's, which setDocument deletes
    {
        const QScopedValueRollback quiet(quiet_, true);
        setDocument(document);  // deletes a document of Qt's own making
    }
    document->setParent(this);
    if (adopted) delete old;
    lastInsertion_.reset();
    cache_->complete = false;
    watchDocument();
}

QString Memo::unicodeText() const {
    // Each block break becomes two characters, appended into a string of the
    // final size (an output pane holds megabytes, taken after every run while
    // the preview is shown).
    const QString raw = document()->toRawText();
    const QStringView view(raw);
    QString text;
    text.reserve(raw.size() + document()->blockCount() - 1);
    qsizetype from = 0;
    for (qsizetype at = view.indexOf(QChar::ParagraphSeparator); at >= 0;
         at = view.indexOf(QChar::ParagraphSeparator, from)) {
        text.append(view.mid(from, at - from));
        text.append(u"\r\n");
        from = at + 1;
    }
    text.append(view.mid(from));
    return text;
}

std::string Memo::text() const { return EncodeUtf8(unicodeText()); }

void Memo::clearText() {
    const QScopedValueRollback quiet(quiet_, true);
    clear();
}

void Memo::inputMethodEvent(QInputMethodEvent* event) {
    // A new preedit string only redraws its block (Qt still reports a content
    // change); the text changes only when something is committed or replaced.
    const bool edits = !event->commitString().isEmpty() || event->replacementLength() > 0;
    {
        const QScopedValueRollback quiet(quiet_, true);
        QPlainTextEdit::inputMethodEvent(event);
    }
    if (edits) Q_EMIT changed();
}

}  // namespace zorvane::platform
