#pragma once
// What the selection-ogive curves window (frm2DYRSelection) reads of the
// surface window that opened it (frmYRSelection, which is one): its
// selection classes and retention lengths, its Loo, and the file they came
// from. The curves window knows the surface window by this alone.
#include "analyses/ypr/YRFormulas.h"
#include "analyses/ypr/YRSurfaceWindow.h"

#include <QString>

class SelectionSurfaceWindow : public YRSurfaceWindow {
public:
    // The selection classes loaded and the retention lengths typed.
    virtual SelectionData selectionData() const = 0;
    virtual bool hasSelection() const = 0;
    virtual QString looText() const = 0;
    virtual QString l50Text() const = 0;
    virtual QString l75Text() const = 0;
    // The probabilities-of-capture file the selection classes were loaded from.
    virtual QString selectionFile() const = 0;
    // How many files were loaded: the same file loaded again is another load.
    virtual int loadCount() const = 0;

protected:
    using YRSurfaceWindow::YRSurfaceWindow;
};
