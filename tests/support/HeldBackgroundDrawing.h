#pragma once
// Holds the threads that draw pictures in the background (see
// HoldBackgroundDrawing) while it lives or until released, under the same
// watchdog as HeldLongTasks. Header only: the programs that use it link the
// graphics library.
#include "HeldLatch.h"

#include "graphics/PictureSteps.h"

class HeldBackgroundDrawing : public HeldLatch {
public:
    HeldBackgroundDrawing() : HeldLatch(&HoldBackgroundDrawing) {}
};
