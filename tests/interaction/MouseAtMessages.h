#pragma once
// Records, for each message shown while it lives, whether a mouse button was
// held down when it was shown: a message box opened under a pressed control
// takes its release (a button's click is lost, a slider's track repeats its
// step until the box is closed, a menu does not open). The messages go on
// to the responder installed before, which records and answers them.
#include "core/MessageService.h"

#include <QGuiApplication>

#include <vector>

class MouseAtMessages {
public:
    MouseAtMessages()
        : tap_([this](const MessageRecord&) { heldDown.push_back(QGuiApplication::mouseButtons() != Qt::NoButton); })
    {
    }
    // One entry a message: true when a mouse button was down.
    std::vector<bool> heldDown;

private:
    MessageTap tap_;
};
