// Tanvo II: stock-assessment tools for exploited fish and invertebrates.
#include "common/QtDialogProviders.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tanvo II"));
    InstallQtDialogProviders();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tanvo II (Version 1.2.2)..."));
    window.resize(1000, 700);
    window.show();
    return app.exec();
}
