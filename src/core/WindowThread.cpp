#include "core/WindowThread.h"

#include <QCoreApplication>
#include <QThread>

bool OnWindowThread()
{
    // Without an application the message service answers on its own.
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}
