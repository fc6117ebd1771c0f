#pragma once
// The frame of a child window in the main window's workspace: its title bar
// and borders. A press on the title bar acts on the part of it under the
// pointer at the press (the close, minimise and restore buttons, the title
// for a move, a border for a resize), whatever the moves before it said.
//
// The workspace's own frame acts on the part under the pointer's last move,
// and takes a move that comes from the title (where a press starts a move of
// the window) as part of that move, not as a hover over what lies under it.
// Its close button did nothing at the first click when the pointer came onto
// it straight from the title (a quick movement, whose moves the window
// system delivers merged into one) or had not moved since the window opened
// under it; only a second click closed the window.
#include <QMdiSubWindow>

class ChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    using QMdiSubWindow::QMdiSubWindow;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
