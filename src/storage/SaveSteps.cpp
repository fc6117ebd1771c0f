/*
 * Keeps one observer for the whole program, created empty on first use; setting another replaces
 * it, and while it is empty steps pass unnoticed.
 */
#include "storage/SaveSteps.h"

#include <utility>

namespace {
std::function<void(SaveStep, const QString&)>& stepObserver()
{
    static std::function<void(SaveStep, const QString&)> observer;
    return observer;
}
} // namespace

void ObserveSaveSteps(std::function<void(SaveStep, const QString&)> observer)
{
    stepObserver() = std::move(observer);
}

void NoteSaveStep(SaveStep step, const QString& target)
{
    if (const auto& observer = stepObserver())
        observer(step, target);
}
