#pragma once

#include <QString>
#include <QTextBrowser>

namespace zorvane::app {

// The document a browser is given: the output text itself, or in PHP mode
// what the script prints, the strings of its echo lines one after another
// (PHP's escapes in double quotes read as PHP reads them).
QString PrintedDocument(const QString& output, bool php);

// Numeric references closed with ';' where a browser reads them as ended
// ("&#1046&#1072" as "&#1046;&#1072;"): Qt's rich text reads only closed ones.
QString ClosedReferences(const QString& html);

// "Просмотр": the output as a browser shows it, by Qt's rich text (the
// references, lists, paragraphs and the template's body; no scripts, no
// network).  Links are not followed.
class Preview : public QTextBrowser {
    Q_OBJECT
public:
    explicit Preview(QWidget* parent = nullptr);

    // Shows the output; the view stays where it was scrolled to.
    void showOutput(const QString& output, bool php);
};

}  // namespace zorvane::app
