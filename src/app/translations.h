// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QCoreApplication;
QT_END_NAMESPACE

namespace zorvane::app {

// Qt's own texts (the file dialogs, the message boxes' buttons, the edit
// menus of the panes) in Russian, whatever the system's locale, from the
// translations installed with Qt.  False when none could be loaded: the
// program then goes on with Qt's English texts.
bool InstallRussianTranslations(QCoreApplication& application);

}  // namespace zorvane::app
