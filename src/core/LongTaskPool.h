#pragma once
// The threads that run a window's long computations (a simulation, a fit, a
// scan) while the window stays usable.
//
// They are kept apart from Qt's global pool on purpose: Qt's raster painting
// spreads large fills over the global pool and waits for them, so a long
// computation holding a global-pool thread (all of them, on a machine with
// one core) would hold every repaint of the program until it ended.
#include <QThreadPool>

QThreadPool& LongTaskPool();
