#include "output_pane.h"

#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstring>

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

// Document position of a byte offset: each CR LF is one block separator.
int DocumentPosition(std::string_view text, std::size_t offset) {
    std::size_t pairs = 0;
    for (std::size_t i = text.find('\r'); i != std::string_view::npos && i < offset;
         i = text.find('\r', i + 1)) {
        ++pairs;
    }
    return static_cast<int>(offset - pairs);
}

QString DocumentText(std::string_view bytes) {
    QString text = platform::DecodeCp1251(bytes);
    text.remove(u'\r');
    return text;
}

}  // namespace

// Lengths of the common start and end, a block at a time: the texts are megabytes.
std::size_t CommonPrefix(std::string_view a, std::string_view b) {
    constexpr std::size_t kBlock = 256;
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i + kBlock <= n && std::memcmp(a.data() + i, b.data() + i, kBlock) == 0) i += kBlock;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

std::size_t CommonSuffix(std::string_view a, std::string_view b, std::size_t limit) {
    constexpr std::size_t kBlock = 256;
    const char* ea = a.data() + a.size();
    const char* eb = b.data() + b.size();
    std::size_t i = 0;
    while (i + kBlock <= limit && std::memcmp(ea - i - kBlock, eb - i - kBlock, kBlock) == 0)
        i += kBlock;
    while (i < limit &&
           ea[-1 - static_cast<std::ptrdiff_t>(i)] == eb[-1 - static_cast<std::ptrdiff_t>(i)])
        ++i;
    return i;
}

TextEdit SmallestEdit(std::string_view before, std::string_view after) {
    std::size_t prefix = CommonPrefix(before, after);
    std::size_t suffix =
        CommonSuffix(before, after, std::min(before.size(), after.size()) - prefix);
    if (prefix > 0 && before[prefix - 1] == '\r') --prefix;
    if (suffix > 0 && before[before.size() - suffix] == '\n') --suffix;
    return {prefix, before.size() - suffix, after.size() - suffix};
}

bool OutputPane::holdsShownText() const { return pane_.document()->revision() == revision_; }

void OutputPane::show(std::string text) {
    clearPending_ = false;
    if (batching_) {
        pending_ = std::move(text);
    } else {
        apply(std::move(text));
    }
}

void OutputPane::apply(std::string text) {
    if (!holdsShownText() || !OnlyPairedBreaks(text)) {
        pane_.setText(text);
    } else if (text.size() != shown_.size() || text != shown_) {
        const TextEdit edit = SmallestEdit(shown_, text);
        QTextCursor cursor(pane_.document());
        cursor.beginEditBlock();
        cursor.setPosition(DocumentPosition(shown_, edit.from));
        cursor.setPosition(DocumentPosition(shown_, edit.oldEnd), QTextCursor::KeepAnchor);
        cursor.insertText(
            DocumentText(std::string_view(text).substr(edit.from, edit.newEnd - edit.from)));
        cursor.endEditBlock();
        // As a replacement of the whole text would, the edit leaves no undo step.
        pane_.document()->clearUndoRedoStacks();
    }
    shown_ = std::move(text);
    revision_ = pane_.document()->revision();
}

void OutputPane::abandon() {
    pending_.reset();
    if (!clearPending_) return;
    clearPending_ = false;
    pane_.clearText();
    shown_.clear();
    revision_ = pane_.document()->revision();
}

void OutputPane::showModal() {
    if (clearPending_) {
        abandon();
    } else if (pending_) {
        apply(std::move(*pending_));
        pending_.reset();
    }
}

void OutputPane::endBatch() {
    batching_ = false;
    if (pending_) {
        apply(std::move(*pending_));
        pending_.reset();
    }
}

}  // namespace zorvane::app
