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

#include "platform/core/codec.h"

namespace zorvane::platform {
namespace {

// The encoded display lines of one block.  A block's text change marks them
// stale; a relayout (new width or font) shows in the line starts.
class BlockLines final : public QTextBlockUserData {
public:
    void appendTo(std::vector<std::string>& lines) const {
        std::size_t begin = 0;
        for (const std::size_t end : ends) {
            lines.emplace_back(bytes.data() + begin, end - begin);
            begin = end;
        }
    }

    bool stale = true;
    std::vector<int> starts;        // of each display line in the block's text
    std::string bytes;              // the lines, encoded, one after the other
    std::vector<std::size_t> ends;  // of each line in bytes
};

// Lays out blocks at the document's wrapping width.  The plain text layout
// lays out only blocks near the visible part; ensureBlockLayout lays out any
// block, exactly as the widget shows it, and keeps the result until the block
// changes.
class Layouts {
public:
    explicit Layouts(const QTextDocument* document)
        : layout_(qobject_cast<QPlainTextDocumentLayout*>(document->documentLayout())) {}
    const QTextLayout& of(const QTextBlock& block) const {
        layout_->ensureBlockLayout(block);
        return *block.layout();
    }

private:
    QPlainTextDocumentLayout* layout_;
};

bool sameStarts(const std::vector<int>& starts, const QTextLayout& layout) {
    if (starts.size() != static_cast<std::size_t>(layout.lineCount())) return false;
    for (int i = 0; i < layout.lineCount(); ++i) {
        if (starts[i] != layout.lineAt(i).textStart()) return false;
    }
    return true;
}

const BlockLines& linesOf(QTextBlock block, const Layouts& layouts) {
    auto* cache = static_cast<BlockLines*>(block.userData());
    if (!cache) {
        cache = new BlockLines;
        block.setUserData(cache);  // owned and deleted by the block
    }
    const QTextLayout& layout = layouts.of(block);
    if (!cache->stale && sameStarts(cache->starts, layout)) return *cache;

    const QString text = block.text();
    cache->starts.clear();
    cache->bytes.clear();
    cache->ends.clear();
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        cache->starts.push_back(line.textStart());
        cache->bytes += EncodeCp1251(QStringView(text).mid(line.textStart(), line.textLength()));
        cache->ends.push_back(cache->bytes.size());
    }
    cache->stale = false;
    return *cache;
}

// The empty line after a final hard break, or the one line of an empty
// text: the edit control has it, the line list does not count it.
bool isTrailingEmptyLine(const QTextBlock& block, const QTextBlock& next) {
    return block.length() == 1 && !next.isValid();
}

QString withHardBreaks(std::string_view bytes) {
    QString text = DecodeCp1251(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

}  // namespace

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(WidgetWidth);
    // A bar that comes and goes would change the wrapping width, and with it
    // the lines, as the text grows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!quiet_) Q_EMIT changed();
    });
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int from, int, int added) { invalidateCache(from, added); });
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
    const_cast<Memo*>(this)->prepareLayout();  // lays out; changes nothing visible
    const Layouts layouts(document());
    int count = 0;
    for (QTextBlock block = document()->firstBlock(), next; block.isValid(); block = next) {
        next = block.next();
        if (!isTrailingEmptyLine(block, next)) count += layouts.of(block).lineCount();
    }
    return count;
}

std::vector<std::string> Memo::lines() const {
    const_cast<Memo*>(this)->prepareLayout();
    const Layouts layouts(document());
    std::vector<std::string> result;
    result.reserve(linesHint_);
    for (QTextBlock block = document()->firstBlock(), next; block.isValid(); block = next) {
        next = block.next();
        if (isTrailingEmptyLine(block, next)) break;
        linesOf(block, layouts).appendTo(result);
    }
    linesHint_ = result.size();
    return result;
}

std::optional<Memo::LineSpan> Memo::controlLine(int index) {
    if (index < 0) return std::nullopt;
    prepareLayout();
    const Layouts layouts(document());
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
    const QString text = withHardBreaks(line);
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
        cursor.beginEditBlock();  // one undo step, like one EM_REPLACESEL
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

void Memo::setText(std::string_view bytes) {
    const QString text = withHardBreaks(bytes);
    QString current = document()->toRawText();
    current.replace(QChar::ParagraphSeparator, u'\n');
    if (text == current) return;
    {
        const QScopedValueRollback quiet(quiet_, true);
        setPlainText(text);
    }
    Q_EMIT changed();
}

std::string Memo::text() const {
    const QString raw = document()->toRawText();
    const QStringView view(raw);
    std::string bytes;
    bytes.reserve(raw.size() + document()->blockCount());
    qsizetype begin = 0;
    for (qsizetype end; (end = view.indexOf(QChar::ParagraphSeparator, begin)) >= 0;
         begin = end + 1) {
        bytes += EncodeCp1251(view.mid(begin, end - begin));
        bytes += "\r\n";
    }
    bytes += EncodeCp1251(view.mid(begin));
    return bytes;
}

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

void Memo::invalidateCache(int from, int length) {
    const QTextBlock last = document()->findBlock(from + length);
    for (QTextBlock block = document()->findBlock(from); block.isValid(); block = block.next()) {
        if (auto* cache = static_cast<BlockLines*>(block.userData())) cache->stale = true;
        if (block == last) break;
    }
}

}  // namespace zorvane::platform
