#pragma once
// Mouse presses as the pointer makes them: sent to the widget's window at
// the widget's point and routed from there as the window system's events
// are, to whatever control lies at that point then (a control hidden or
// moved meanwhile is missed, as by a user's click), the application's
// buttons state kept as for a real press. QTest's widget clicks reach the
// widget straight, past that routing.
//
// (QTEST_QPA_MOUSE_HANDLING does the same for the widget clicks of one file,
// but changes the inline QTest functions for every file linked with it: the
// linker keeps one of the two definitions for the whole program.)
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace PointerEventsDetail {
// The window's point at the widget's point (its centre when none is given).
inline QPoint InWindow(QWidget* widget, QWindow* window, QPoint pos)
{
    if (pos.isNull())
        pos = widget->rect().center();
    return window->mapFromGlobal(widget->mapToGlobal(pos));
}
} // namespace PointerEventsDetail

inline void PointerClick(QWidget* widget, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {},
                         QPoint pos = QPoint())
{
    QWindow* window = widget->window()->windowHandle();
    QTest::mouseClick(window, button, modifiers, PointerEventsDetail::InWindow(widget, window, pos));
}

inline void PointerPress(QWidget* widget, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {},
                         QPoint pos = QPoint())
{
    QWindow* window = widget->window()->windowHandle();
    QTest::mousePress(window, button, modifiers, PointerEventsDetail::InWindow(widget, window, pos));
}

inline void PointerRelease(QWidget* widget, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {},
                           QPoint pos = QPoint())
{
    QWindow* window = widget->window()->windowHandle();
    QTest::mouseRelease(window, button, modifiers, PointerEventsDetail::InWindow(widget, window, pos));
}
