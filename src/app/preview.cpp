#include "preview.h"

#include <QScrollBar>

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

Preview::Preview(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setAccessibleName(QString::fromUtf8("Просмотр"));
}

void Preview::showOutput(const QString& output, bool php) {
    const int scrolled = verticalScrollBar()->value();
    setHtml(ClosedReferences(PrintedDocument(output, php)));
    verticalScrollBar()->setValue(scrolled);
}

}  // namespace zorvane::app
