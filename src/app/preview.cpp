// SPDX-License-Identifier: MIT
#include "preview.h"

#include <QHideEvent>
#include <QLabel>
#include <QList>
#include <QScrollBar>
#include <QTextDocument>
#include <QThread>

namespace zorvane::app {

namespace {

bool IsOctal(QChar c) { return c >= u'0' && c <= u'7'; }
bool IsDecimal(QChar c) { return c >= u'0' && c <= u'9'; }
bool IsHex(QChar c) { return IsDecimal(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// The string of a PHP double-quoted literal's body.
void AppendPhpString(QString& out, QStringView body) {
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (c != u'\\' || i + 1 == body.size()) {
            out += c;
            continue;
        }
        const QChar next = body[i + 1];
        static constexpr std::pair<char16_t, char16_t> kSimple[] = {
            {u'n', u'\n'}, {u't', u'\t'},  {u'r', u'\r'}, {u'v', u'\v'}, {u'e', u'\x1b'},
            {u'f', u'\f'}, {u'\\', u'\\'}, {u'$', u'$'},  {u'"', u'"'}};
        bool done = false;
        for (const auto& [escape, meaning] : kSimple) {
            if (next == escape) {
                out += QChar(meaning);
                ++i;
                done = true;
                break;
            }
        }
        if (done) continue;
        qsizetype end = i + 1;
        if (IsOctal(next)) {
            while (end < body.size() && end < i + 4 && IsOctal(body[end])) ++end;
            out += QChar(body.mid(i + 1, end - i - 1).toUInt(nullptr, 8) & 0xFF);
            i = end - 1;
        } else if (next == u'x' && i + 2 < body.size() && IsHex(body[i + 2])) {
            end = i + 2;
            while (end < body.size() && end < i + 4 && IsHex(body[end])) ++end;
            out += QChar(body.mid(i + 2, end - i - 2).toUInt(nullptr, 16));
            i = end - 1;
        } else {
            out += c;  // not an escape: the backslash stays
        }
    }
}

}  // namespace

QString PrintedDocument(const QString& output, bool php) {
    if (!php) return output;
    QString printed;
    for (QStringView line : QStringView(output).split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        line = line.trimmed();
        if (line.startsWith(u"echo \"") && line.endsWith(u"\";") && line.size() >= 8)
            AppendPhpString(printed, line.mid(6, line.size() - 8));
    }
    return printed;
}

QString ClosedReferences(const QString& html) {
    QString out;
    out.reserve(html.size() + html.size() / 8);
    const qsizetype size = html.size();
    qsizetype from = 0;
    for (qsizetype at = html.indexOf(u"&#"); at >= 0; at = html.indexOf(u"&#", at)) {
        qsizetype end = at + 2;
        const bool hex = end < size && (html[end] == u'x' || html[end] == u'X');
        if (hex) ++end;
        const qsizetype digits = end;
        while (end < size && (hex ? IsHex(html[end]) : IsDecimal(html[end]))) ++end;
        if (end > digits && (end == size || html[end] != u';')) {
            out += QStringView(html).mid(from, end - from);
            out += u';';
            from = end;
        }
        at = end;
    }
    out += QStringView(html).mid(from);
    return out;
}

namespace {

// Where the tag `name` (a start tag, or an end tag with the '/') opens at or
// after from, case aside; -1 if nowhere.
qsizetype FindTag(QStringView html, QStringView name, qsizetype from) {
    for (qsizetype at = html.indexOf(u'<', from); at >= 0; at = html.indexOf(u'<', at + 1)) {
        const qsizetype end = at + 1 + name.size();
        if (end > html.size()) return -1;
        if (html.mid(at + 1, name.size()).compare(name, Qt::CaseInsensitive) != 0) continue;
        if (end == html.size()) return at;
        const QChar next = html[end];
        if (next == u'>' || next == u'/' || next.isSpace()) return at;
    }
    return -1;
}

// The start of each item of a list's body, or nothing when cutting the list
// could change what shows: a list inside it, a comment or a script, or an
// item that does not open with a paragraph (those carry no margins of their
// own, so each cut would add the list's).
QList<qsizetype> ItemsToCut(QStringView body) {
    for (const QStringView stop : {u"<ul", u"<ol", u"<!--", u"<script", u"<style"}) {
        if (body.contains(stop, Qt::CaseInsensitive)) return {};
    }
    QList<qsizetype> items;
    for (qsizetype at = FindTag(body, u"li", 0); at >= 0; at = FindTag(body, u"li", at + 1)) {
        const qsizetype open = body.indexOf(u'>', at);
        if (open < 0) return {};
        qsizetype inside = open + 1;
        while (inside < body.size() && body[inside].isSpace()) ++inside;
        if (FindTag(body, u"p", inside) != inside) return {};
        items.append(at);
    }
    return items;
}

}  // namespace

QString SplitLongLists(const QString& html, qsizetype itemsPerList) {
    const QStringView text(html);
    QString out;
    qsizetype copied = 0;
    for (qsizetype at = FindTag(text, u"ul", 0); at >= 0; at = FindTag(text, u"ul", at + 1)) {
        const qsizetype openEnd = text.indexOf(u'>', at);
        const qsizetype close = openEnd < 0 ? -1 : FindTag(text, u"/ul", openEnd);
        if (close < 0) break;
        const QStringView opening = text.mid(at, openEnd + 1 - at);
        const QStringView body = text.mid(openEnd + 1, close - openEnd - 1);
        const QList<qsizetype> items = ItemsToCut(body);
        for (qsizetype i = itemsPerList; i < items.size(); i += itemsPerList) {
            if (out.isEmpty()) out.reserve(html.size() + html.size() / 16);
            const qsizetype cut = openEnd + 1 + items[i];
            out += text.mid(copied, cut - copied);
            out += u"</ul>";
            out += opening;
            copied = cut;
        }
        at = close;
    }
    if (copied == 0) return html;
    out += text.mid(copied);
    return out;
}

namespace {

// Only the reading is done here: the view that takes the document lays it
// out again anyway, and font engines belong to the thread that made them.
QTextDocument* BuildDocument(const QString& output, bool php, const QFont& font) {
    auto* document = new QTextDocument;
    document->setDefaultFont(font);
    document->setHtml(
        SplitLongLists(ClosedReferences(PrintedDocument(output, php)), Preview::kItemsPerList));
    return document;
}

}  // namespace

Preview::Preview(QWidget* parent)
    : QTextBrowser(parent), note_(new QLabel(QString::fromUtf8("Просмотр строится…"), viewport())) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setAccessibleName(QString::fromUtf8("Просмотр"));
    // Over an older document too, so it has a background of its own.
    note_->setAutoFillBackground(true);
    note_->setFrameShape(QFrame::StyledPanel);
    note_->setMargin(4);
    note_->move(0, 0);
    note_->adjustSize();
    note_->hide();
}

void Preview::hideEvent(QHideEvent* event) {
    // Shown again, it holds an output of before it was hidden.
    if (!event->spontaneous()) stale_ = true;
    QTextBrowser::hideEvent(event);
}

Preview::~Preview() {
    if (worker_ != nullptr) {
        worker_->quit();
        worker_->wait();
        delete builder_;
    }
}

void Preview::showOutput(const QString& output, bool php) {
    ++given_;
    if (output.size() <= kShownAtOnce && !busy_) {
        showNow(output, php);
        return;
    }
    if (busy_) {
        next_.emplace(output, php);  // built once the one under way is done
        return;
    }
    render(output, php);
}

void Preview::showNow(const QString& output, bool php) {
    adopt(BuildDocument(output, php, document()->defaultFont()));
}

void Preview::render(const QString& output, bool php) {
    if (worker_ == nullptr) {
        worker_ = new QThread(this);
        builder_ = new QObject;
        builder_->moveToThread(worker_);
        worker_->start();
    }
    busy_ = true;
    if (stale_ || document()->isEmpty()) note_->show();
    const quint64 number = given_;
    const QFont font = document()->defaultFont();
    QMetaObject::invokeMethod(builder_, [this, output, php, number, font] {
        QTextDocument* document = BuildDocument(output, php, font);
        document->moveToThread(thread());  // this runs in the worker; the window takes it
        QMetaObject::invokeMethod(
            this, [this, document, number] { take(document, number); }, Qt::QueuedConnection);
    });
}

void Preview::take(QTextDocument* built, quint64 number) {
    busy_ = false;
    if (next_) {
        // Something newer came in meanwhile: that is what to show.
        delete built;
        const auto [output, php] = *std::exchange(next_, std::nullopt);
        if (output.size() <= kShownAtOnce) {
            showNow(output, php);
        } else {
            render(output, php);
        }
        return;
    }
    if (number == given_) {
        adopt(built);
    } else {
        delete built;
    }
}

void Preview::adopt(QTextDocument* document) {
    const int scrolled = verticalScrollBar()->value();
    // The first document is the view's own, which it deletes as it takes another.
    QTextDocument* old = this->document();
    const bool ours = old != nullptr && old->parent() == this;
    document->setParent(this);
    setDocument(document);
    if (ours) {
        if (worker_ != nullptr) {
            // Taking a large document apart is work for the worker too.
            old->setParent(nullptr);
            old->moveToThread(worker_);
            QMetaObject::invokeMethod(builder_, [old] { delete old; });
        } else {
            delete old;
        }
    }
    verticalScrollBar()->setValue(scrolled);
    note_->hide();
    stale_ = false;
    Q_EMIT upToDate();
}

}  // namespace zorvane::app
