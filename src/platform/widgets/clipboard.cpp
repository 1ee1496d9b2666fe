// SPDX-License-Identifier: MIT
#include "platform/widgets/clipboard.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace zorvane::platform {
namespace {

// Passes a clipboard command to the text control in focus. sendClipboardCommand finds the control,
// and carryOut is a template because QPlainTextEdit and QLineEdit have the same three slots but no
// common base that declares them.
template <class Edit>
void carryOut(Edit& edit, ClipboardCommand command) {
    switch (command) {
        case ClipboardCommand::Cut:
            edit.cut();
            break;
        case ClipboardCommand::Copy:
            edit.copy();
            break;
        case ClipboardCommand::Paste:
            edit.paste();
            break;
    }
}

}  // namespace

void sendClipboardCommand(QWidget* window, ClipboardCommand command) {
    QWidget* target = window ? window->focusWidget() : nullptr;
    // An editable combo box keeps the focus itself and hands keys to its field.
    if (auto* box = qobject_cast<QComboBox*>(target)) target = box->lineEdit();
    // A combo box that is not editable has a null lineEdit(); both casts then give null and
    // nothing happens.
    if (auto* text = qobject_cast<QPlainTextEdit*>(target)) {
        carryOut(*text, command);
    } else if (auto* field = qobject_cast<QLineEdit*>(target)) {
        carryOut(*field, command);
    }
}

}  // namespace zorvane::platform
