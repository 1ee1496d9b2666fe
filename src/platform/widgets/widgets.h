#pragma once

// The stand-in for the forms library's controls on Qt Widgets.  Messages is
// the one door to modal boxes and the shell (tests swap it for a recorder);
// guarded() wraps every event handler so that an exception is reported through
// it and never unwinds through Qt.
#include "platform/widgets/guard.h"
#include "platform/widgets/messages.h"
