// SPDX-License-Identifier: MIT
#pragma once

// The controls of the windows on Qt Widgets.  Memo gives a QPlainTextEdit a
// list of display lines, line edits and one event per change of its text,
// its text as Unicode (UTF-8 or Windows-1251 at the edges, through the
// codec of platform/core).  CheckBox
// and ComboBox raise one click event and one change event by the rules the
// window relies on, where Qt's signals differ.  sendClipboardCommand sends cut,
// copy and paste to the memo or combo-box field that has the focus.  Messages
// is the one door to modal boxes and the shell (tests swap it for a recorder);
// guarded() wraps every event handler so that an exception is reported through
// it and never unwinds through Qt.
#include "platform/widgets/clipboard.h"
#include "platform/widgets/guard.h"
#include "platform/widgets/memo.h"
#include "platform/widgets/messages.h"
#include "platform/widgets/option_boxes.h"
