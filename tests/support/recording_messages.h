// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include "platform/widgets/messages.h"

namespace zorvane::platform {

// Stands in for the real message boxes while it lives: records each call and
// returns at once, so a test never waits on a modal box.
class RecordingMessages final : public Messages {
public:
    RecordingMessages() : previous_(&messages()) { setMessages(this); }
    ~RecordingMessages() override { setMessages(previous_); }
    RecordingMessages(const RecordingMessages&) = delete;
    RecordingMessages& operator=(const RecordingMessages&) = delete;

    void errorBox(const QString& text) override { errorBoxes.append(text); }
    void errorReport(const QString& text) override { errorReports.append(text); }
    void openUrl(const QString& url, std::function<void()> failed) override {
        openedUrls.append(url);
        if (!urlsOpen && failed) failed();
    }

    QStringList errorBoxes;
    QStringList errorReports;
    QStringList openedUrls;
    // false: the desktop has nothing that opens an address.
    bool urlsOpen = true;

private:
    Messages* previous_;
};

}  // namespace zorvane::platform
