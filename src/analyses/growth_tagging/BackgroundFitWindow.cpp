/*
 * Stops a window's background computation before the window goes: the destructor and the close
 * event both raise the flag, then block until the worker ends.
 */
#include "analyses/growth_tagging/BackgroundFitWindow.h"

#include <QCoreApplication>
#include <QFutureWatcher>

BackgroundFitWindow::~BackgroundFitWindow()
{
    CancelComputation();
    if (watcher_)
        watcher_->waitForFinished();
}

void BackgroundFitWindow::WaitForComputation()
{
    // The outcome handler that clears watcher_ needs the event loop, so events are pumped here
    // instead of blocking.
    while (watcher_)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    QCoreApplication::processEvents();
}

std::shared_ptr<std::atomic<bool>> BackgroundFitWindow::NewCancelFlag()
{
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    return cancel_;
}

void BackgroundFitWindow::CancelComputation()
{
    if (watcher_ && cancel_)
        cancel_->store(true);
}

void BackgroundFitWindow::closeEvent(QCloseEvent* event)
{
    CancelComputation();
    if (watcher_)
        watcher_->waitForFinished();
    setCursor(Qt::ArrowCursor);
    QWidget::closeEvent(event);
}
