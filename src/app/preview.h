// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QTextBrowser>
#include <optional>
#include <utility>

QT_BEGIN_NAMESPACE
class QLabel;
class QThread;
QT_END_NAMESPACE

namespace zorvane::app {

// The document a browser is given: the output text itself, or in PHP mode
// what the script prints, the strings of its echo lines one after another
// (PHP's escapes in double quotes read as PHP reads them).
QString PrintedDocument(const QString& output, bool php);

// Numeric references closed with ';' where a browser reads them as ended
// ("&#1046&#1072" as "&#1046;&#1072;"): Qt's rich text reads only closed ones.
QString ClosedReferences(const QString& html);

// The same document with every long unordered list whose items each open
// with a paragraph cut into lists of itemsPerList items, each opened as the
// original is.  Qt's rich text reads an item in time that grows with the
// items already in its list, which makes one list of thousands of lines take
// seconds; the pieces read in linear time and show the same.  Ordered lists
// are left whole, since each piece would count from 1 again.
QString SplitLongLists(const QString& html, qsizetype itemsPerList);

// "Просмотр": the output as a browser shows it, by Qt's rich text (the
// references, lists, paragraphs and the template's body; no scripts, no
// network).  Links are not followed.
//
// A small output is shown at once.  A large one takes Qt's rich text far
// longer to read than a keystroke may take (a second for 1 MB of text), so a
// worker thread builds its document while the window goes on; the newest
// output is shown when it is ready, and outputs that came in between are
// skipped.  While the view has nothing of the output to show (the first
// large output, or the first after it was hidden, when what it holds is of an
// older output), a note says that the preview is being built.
class Preview : public QTextBrowser {
    Q_OBJECT
public:
    // Outputs up to this many characters are shown before showOutput returns.
    static constexpr qsizetype kShownAtOnce = 32 * 1024;
    // The most items of one unordered list that the document holds in one.
    static constexpr qsizetype kItemsPerList = 64;

    explicit Preview(QWidget* parent = nullptr);
    ~Preview() override;

    // Shows the output; the view stays where it was scrolled to.
    void showOutput(const QString& output, bool php);
    // Whether an output given is still being built.
    bool pending() const { return busy_; }

    // The note over the view while it waits for its first document.
    const QLabel& buildingNote() const { return *note_; }

Q_SIGNALS:
    // The preview shows the last output it was given.
    void upToDate();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void showNow(const QString& output, bool php);
    void render(const QString& output, bool php);
    void take(QTextDocument* document, quint64 number);
    void adopt(QTextDocument* document);

    QThread* worker_ = nullptr;
    QObject* builder_ = nullptr;                    // lives in worker_
    quint64 given_ = 0;                             // outputs given so far
    bool busy_ = false;                             // the worker is building one
    std::optional<std::pair<QString, bool>> next_;  // the newest output it has still to build
    QLabel* note_;
    bool stale_ = false;  // hidden since its document was shown
};

}  // namespace zorvane::app
