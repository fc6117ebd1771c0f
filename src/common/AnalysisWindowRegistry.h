#pragma once
// Analysis and tool windows by window name ("frmELEFAN1", "frmMerge", ...).
// The main window's menus open each by name, one shared instance at a time;
// a window plugs in by registering the factory that creates it:
//
//     TANVO_REGISTER_ANALYSIS_WINDOW("frmELEFAN1", frmELEFAN1)
//
// The factory runs the window's whole load handler (reading the active file
// and loading it when its type fits): an exception it throws is caught by the
// menu handler, reported, and no window is left behind. The shell links the
// analysis and tool libraries whole, so a registration in any of their files
// runs at start-up.
#include <QString>

#include <functional>

class QPrinter;
class QWidget;

using AnalysisWindowFactory = std::function<QWidget*()>;

// Registers (or replaces, or with an empty factory removes) the factory of a
// window name; returns the factory it replaced.
AnalysisWindowFactory RegisterAnalysisWindow(const QString& windowName, AnalysisWindowFactory factory);
AnalysisWindowFactory FindAnalysisWindowFactory(const QString& windowName);

// Keeps a window in front of the other child windows (on) or puts it back
// among them (off). May be called from the window's constructor, before the
// main window has placed it.
void SetTopMost(QWidget* window, bool onTop);
bool IsTopMost(const QWidget* window);

// An analysis window whose menu item, chosen again while the window is open,
// does more than bring it to the front.
class ReopenableWindow {
public:
    virtual ~ReopenableWindow() = default;
    // Called once the window has come to the front.
    virtual void OpenedAgain() = 0;
};

// An analysis window that prints its own report from File Print.
class PrintableWindow {
public:
    virtual ~PrintableWindow() = default;
    // Asked before the printer is chosen: false, after the window has told
    // the user why, when it has nothing it may print (its results' file has
    // changed since it was read).
    virtual bool ReadyToPrint() { return true; }
    virtual bool PrintFile(QPrinter& printer) = 0;
};

#define TANVO_ANALYSIS_CONCAT2(a, b) a##b
#define TANVO_ANALYSIS_CONCAT(a, b) TANVO_ANALYSIS_CONCAT2(a, b)
#define TANVO_REGISTER_ANALYSIS_WINDOW(windowName, WindowClass)                                                        \
    namespace {                                                                                                        \
    [[maybe_unused]] const bool TANVO_ANALYSIS_CONCAT(analysisRegistered_, __LINE__) =                                 \
        (RegisterAnalysisWindow(QStringLiteral(windowName), [] { return new WindowClass; }), true);                    \
    }
