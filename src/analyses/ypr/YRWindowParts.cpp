#include "analyses/ypr/YRWindowParts.h"

#include <QMdiSubWindow>
#include <QWidget>

QString ReloadSelectionUpdate()
{
    return QStringLiteral("The results shown belong to the file as it was. Please load the selection file again and "
                          "compute them again.");
}

void CloseWithFrame(QWidget* window)
{
    // Inside the main window's workspace the frame closes (and closes the window).
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        frame->close();
    else
        window->close();
}
