// SPDX-License-Identifier: MIT
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/widgets/desktop_open.h"

using namespace zorvane::platform;

// The real launcher against a stand-in xdg-open found first on PATH, which
// notes its argument and answers as xdg-open does: 0 opened, 3 no method.
class DesktopOpenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failureIsReportedOnlyWhenXdgOpenSaysSo_data();
    void failureIsReportedOnlyWhenXdgOpenSaysSo();
};

void DesktopOpenTest::failureIsReportedOnlyWhenXdgOpenSaysSo_data() {
    QTest::addColumn<QByteArray>("script");  // the stand-in's body after #!/bin/sh
    QTest::addColumn<int>("failures");
    QTest::newRow("opened") << QByteArray("exit 0") << 0;
    QTest::newRow("no method available")
        << QByteArray("echo 'xdg-open: no method available' >&2; exit 3") << 1;
    QTest::newRow("killed") << QByteArray("kill -9 $$") << 1;
    // A browser run in the foreground: the answer comes when it ends.
    QTest::newRow("answers late") << QByteArray("sleep 1; exit 4") << 1;
}

void DesktopOpenTest::failureIsReportedOnlyWhenXdgOpenSaysSo() {
    QFETCH(QByteArray, script);
    QFETCH(int, failures);
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    QFile opener(bin.filePath(QStringLiteral("xdg-open")));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    // Written aside and renamed, so that the test never reads half of it.
    opener.write(
        "#!/bin/sh\nd=$(dirname \"$0\")\nprintf '%s' \"$1\" > \"$d/part\"\n"
        "mv \"$d/part\" \"$d/argument\"\n" +
        script + "\n");
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);

    int failed = 0;
    const QUrl page = QUrl::fromLocalFile(QStringLiteral("/usr/share/zorvane/help page.html"));
    openWatched(page, [&] { ++failed; });
    qputenv("PATH", path);
    QTRY_VERIFY(QFile::exists(bin.filePath(QStringLiteral("argument"))));
    QFile argument(bin.filePath(QStringLiteral("argument")));
    QVERIFY(argument.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(argument.readAll()), page.toString());
    QTRY_COMPARE_WITH_TIMEOUT(failed, failures, 5000);
    // Nothing more comes once xdg-open has answered.
    QTest::qWait(200);
    QCOMPARE(failed, failures);
}

QTEST_MAIN(DesktopOpenTest)
#include "desktop_open_test.moc"
