#pragma once
// The extreme lengths and the fitted curves on Gumbel probability paper, in a
// space 450 wide and 280 high (y downwards).
#include "analyses/growth_lf/ExtremeLengths.h"

class DrawingSurface;

// Horizontal position of a plot position and vertical position of a length
// on an axis whose top is counted in the unit (LmaxAxisTop).
double LmaxPlotX(double position);
double LmaxPlotY(double length, int top, const DataUnit& unit);

void DrawLmaxPlot(DrawingSurface& s, const LmaxFit& fit, const QString& unit);
