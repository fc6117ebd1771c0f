/*
 * Computes the Gulland and Holt estimate first for every method, since Fabens takes that result as
 * input, then adds the estimate of the chosen method.
 */
#include "analyses/growth_tagging/GrowthIncrementRun.h"

GrowthRunOutcome RunGrowthMethod(const GinData& data, const GrowthRunInput& input, const GrowthRunControl& control)
{
    GrowthRunOutcome out;
    out.gulland = ComputeGullandHolt(data, input.gullandLoo);
    switch (input.method) {
    case GrowthMethod::Gulland:
        break;
    case GrowthMethod::Munro:
        out.munro = ComputeMunro(data, input.fixedTicked, input.typedLoo, control);
        out.cancelled = out.munro.cancelled;
        break;
    case GrowthMethod::Fabens:
        out.fabens = ComputeFabens(data, input.gullandLoo, out.gulland, control);
        out.cancelled = out.fabens.cancelled;
        break;
    }
    // Asked once more because the Gulland and Holt step is given no control to report a cancel.
    out.cancelled = out.cancelled || control.cancelled();
    return out;
}
