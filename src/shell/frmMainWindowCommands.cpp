// The View, Window and Help commands of the main window.
#include "shell/frmMain.h"

#include "common/WindowPlacement.h"
#include "core/ProgramFolder.h"
#include "shell/DefectReport.h"
#include "shell/MenuState.h"
#include "shell/frmAbout.h"
#include "shell/frmBrowser.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QUrl>

// ---------------------------------------------------------------------------
// View and Window

void frmMain::mnuViewToolbar_Click()
{
    // The check mark of the menu item decides and the handler only applies it, so a second call
    // changes nothing.
    RunGuarded(source("mnuViewToolbar_Click"),
               [this] { tbMain_->setVisible(action(QStringLiteral("mnuViewToolbar"))->isChecked()); });
}

void frmMain::mnuViewStatusBar_Click()
{
    RunGuarded(source("mnuViewStatusBar_Click"),
               [this] { statusBar()->setVisible(action(QStringLiteral("mnuViewStatusBar"))->isChecked()); });
}

// Hidden and minimised windows are passed over and use up no step. Windows are placed in the order
// of subWindowList, and each is raised, so the last one ends on top.
void frmMain::mnuWindowCascade_Click()
{
    RunGuarded(source("mnuWindowCascade_Click"), [this] {
        // Each window keeps its size, as far as the area allows, one title bar
        // further down and to the right than the one before it.
        const QRect area = mdiArea_->viewport()->rect();
        int offset = 0;
        for (QMdiSubWindow* sub : mdiArea_->subWindowList()) {
            if (!sub->isVisible() || sub->isMinimized())
                continue;
            // Restored first, because a maximised window would not take the size and place given
            // below.
            if (sub->isMaximized())
                sub->showNormal();
            const int step = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub) + 4;
            // Starts again at the top left when fewer than four steps of room remain. With a step
            // of 30 in an area 600 wide and 400 high, offsets run 0 to 270; at 300, 300 + 120
            // exceeds 400, so the eleventh window goes back to 0.
            if (offset + step * 4 > area.height() || offset + step * 4 > area.width())
                offset = 0;
            const QSize room(area.width() - offset, area.height() - offset);
            sub->setGeometry(QRect(QPoint(offset, offset), sub->size().boundedTo(room)));
            sub->raise();
            offset += step;
        }
    });
}

// Shares the work area equally among the visible windows that are not minimised. They are
// collected first, because the share depends on their number.
void frmMain::tile(Qt::Orientation orientation)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : mdiArea_->subWindowList())
        if (sub->isVisible() && !sub->isMinimized())
            windows << sub;
    // Also keeps the divisions below from dividing by zero.
    if (windows.isEmpty())
        return;
    const QRect area = mdiArea_->viewport()->rect();
    const int n = static_cast<int>(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* sub = windows[i];
        if (sub->isMaximized())
            sub->showNormal();
        // Whole pixels only: three windows in a height of 800 get 266 each, at 0, 266 and 532, and
        // the last 2 pixels stay free.
        if (orientation == Qt::Horizontal) {
            // One above the other, each the full width.
            const int h = area.height() / n;
            sub->setGeometry(0, i * h, area.width(), h);
        } else {
            const int w = area.width() / n;
            sub->setGeometry(i * w, 0, w, area.height());
        }
    }
}

void frmMain::mnuWindowTileHorizontal_Click()
{
    RunGuarded(source("mnuWindowTileHorizontal_Click"), [this] { tile(Qt::Horizontal); });
}

void frmMain::mnuWindowTileVertical_Click()
{
    RunGuarded(source("mnuWindowTileVertical_Click"), [this] { tile(Qt::Vertical); });
}

void frmMain::mnuWindowArrangeIcons_Click()
{
    RunGuarded(source("mnuWindowArrangeIcons_Click"), [this] {
        // Minimised children in a row along the bottom edge.
        const QRect area = mdiArea_->viewport()->rect();
        int x = 0;
        // bottom() is the last row inside the area, hence the + 1 in the move: with a height of
        // 400 it is 399, and a window 30 high goes to 370 and fills rows 370 to 399.
        int y = area.bottom();
        for (QMdiSubWindow* sub : mdiArea_->subWindowList()) {
            if (!sub->isMinimized())
                continue;
            const QSize size = sub->size();
            // A full row continues in a new one above it. The test x > 0 keeps a window wider than
            // the whole area in the row it is in, where a new row would not help.
            if (x > 0 && x + size.width() > area.width()) {
                x = 0;
                y -= size.height();
            }
            sub->move(x, y - size.height() + 1);
            x += size.width();
        }
    });
}

