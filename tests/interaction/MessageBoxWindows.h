#pragma once
// Messages read in a window of their own, as a real message box is: while a
// message is shown, a window of its own is active and the window behind it
// loses the keyboard; when it closes, the window that was active gets the
// keyboard back. The message then goes on to the responder installed before
// (the scripted one), which records and answers it. A handler that shows a
// message as the keyboard leaves a box thus meets the loss of the keyboard
// that its own message box causes, as it does for a user; no dialog waits.
#include "core/MessageService.h"

class ScopedMessageBoxWindows {
public:
    ScopedMessageBoxWindows();

private:
    MessageTap tap_;
};
