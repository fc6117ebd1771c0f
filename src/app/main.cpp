// Tanvo II: stock-assessment tools for exploited fish and invertebrates.
#include "common/QtDialogProviders.h"
#include "editors/lf/RegisterLfEditors.h"
#include "editors/other/RegisterOtherEditors.h"
#include "graphics/PrintDialogService.h"
#include "shell/frmSplash.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tanvo II"));
    InstallQtDialogProviders();
    InstallQtPrintDialogProvider(); // printer choice of every window
    RegisterLfEditors();
    RegisterOtherEditors();
    // The start window opens the main window when its timer fires.
    auto* splash = new frmSplash;
    splash->show();
    return app.exec();
}
