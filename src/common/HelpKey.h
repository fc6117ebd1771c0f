#pragma once
// F1 in every window. The main window's F1 reaches the windows inside it; a
// window of its own (a modal dialog such as the sample header) has F1 too,
// through this hook: the main window installs the handler that shows the help
// page named after the window (its object name, "frmLFQSub" ->
// Help/frmLFQSub.html).
#include <functional>

class QWidget;

using HelpHandler = std::function<void(QWidget& from)>;

// Installs the handler; returns the one it replaced.
HelpHandler SetHelpHandler(HelpHandler handler);
// Asks the installed handler for the page of `from`; nothing without one.
void RequestHelp(QWidget& from);
// Gives a window of its own the F1 key, which asks for its page.
void AddHelpKey(QWidget& window);
