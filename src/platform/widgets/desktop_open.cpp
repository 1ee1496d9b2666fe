// SPDX-License-Identifier: MIT
#include "platform/widgets/desktop_open.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace zorvane::platform {

void openWatched(const QUrl& url, std::function<void()> failed) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        if (!QDesktopServices::openUrl(url)) failed();
        return;
    }
    // No parent: a launch still going when the program ends is left to
    // finish, and a browser that xdg-open runs in the foreground lives on.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({url.toString()});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed](int code, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (status != QProcess::NormalExit || code != 0) failed();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, failed](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart) return;
                         process->deleteLater();
                         failed();
                     });
    process->start();
}

}  // namespace zorvane::platform
