#pragma once
// Drawing of the Powell-Wetherall plot and of its pseudo-catch curve in the
// user scale 0 .. 100, with the points marked from the chosen first point on
// and the regression segment.
#include "analyses/growth_lf/PowellWetherall.h"
#include "graphics/GraphRecords.h"

class DrawingSurface;

// The whole plot: axes, titles, labels and the points (yellow squares, circled).
void DrawPWPlot(DrawingSurface& s, const PWPoints& points, const PWScales& scales, const QString& unit);
void DrawPseudoCatchCurve(DrawingSurface& s, const PWPoints& points, const PWScales& scales, const QString& unit);
// The selection marks of points first .. P.
void DrawPWMarks(DrawingSurface& s, const PWPoints& points, const PWScales& scales, int first);
void DrawPseudoCatchMarks(DrawingSurface& s, const PWPoints& points, const PWScales& scales, int first);
void DrawPWLine(DrawingSurface& s, const PWPoints& points, const PWScales& scales, const PWFit& fit);

// The colour of a selected point: red 64, green 0, blue 0.
inline constexpr GraphColor kPWMarkColor = 0x000040;
