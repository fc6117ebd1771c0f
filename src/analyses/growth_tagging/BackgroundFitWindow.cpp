#include "analyses/growth_tagging/BackgroundFitWindow.h"

#include <QCoreApplication>
#include <QFutureWatcher>

BackgroundFitWindow::~BackgroundFitWindow()
{
    if (watcher_)
        watcher_->waitForFinished();
}

void BackgroundFitWindow::WaitForComputation()
{
    while (watcher_)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    QCoreApplication::processEvents();
}

void BackgroundFitWindow::closeEvent(QCloseEvent* event)
{
    if (watcher_)
        watcher_->waitForFinished();
    setCursor(Qt::ArrowCursor);
    QWidget::closeEvent(event);
}
