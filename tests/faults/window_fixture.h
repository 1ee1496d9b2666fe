// SPDX-License-Identifier: MIT
#pragma once

// The main window as the fault tests drive it, and the test binary run again
// as a child process for the cases that need limits or a deadline of their
// own.  A child reports the boxes it would have shown as "box\t<text>" and
// "report\t<text>" lines on standard output.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/Unit1.h"
#include "app/file_dialogs.h"
#include "platform/widgets/memo.h"
#include "support/recording_messages.h"
#include "support/test_files.h"

namespace zorvane::faults {

// A main window over programDirectory, shown and activated, so that its
// defaults have been loaded when the constructor returns.  The XDG folders
// point into a scratch folder of its own: a test's files are beside the
// program (a portable copy) or nowhere, never in the real home.
class Window {
public:
    explicit Window(const QString& programDirectory)
        : home_(std::make_unique<platform::testing::ScopedXdgHome>(scratch_.path())),
          form_(std::make_unique<app::TForm1>()) {
        form_->setProgramDirectory(programDirectory);
        app::Form1 = form_.get();
        form_->show();
        form_->activateWindow();
        if (!QTest::qWaitForWindowActive(form_.get())) qWarning("window did not activate");
    }
    ~Window() { app::Form1 = nullptr; }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    app::TForm1* operator->() const { return form_.get(); }
    app::TForm1& operator*() const { return *form_; }

    void chooseOpen(const QString& path) const {
        form_->OFDialog->setChooser([path](QFileDialog&) { return app::FileChoice{path, 1}; });
    }
    void chooseSave(const QString& path, int filterEntry) const {
        form_->SFDialog->setChooser([path, filterEntry](QFileDialog&) {
            return app::FileChoice{path, filterEntry};
        });
    }

private:
    platform::testing::ScratchDir scratch_;
    std::unique_ptr<platform::testing::ScopedXdgHome> home_;
    std::unique_ptr<app::TForm1> form_;
};

inline void PrintMessages(const platform::RecordingMessages& messages) {
    for (const QString& text : messages.errorBoxes) std::printf("box\t%s\n", qPrintable(text));
    for (const QString& text : messages.errorReports) std::printf("report\t%s\n", qPrintable(text));
    std::fflush(stdout);
}

struct ChildRun {
    bool finished = false;  // false: stopped or still running at the deadline, and killed
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QStringList boxes;
    QStringList reports;
};

// Runs this test binary again with arguments.  keepGoing sees each line of
// its standard output as it comes and may stop it; the deadline stops it too.
inline ChildRun RunSelf(const QStringList& arguments, int deadlineMs,
                        const std::function<bool(const QByteArray& line)>& keepGoing = {}) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), arguments);
    ChildRun run;
    if (!child.waitForStarted()) return run;
    QElapsedTimer clock;
    clock.start();
    bool stopped = false;
    while (child.state() != QProcess::NotRunning && !stopped) {
        if (clock.elapsed() > deadlineMs) break;
        child.waitForReadyRead(100);
        while (child.canReadLine() && !stopped) {
            const QByteArray line = child.readLine();
            run.out += line;
            stopped = keepGoing && !keepGoing(line.chopped(1));
        }
    }
    run.finished = child.state() == QProcess::NotRunning && !stopped;
    if (!run.finished) child.kill();
    child.waitForFinished();
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    run.out += child.readAllStandardOutput();
    run.err = child.readAllStandardError();
    for (const QByteArray& line : run.out.split('\n')) {
        if (line.startsWith("box\t")) run.boxes << QString::fromUtf8(line.mid(4));
        if (line.startsWith("report\t")) run.reports << QString::fromUtf8(line.mid(7));
    }
    return run;
}

}  // namespace zorvane::faults
