#include "core/LongTaskPool.h"

#include <QThread>

#include <algorithm>

QThreadPool& LongTaskPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        // Each window runs one computation at a time, and a computation
        // started by the user never waits in a queue behind another window's:
        // more threads than cores is right here.
        p->setMaxThreadCount(std::max(QThread::idealThreadCount(), 16));
        return p;
    }();
    return *pool;
}
