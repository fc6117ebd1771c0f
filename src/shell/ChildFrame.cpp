#include "shell/ChildFrame.h"

#include <QMouseEvent>

void ChildFrame::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && event->buttons() == Qt::LeftButton) {
        // The pointer is where it is pressed: the first move there ends
        // what the last place began (a move or a resize of the window), the
        // second finds the part of the title bar under the pointer.
        for (int i = 0; i < 2; ++i) {
            QMouseEvent here(QEvent::MouseMove, event->position(), event->scenePosition(), event->globalPosition(),
                             Qt::NoButton, Qt::NoButton, event->modifiers(), event->pointingDevice());
            QMdiSubWindow::mouseMoveEvent(&here);
        }
    }
    QMdiSubWindow::mousePressEvent(event);
}
