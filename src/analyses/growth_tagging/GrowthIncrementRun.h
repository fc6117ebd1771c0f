#pragma once
// What the Gulland and Holt, Munro and Fabens windows compute from the records
// and the fixed-Loo input, apart from the checks and the drawing: the
// Gulland and Holt estimate of the records and, for the other two methods,
// their own estimate. Touches no widget, so that a window can run it on a
// worker thread and apply the outcome on the user-interface thread; the
// outcome is the same wherever it runs.
#include "analyses/growth_tagging/GrowthIncrements.h"
#include "analyses/growth_tagging/GrowthRunControl.h"
#include "analyses/growth_tagging/GullandHolt.h"
#include "analyses/growth_tagging/MunroFabens.h"

enum class GrowthMethod { Gulland, Munro, Fabens };

struct GrowthRunInput {
    GrowthMethod method = GrowthMethod::Gulland;
    // The fixed Loo of the Gulland and Holt estimate, 0 for the regression.
    float gullandLoo = 0;
    // Munro: the "Use fixed Loo" state and the value typed (0 when none).
    bool fixedTicked = false;
    float typedLoo = 0;
};

struct GrowthRunOutcome {
    GullandResult gulland;
    MunroResult munro;   // Munro's window only
    FabenResult fabens;  // Fabens' window only
    bool cancelled = false;
};

// The records are the window's, after its checks (Munro and Fabens have left
// out the records that did not grow).
GrowthRunOutcome RunGrowthMethod(const GinData& data, const GrowthRunInput& input,
                                 const GrowthRunControl& control = {});
