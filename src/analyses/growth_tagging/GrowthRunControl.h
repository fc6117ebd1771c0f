#pragma once
// How a growth computation that can run long is followed and stopped from
// the window that started it on a worker thread: the run control every long
// computation takes.
#include "numerics/RunControl.h"

using GrowthRunControl = RunControl;
