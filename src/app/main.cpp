// Tanvo II: stock-assessment tools for exploited fish and invertebrates.
#include "common/LockWaitDialog.h"
#include "common/QtDialogProviders.h"
#include "editors/lf/RegisterLfEditors.h"
#include "editors/other/RegisterOtherEditors.h"
#include "graphics/PrintDialogService.h"
#include "numerics/VectorState.h"
#include "shell/frmSplash.h"

#include <QApplication>

namespace {
// Every event handler of the window thread starts with the vector registers'
// upper halves clear (numerics/VectorState.h): what the toolkit leaves in
// them would slow every exp and log computed on this thread twentyfold.
class VectorStateFilter : public QObject {
protected:
    bool eventFilter(QObject*, QEvent*) override
    {
        ClearUpperVectorState();
        return false;
    }
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tanvo II"));
    VectorStateFilter vectorState;
    app.installEventFilter(&vectorState);
    InstallQtDialogProviders();
    InstallQtPrintDialogProvider(); // printer choice of every window
    InstallLockWaitDialog();        // a wait for another program's lock, with Cancel
    RegisterLfEditors();
    RegisterOtherEditors();
    // The start window opens the main window when its timer fires.
    auto* splash = new frmSplash;
    splash->show();
    return app.exec();
}
