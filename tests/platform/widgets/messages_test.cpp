// SPDX-License-Identifier: MIT
#include <QCheckBox>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QtTest>
#include <stdexcept>

#include "platform/widgets/guard.h"
#include "platform/widgets/messages.h"
#include "support/recording_messages.h"

using namespace zorvane::platform;

namespace {

// Catches what the real openUrl hands to the desktop, for one test scheme.
class UrlSink : public QObject {
    Q_OBJECT
public:
    // Kept in call order; comparing the whole list also proves that nothing else was opened.
    QList<QUrl> urls;
public Q_SLOTS:
    // Found by the name "open" when registered as a URL handler, so it must stay a slot that takes
    // one QUrl.
    void open(const QUrl& url) { urls.append(url); }
};

class ThrowingMessages final : public Messages {
public:
    int reports = 0;
    void errorBox(const QString&) override { throw std::runtime_error("box"); }
    void errorReport(const QString&) override {
        // Counted before the throw, otherwise the test could not see that a report was attempted.
        ++reports;
        throw std::runtime_error("report");
    }
    void openUrl(const QString&, std::function<void()>) override {
        throw std::runtime_error("url");
    }
};

}  // namespace

// Qt Test runs these slots in the order declared and takes guardReports_data as the table for
// guardReports. The object behind messages() is shared by the tests, so a test that replaces it
// must leave the real one in place.
class MessagesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void errorBoxLooks();
    void errorReportLooks();
    void replacementAndRestore();
    void realOpenUrlGoesToDesktop();
    void guardReports_data();
    void guardReports();
    void guardKeepsQtFramesClean();
    void guardPassesLeadingArguments();
    void guardSurvivesThrowingReport();
};

// Inspects the box without running it, so no modal loop waits for a click.
void MessagesTest::errorBoxLooks() {
    const auto box = makeErrorBox(QStringLiteral("Файл не найден"));
    QCOMPARE(box->icon(), QMessageBox::Warning);
    QCOMPARE(box->windowTitle(), QStringLiteral("Ошибка"));
    QCOMPARE(box->text(), QStringLiteral("Файл не найден"));
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    // standardButtons() does not reveal custom buttons, so the count is what rules out an extra
    // one.
    QCOMPARE(box->buttons().size(), 1);
    QCOMPARE(box->parentWidget(), nullptr);
    QCOMPARE(box->windowModality(), Qt::ApplicationModal);
}

void MessagesTest::errorReportLooks() {
    // The title is expected to be the display name, so the name is set before the box is built. It
    // then holds for the whole process.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zorvane"));
    const auto box = makeErrorReport(QStringLiteral("vector::at"));
    QCOMPARE(box->icon(), QMessageBox::Critical);
    QCOMPARE(box->windowTitle(), QStringLiteral("Zorvane"));
    QCOMPARE(box->text(), QStringLiteral("vector::at"));
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box->parentWidget(), nullptr);
    QCOMPARE(box->windowModality(), Qt::ApplicationModal);
}

void MessagesTest::replacementAndRestore() {
    Messages* const real = &messages();
    {
        // Constructing the recorder makes it the current object, and leaving the block puts the
        // earlier one back.
        RecordingMessages recording;
        QCOMPARE(&messages(), &recording);
        messages().errorBox(QStringLiteral("a"));
        messages().errorReport(QStringLiteral("b"));
        messages().openUrl(QStringLiteral("https://example.org/"));
        QCOMPARE(recording.errorBoxes, QStringList{QStringLiteral("a")});
        QCOMPARE(recording.errorReports, QStringList{QStringLiteral("b")});
        QCOMPARE(recording.openedUrls, QStringList{QStringLiteral("https://example.org/")});
    }
    QCOMPARE(&messages(), real);

    RecordingMessages recording;
    // The recorder is still alive here, so it is the null argument, not a destructor, that brings
    // the real object back.
    setMessages(nullptr);
    QCOMPARE(&messages(), real);
}

