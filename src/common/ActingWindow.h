#pragma once
// Which window the user acts in, for the consents to replace a file
// (ReplaceConsent.h): a consent serves the window in whose action it was
// given. The window of an action is the one that took the user's last mouse
// press or key press outside any modal dialog, popup or menu: a data window
// inside the main window's workspace, the window it is docked in when the
// main window's menus or tool bars were used (its active child), or a
// window of its own.
class QObject;
class QWidget;

// Installs the tracking once (installing again changes nothing). Every
// window that writes files gets it through the editor-write hooks; the
// application installs it with its dialogs.
void TrackActingWindow();

// The window of an action taken in widget (null for none).
const QObject* ActingWindowOf(QWidget* widget);
