#pragma once
// The steps of the write routine, named, for the killed-save tables
// (KilledSave.h). Header only: for test programs that link the storage layer.
#include "KilledSave.h"

#include "storage/SaveSteps.h"

inline void ObserveWriteSteps(std::function<void(const QString& step)> onStep)
{
    if (!onStep) {
        ObserveSaveSteps({});
        return;
    }
    ObserveSaveSteps([onStep = std::move(onStep)](SaveStep s, const QString&) {
        switch (s) {
        case SaveStep::Begun:
            onStep(QStringLiteral("building file begun"));
            break;
        case SaveStep::Built:
            onStep(QStringLiteral("new file complete"));
            break;
        case SaveStep::Recorded:
            onStep(QStringLiteral("record of the set written"));
            break;
        case SaveStep::Committing:
            onStep(QStringLiteral("about to commit"));
            break;
        case SaveStep::Replaced:
            onStep(QStringLiteral("target replaced"));
            break;
        case SaveStep::Settled:
            onStep(QStringLiteral("record removed"));
            break;
        case SaveStep::LeavingLog:
            break; // the engine's lock changing hands, not a step of what is written
        }
    });
}
