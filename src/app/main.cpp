#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>

#include "Unit1.h"
#include "Unit2.h"
#include "fonts.h"
#include "translations.h"

using namespace zorvane::app;

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zorvane"));
    QApplication::setApplicationVersion(QStringLiteral(ZORVANE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(ZORVANE_APP_ID));
    InstallRussianTranslations(application);
    InstallFontSubstitutes();

    QCommandLineParser commandLine;
    commandLine.setApplicationDescription(
        QString::fromUtf8("Zorvane: кириллический текст в HTML со ссылками на символы."));
    commandLine.addHelpOption();
    commandLine.addVersionOption();
    commandLine.addPositionalArgument(QString::fromUtf8("ФАЙЛ"),
                                      QString::fromUtf8("Файл, открываемый при запуске."),
                                      QString::fromUtf8("[ФАЙЛ]"));
    commandLine.process(application);

    // The main window first, then the About window, hidden; destroyed in reverse.
    TForm1 mainWindow;
    Form1 = &mainWindow;
    TForm2 aboutWindow;
    Form2 = &aboutWindow;
    if (!commandLine.positionalArguments().isEmpty()) {
        mainWindow.openAtStart(commandLine.positionalArguments().constFirst());
    }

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