// Rebuilds the window entries from the present child windows, so titles, order and the check mark
// are current.
void frmMain::rebuildWindowList()
{
    RunGuarded(source("mnuWindow_Click"), [this] {
        const QList<QAction*> actions = windowMenu_->actions();
        // The first four actions are the fixed commands and must stay in front; whatever follows,
        // the separator included, is from the previous call. The loop runs over a copy of the
        // list, so removing entries does not shift the indexes.
        for (int i = 4; i < actions.size(); ++i) {
            windowMenu_->removeAction(actions[i]);
            delete actions[i];
        }
        const QList<QMdiSubWindow*> windows = mdiArea_->subWindowList();
        if (windows.isEmpty())
            return;
        windowMenu_->addSeparator();
        int number = 1;
        for (QMdiSubWindow* sub : windows) {
            QString title = sub->windowTitle();
            // A single & in a menu text marks the shortcut letter, so one in a title is doubled to
            // be shown as itself.
            title.replace(QLatin1Char('&'), QStringLiteral("&&"));
            // Only the first nine entries get a digit as their shortcut key; from the tenth on the
            // title stands alone.
            QAction* a = windowMenu_->addAction(number < 10 ? QStringLiteral("&%1 %2").arg(number).arg(title) : title);
            ++number;
            a->setCheckable(true);
            a->setChecked(sub == mdiArea_->currentSubWindow());
            // The window can be closed while its entry still exists. The QPointer is null then,
            // and the click does nothing.
            connect(a, &QAction::triggered, this, [this, target = QPointer<QMdiSubWindow>(sub)] {
                if (target) {
                    if (target->isMinimized())
                        target->showNormal();
                    activate(target);
                }
            });
        }
    });
}

// ---------------------------------------------------------------------------
// Help

void frmMain::mnuHelpContents_Click()
{
    RunGuarded(source("mnuHelpContents_Click"), [this] {
        QMdiSubWindow* active = mdiArea_->activeSubWindow();
        // The child's content is passed, not its frame, since the help page is looked up by object
        // name. Without an active child the main window itself stands in.
        showHelpFor(active && active->widget() ? *active->widget() : static_cast<QWidget&>(*this));
    });
}

void frmMain::showHelpFor(QWidget& window)
{
    const QString index = HelpWindow::IndexPath();
    if (!QFileInfo(index).isFile())
        return; // no help installed: nothing to show, nothing to say
    // F1 (and Contents) over a window that has its own page shows that
    // page; every page links back to the contents.
    const QString own = HelpWindow::PagePath(window.objectName());
    const QString page = own.isEmpty() ? index : own;
    HelpWindow* help = nullptr;
    // Only a modal dialog asking for its own help gets a separate window; other calls share
    // helpWindow_.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal == window.window()) {
        // A modal dialog blocks every other window: its page opens in a help
        // window of the dialog's own, which closes with it.
        help = new HelpWindow(modal);
        help->setAttribute(Qt::WA_DeleteOnClose);
    } else {
        // The shared window deletes itself on close, which sets the QPointer to null, so the next
        // call creates a new one.
        if (!helpWindow_) {
            helpWindow_ = new HelpWindow(this);
            helpWindow_->setAttribute(Qt::WA_DeleteOnClose);
        }
        help = helpWindow_;
    }
    help->showPage(page);
    // Whole on the screen, however large the window it helps with and wherever that lies.
    ShowCentredOn(*help, window, ScreenFit::Shrink);
}

void frmMain::mnuHelpWeb_Click()
{
    RunGuarded(source("mnuHelpWeb_Click"), [this] {
        // Each call opens a further browser window; an open one is not looked for.
        auto* browser = new frmBrowser;
        browser->setAttribute(Qt::WA_DeleteOnClose);
        // The address must be set before Load(), which takes no argument and runs once the window
        // is in place.
        browser->StartingAddress =
            QUrl::fromLocalFile(QDir(ProgramFolder()).filePath(QStringLiteral("Help/web.html"))).toString();
        QMdiSubWindow* sub = addChild(browser);
        sub->show();
        keepInsideWorkArea(sub);
        activate(sub);
        browser->Load();
    });
}

void frmMain::mnuHelpAbout_Click()
{
    RunGuarded(source("mnuHelpAbout_Click"), [this] {
        auto* about = new frmAbout(this);
        about->setAttribute(Qt::WA_DeleteOnClose);
        about->setWindowModality(Qt::ApplicationModal);
        // show() returns at once, so the menus switched off below can only be restored when the
        // dialog reports that it has finished. The connection is made before the dialog can be
        // closed.
        connect(about, &QDialog::finished, this, &frmMain::reactivateCurrentChild);
        SetMenuState(kNoActiveForm);
        about->show();
    });
}