void MessagesTest::realOpenUrlGoesToDesktop() {
    UrlSink sink;
    QDesktopServices::setUrlHandler(QStringLiteral("zorvanetest"), &sink, "open");
    setMessages(nullptr);
    messages().openUrl(QStringLiteral("zorvanetest://host/path?q=1"));
    // Removed before the comparison, because a failing QCOMPARE returns at once and would leave
    // the handler registered.
    QDesktopServices::unsetUrlHandler(QStringLiteral("zorvanetest"));
    QCOMPARE(sink.urls, QList<QUrl>{QUrl(QStringLiteral("zorvanetest://host/path?q=1"))});
}

void MessagesTest::guardReports_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("reports");
    QTest::newRow("no error") << 0 << QStringList{};
    // A library's own words come behind a Russian lead; a text made for the
    // user stands as it is.
    QTest::newRow("std::exception")
        << 1 << QStringList{QStringLiteral("Непредвиденная ошибка: out of range: 7")};
    QTest::newRow("ShownError") << 2 << QStringList{QStringLiteral("нет шаблона")};
    QTest::newRow("not a std::exception")
        << 3 << QStringList{QStringLiteral("Непредвиденная ошибка.")};
    // std::bad_alloc is a std::exception too; this row proves that it is told apart and gets its
    // own fixed text.
    QTest::newRow("out of memory") << 4 << QStringList{QString::fromUtf8(kOutOfMemory)};
}

void MessagesTest::guardReports() {
    QFETCH(int, kind);
    QFETCH(QStringList, reports);
    RecordingMessages recording;
    // Set for every kind, even the one that does not throw. For kind 0 the report list stays
    // empty, so only this flag shows that the callable ran.
    bool ranToThrow = false;
    auto handler = guarded([&] {
        ranToThrow = true;
        switch (kind) {
            case 1:
                throw std::out_of_range("out of range: 7");
            case 2:
                throw ShownError("нет шаблона");
            case 3:
                throw 42;
            case 4:
                throw std::bad_alloc();
            default:
                break;
        }
    });
    // Checked at compile time; the operand is not evaluated, so the handler does not run here.
    static_assert(noexcept(handler()));
    handler();
    QVERIFY(ranToThrow);
    QCOMPARE(recording.errorReports, reports);
    QVERIFY(recording.errorBoxes.isEmpty());
}

// The exception must be caught inside the slot, before it reaches the frames
// of QCheckBox::setChecked; the caller then carries on with its next statement.
void MessagesTest::guardKeepsQtFramesClean() {
    RecordingMessages recording;
    QCheckBox box;
    QObject context;
    int calls = 0;
    // Sender and context live in the same thread, so the callable runs inside setChecked.
    QObject::connect(&box, &QCheckBox::toggled, &context, guarded([&] {
        ++calls;
        throw ShownError("handler failed");
    }));
    // Both calls change the state, so toggled fires twice; the second run shows that the
    // connection still works after a throw.
    box.setChecked(true);
    box.setChecked(false);
    QCOMPARE(calls, 2);
    QCOMPARE(recording.errorReports,
             (QStringList{QStringLiteral("handler failed"), QStringLiteral("handler failed")}));
    QVERIFY(!box.isChecked());
}

void MessagesTest::guardPassesLeadingArguments() {
    QCheckBox box;
    QObject context;
    QList<bool> states;
    int bare = 0;
    QObject::connect(&box, &QCheckBox::toggled, &context,
                     guarded([&](bool checked) { states.append(checked); }));
    // The signal carries a bool that this callable does not take, so the wrapper has to cope with
    // the surplus argument.
    QObject::connect(&box, &QCheckBox::toggled, &context, guarded([&] { ++bare; }));
    box.setChecked(true);
    box.setChecked(false);
    QCOMPARE(states, (QList<bool>{true, false}));
    QCOMPARE(bare, 2);
}

// A report that throws in turn must not escape the noexcept wrapper either
// (that would end the program).
void MessagesTest::guardSurvivesThrowingReport() {
    ThrowingMessages throwing;
    setMessages(&throwing);
    // This throws a std::exception and the next line a plain int; each leads to one attempted
    // report, hence the 2 below.
    guarded([] { throw std::runtime_error("first"); })();
    guarded([] { throw 1; })();
    // Done before the comparison, whose early return would otherwise leave a destroyed local as
    // the current object.
    setMessages(nullptr);
    QCOMPARE(throwing.reports, 2);
}

QTEST_MAIN(MessagesTest)
#include "messages_test.moc"
