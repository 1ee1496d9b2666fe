// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QFile>
#include <QScreen>
#include <cstdio>

#include "Unit1.h"
#include "Unit2.h"
#include "command_line.h"
#include "fonts.h"
#include "translations.h"

using namespace zorvane::app;

int main(int argc, char* argv[]) {
    // Read before the application exists: --help and --version need no display.
    CommandLine commandLine = ParseCommandLine(argc, argv);
    switch (commandLine.action) {
        case CommandLine::Action::Help:
            std::fputs(HelpText().c_str(), stdout);
            return 0;
        case CommandLine::Action::Version:
            std::printf("zorvane %s\n", ZORVANE_VERSION);
            return 0;
        case CommandLine::Action::Error:
            std::fprintf(stderr, "zorvane: %s\nПодробнее: zorvane --help\n",
                         commandLine.error.c_str());
            return 2;
        case CommandLine::Action::Run:
            break;
    }
    // Qt sees only its own options, so it never takes a file name for one.
    int qtArgc = static_cast<int>(commandLine.qtArguments.size());
    commandLine.qtArguments.push_back(nullptr);
    QApplication application(qtArgc, commandLine.qtArguments.data());
    QApplication::setApplicationName(QStringLiteral("zorvane"));
    QApplication::setApplicationVersion(QStringLiteral(ZORVANE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(ZORVANE_APP_ID));
    InstallRussianTranslations(application);
    InstallFontSubstitutes();

    // The main window first, then the About window, hidden; destroyed in reverse.
    TForm1 mainWindow;
    Form1 = &mainWindow;
    TForm2 aboutWindow;
    Form2 = &aboutWindow;
    if (commandLine.file) mainWindow.openAtStart(QFile::decodeName(commandLine.file->c_str()));

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = mainWindow.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        mainWindow.move(frame.topLeft());
    }
    mainWindow.show();
    mainWindow.activateWindow();  // without a window manager nobody else gives it the focus
    application.exec();
    Form2 = nullptr;
    Form1 = nullptr;
    return 0;
}
