#pragma once

// The stand-in for the forms library's controls on Qt Widgets.  Memo gives a
// QPlainTextEdit the line list, line edits and one-change-one-event rule of a
// Windows multi-line edit, with its text in Windows-1251 through the codec of
// platform/core.  CheckBox and ComboBox raise the forms library's click and
// change events where Qt's signals differ.  SendClipboardCommand sends cut,
// copy and paste to the memo or combo-box field that has the focus.  Messages
// is the one door to modal boxes and the shell (tests swap it for a recorder);
// guarded() wraps every event handler so that an exception is reported through
// it and never unwinds through Qt.
#include "platform/widgets/clipboard.h"
#include "platform/widgets/guard.h"
#include "platform/widgets/memo.h"
#include "platform/widgets/messages.h"
#include "platform/widgets/option_boxes.h"
