#include <QApplication>
#include <QScreen>

#include "Unit1.h"
#include "Unit2.h"
#include "fonts.h"

using namespace zorvane::app;

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    InstallFontSubstitutes();

    // The main window first, then the About window, hidden; destroyed in reverse.
    TForm1 mainWindow;
    Form1 = &mainWindow;
    TForm2 aboutWindow;
    Form2 = &aboutWindow;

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
