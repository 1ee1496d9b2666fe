// SPDX-License-Identifier: MIT
// The main window with a 100 MB header template, which it refuses, and with a
// 10 MB template line, with their times and peak memory.

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <string>

#include "app/fonts.h"
#include "big_files.h"
#include "platform/widgets/option_boxes.h"
#include "support/test_files.h"
#include "window_fixture.h"

using namespace zorvane;

class WindowTemplatesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { app::InstallFontSubstitutes(); }

    // Switching the header on makes two runs, each reading the template and
    // setting the whole output text.
    void hugeHeaderTemplate_data() {
        QTest::addColumn<int>("index");
        const auto headers = faults::BigHeaderTemplates();
        for (int i = 0; i < int(headers.size()); ++i) QTest::newRow(headers[i].name) << i;
    }
    void hugeHeaderTemplate() {
        QFETCH(int, index);
        const faults::HeaderTemplate header = faults::BigHeaderTemplates()[index];
        QTemporaryDir dir;
        {
            faults::FileWriter file(QFile::encodeName(dir.filePath("beg_ptrn.htm")).toStdString());
            header.file.writeTo(file);
            file.close();
        }
        platform::testing::WriteBytes(QFile::encodeName(dir.filePath("end_ptrn.htm")).toStdString(),
                                      faults::kFooter);
        // A portable copy: the templates are read from beside the program.
        platform::testing::WriteBytes(QFile::encodeName(dir.filePath("Zorvane.ini")).toStdString(),
                                      "");
        platform::RecordingMessages messages;
        faults::Window window(dir.path());
        window->InMemo->setText("ok");

        faults::ResetPeakMemory();
        QElapsedTimer clock;
        clock.start();
        window->HTMLBox->setChecked(true);
        const qint64 runsMs = clock.elapsed();
        const std::string output = window->OutMemo->text();
        qInfo("header on with %s: %lld ms for the two runs, peak RSS %.0f MiB", header.name, runsMs,
              faults::PeakMemoryMiB());

        QCOMPARE(messages.errorBoxes, QStringList());
        if (header.file.size() > 16 * faults::kMiB) {
            // Not read past 16 MB: reported, and the run leaves the output pane empty.
            QCOMPARE(messages.errorReports.value(0),
                     QString::fromUtf8("Файл beg_ptrn.htm слишком велик (больше 16 МБ)!"));
            QCOMPARE(output, std::string());
            return;
        }
        QCOMPARE(messages.errorReports, QStringList());
        const faults::Repeated expected = header.html.inUtf8();
        QCOMPARE(output.size(), expected.size());
        QVERIFY(output.starts_with(expected.front()));
        QVERIFY(output.ends_with(expected.back()));
    }
};

QTEST_MAIN(WindowTemplatesTest)
#include "window_templates_test.moc"
