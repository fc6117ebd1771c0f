#include "common/WindowPlacement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QRect MovedInside(QRect g, const QRect& area)
{
    if (g.right() > area.right())
        g.moveRight(area.right());
    if (g.bottom() > area.bottom())
        g.moveBottom(area.bottom());
    if (g.left() < area.left())
        g.moveLeft(area.left());
    if (g.top() < area.top())
        g.moveTop(area.top());
    return g;
}

void ShowCentredOn(QWidget& window, const QWidget& opener)
{
    const bool placed = window.property("tanvoPlaced").toBool();
    if (!placed && window.isWindow()) {
        if (!window.testAttribute(Qt::WA_Resized))
            window.adjustSize();
        const QRect anchor(opener.mapToGlobal(QPoint(0, 0)), opener.size());
        QScreen* screen = opener.screen() ? opener.screen() : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : anchor;
        // The window keeps its size (its drawing may be made for it); one
        // larger than the screen keeps its top-left corner on the screen.
        QRect g(QPoint(0, 0), window.size());
        g.moveCenter(anchor.center());
        window.move(MovedInside(g, area).topLeft());
        window.setProperty("tanvoPlaced", true);
    }
    window.show();
    window.raise();
    window.activateWindow();
}
