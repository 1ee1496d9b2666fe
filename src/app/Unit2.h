// SPDX-License-Identifier: MIT
#pragma once

// The application shell's About window: TForm2 shows the logo with two
// TURLLabel hyperlinks over it and an "Ok" button.  It is created once,
// hidden, at program start, reached through Form2, and shown modally by the
// main window's About command; "Ok" hides it again.
#include <QDialog>

QT_BEGIN_NAMESPACE
class QCloseEvent;
class QKeyEvent;
class QLabel;
class QPushButton;
QT_END_NAMESPACE

namespace zorvane::app {

class TURLLabel;

class TForm2 : public QDialog {
    Q_OBJECT
public:
    // The second link's address; the first is the installed help page.
    static const QString HtmlStandardURL;

    explicit TForm2(QWidget* parent = nullptr);

    QLabel* Logo;
    TURLLabel* URLLabel1;
    TURLLabel* URLLabel2;
    QPushButton* BitBtn1;

    void BitBtn1Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createLogo();
    void createLinks();
    void createButton();

    bool closingByOk_ = false;
};

// The program's one About window, from start to end of the program.
extern TForm2* Form2;

}  // namespace zorvane::app
