#pragma once
// Showing the box a message is about. A window whose boxes lie on the pages
// of tab widgets brings the page holding the refused box to the front and
// puts the cursor in it, so that the user reads the message with the box in
// view and can correct it at once, whatever page was showing.
#include "core/MessageService.h"

class QWidget;

// Makes current the page of every tab widget that holds the box (nested tab
// widgets too), then gives the box the focus and, for a line edit, selects its text.
void ShowBoxOnItsTab(QWidget& box);

// While it lives, the first message shown through the message service first
// shows the box (ShowBoxOnItsTab), then goes to the responder that was
// installed before; a check of the box's text that refuses it with a message
// of its own is thus read with the box on show. No message, no change of page.
class BoxShownOnMessage {
public:
    explicit BoxShownOnMessage(QWidget& box);

private:
    MessageTap tap_;
};
