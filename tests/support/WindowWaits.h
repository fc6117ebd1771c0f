#pragma once
// Waiting in a window test for what the window system does in its own time:
// showing a window, activating it, and carrying out a move or a resize. A
// window manager does these after the program asked, and tells the program
// later; until then the program's idea of its windows may be the one it
// asked for, or an older one. Each wait here ends as soon as the state is
// there; its guard (kWaitGuardMs) only stops a hang.
#include "WaitGuard.h"

class QPoint;
class QWidget;

// Until the window (the widget's top-level window) is shown on the screen.
bool WaitExposed(QWidget* window);

// Until the window (the widget's top-level window) is the active one, the
// keyboard focus in it (not in a window of its own, such as a help window).
bool WaitActive(QWidget* window);

// Brings the window (the widget's top-level window) to the front and
// activates it, asking again while the window manager lets the request pass
// (one that has just started may), until it is the active one.
bool ActivateWindow(QWidget* window);

// Until the window manager has carried out every request the program made
// before the call (a window shown, moved, resized or activated) and the
// program has taken in what it reported back: afterwards the geometry, frame
// and state the program knows of its windows are the window manager's. On a
// platform without a window manager (offscreen) the window system's events
// are delivered.
bool WindowManagerCaughtUp();

// Until the window is shown, placed and framed by the window manager, its
// title bar and borders known.
bool Framed(QWidget* window);

// The window manager asked to put the window's frame (its title bar and
// borders included) at `frameTopLeft`, as when the user drags the window by
// its title bar: the program learns of the new place only when the window
// manager reports it. False, doing nothing, on a platform without a window
// manager.
bool DragTo(QWidget& window, const QPoint& frameTopLeft);
