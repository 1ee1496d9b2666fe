// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace zorvane::platform {

enum class ClipboardCommand { Cut, Copy, Paste };

// Cut, copy or paste, carried out by the control that has the keyboard focus in
// `window`, or had it last.  A QPlainTextEdit (so a Memo, whose paste raises
// one change event) or a QLineEdit, also an editable combo box's field (whose
// edits raise the box's edited()), carries it out on its selection and the
// clipboard.  Any other widget, no focus widget or no window: nothing.
void sendClipboardCommand(QWidget* window, ClipboardCommand command);

}  // namespace zorvane::platform
