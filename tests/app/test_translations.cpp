// SPDX-License-Identifier: MIT
// Qt's own texts in the program's dialogs are Russian whatever the system's
// locale says (the test runs under LANG=C).
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "app/file_dialogs.h"
#include "app/translations.h"

using namespace zorvane::app;

// Installs the Russian texts into the running application once, then reads what Qt itself puts on
// a file dialog and on a message box. The system locale is C, so Russian words there do not come
// from it but from the installed translations, and initTestCase has to run before the rest. A
// chooser callback looks at each file dialog and returns no choice, so nobody has to answer it.
class TranslationsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QCOMPARE(QLocale().language(), QLocale::C);
        QVERIFY(InstallRussianTranslations(*qApp));
    }

    void fileDialogsSpeakRussian_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("accept");
        QTest::newRow("open") << int(FileDialog::Kind::Open) << QString::fromUtf8("&Открыть");
        QTest::newRow("save") << int(FileDialog::Kind::Save) << QString::fromUtf8("&Сохранить");
    }
    void fileDialogsSpeakRussian() {
        QFETCH(int, kind);
        QWidget parent;
        FileDialog dialog(&parent, FileDialog::Kind(kind), QStringLiteral("All files|*.*"));
        QStringList buttons, labels;
        dialog.setChooser([&](QFileDialog& shown) {
            for (const QPushButton* b : shown.findChildren<QPushButton*>()) buttons << b->text();
            // The label is found by the object name that Qt's own widget dialog gives it. A dialog
            // drawn by the desktop has no such child, so this works only with Qt's.
            labels << shown.findChild<QLabel*>(QStringLiteral("lookInLabel"))->text();
            return std::optional<FileChoice>();
        });
        dialog.run();
        QFETCH(QString, accept);
        QVERIFY2(buttons.contains(accept), qPrintable(buttons.join(u'|')));
        QVERIFY(buttons.contains(QString::fromUtf8("Отмена")));
        QCOMPARE(labels, QStringList{QString::fromUtf8("Перейти к:")});
    }

    void messageBoxButtonsSpeakRussian() {
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QString::fromUtf8("&Да"));
        QCOMPARE(box.button(QMessageBox::No)->text(), QString::fromUtf8("&Нет"));
    }
};

QTEST_MAIN(TranslationsTest)
#include "test_translations.moc"
