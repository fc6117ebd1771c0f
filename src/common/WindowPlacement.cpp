#include "common/WindowPlacement.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMargins>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>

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

namespace {
// The title bar and borders the window system puts around a window: its own
// once it has been framed, else those of the opener's window, which the same
// window manager frames alike.
QMargins FrameMargins(const QWidget& window, const QWidget& opener)
{
    const auto margins = [](const QWidget& w) {
        const QRect outer = w.frameGeometry();
        const QRect inner = w.geometry();
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                        outer.bottom() - inner.bottom());
    };
    const QMargins own = margins(window);
    return own.isNull() ? margins(*opener.window()) : own;
}

// A frame that grew past the area it is seen in is moved back inside, as
// little as needed (as far as it fits, its top-left corner first): a
// workspace frame inside the workspace's visible part, a window inside its
// screen's available area, title bar and borders included.
void KeepInsideItsArea(QWidget& frame)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(&frame)) {
        // The frames of a workspace lie on its viewport.
        if (QMdiArea* area = sub->mdiArea()) {
            const QRect inside = MovedInside(sub->geometry(), area->viewport()->rect());
            if (inside != sub->geometry())
                sub->move(inside.topLeft());
        }
        return;
    }
    QScreen* screen = frame.screen();
    if (!screen)
        return;
    // Worked with the outer rectangle, which is what moving a window places.
    const QRect outer = frame.frameGeometry();
    const QRect inside = MovedInside(outer, screen->availableGeometry());
    if (inside != outer)
        frame.move(inside.topLeft());
}
} // namespace

void ShowCentredOn(QWidget& window, const QWidget& opener, ScreenFit fit)
{
    if (window.isWindow()) {
        QScreen* screen = opener.screen() ? opener.screen() : QGuiApplication::primaryScreen();
        const QRect anchor(opener.mapToGlobal(QPoint(0, 0)), opener.size());
        const QRect area = screen ? screen->availableGeometry() : anchor;
        const QMargins frame = FrameMargins(window, opener);
        const bool placed = window.property("tanvoPlaced").toBool();
        if (!placed && !window.testAttribute(Qt::WA_Resized))
            window.adjustSize();
        if (fit == ScreenFit::Shrink) {
            const QSize room = area.size().shrunkBy(frame);
            const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
            const QSize size = window.size().boundedTo(room).expandedTo(least);
            if (size != window.size())
                window.resize(size);
        }
        // Worked with the outer rectangle, which is what moving a window places.
        QRect outer(QPoint(0, 0), window.size().grownBy(frame));
        if (placed)
            outer.moveTopLeft(window.frameGeometry().topLeft());
        else
            outer.moveCenter(anchor.center());
        const QRect inside = MovedInside(outer, area);
        if (!placed || inside != outer)
            window.move(inside.topLeft());
        // The place known here is the last one the window manager reported,
        // or one asked for since. A move it has still to carry out (a drag
        // not reported yet, an earlier request) would come after this
        // placement and undo it: the place is asked for once more, after
        // that move, even when the window seems to be there already.
        if (placed && window.isVisible())
            if (QWindow* handle = window.windowHandle())
                handle->resize(handle->size());
        window.setProperty("tanvoPlaced", true);
    }
    window.show();
    window.raise();
    window.activateWindow();
}

void GrowToShowControls(QWidget& window)
{
    // The layouts measure anew what they hold (a child just shown counts).
    QLayout* layout = window.layout();
    if (layout)
        layout->activate();
    // Only a window or a workspace frame is resized: a widget inside a
    // layout has its size from the layout.
    auto* sub = qobject_cast<QMdiSubWindow*>(window.parentWidget());
    if (!sub && !window.isWindow())
        return;
    QWidget& frame = sub ? static_cast<QWidget&>(*sub) : window;
    if (frame.isMaximized() || frame.isMinimized())
        return;
    QSize least = frame.minimumSizeHint().expandedTo(frame.minimumSize());
    // Lines that wrap need their height at the window's width, which the
    // minimum size (taken at the narrowest) does not count.
    if (layout && layout->hasHeightForWidth()) {
        const int missing = layout->totalMinimumHeightForWidth(window.width()) - window.height();
        if (missing > 0)
            least.setHeight(std::max(least.height(), frame.height() + missing));
    }
    const QSize size = frame.size().expandedTo(least);
    if (size == frame.size())
        return;
    frame.resize(size);
    // Grown downwards and to the right: what it grew by may lie past the
    // edge of what can be seen, the buttons along its bottom with it.
    KeepInsideItsArea(frame);
}
