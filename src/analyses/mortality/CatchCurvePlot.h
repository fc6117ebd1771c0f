#pragma once
// Drawing of the catch-curve graphs on a picture area or a printer page, in
// the user scale 0 .. 100 with the axes from (20, 85) to (95, 85) and up to
// (20, 15): the curve with its default marks, the selected range and its
// line, the extrapolated left limb, and the probabilities of capture with the
// fitted ogive.
#include "analyses/mortality/CaptureProbabilities.h"
#include "analyses/mortality/CatchCurve.h"

class DrawingSurface;

// White background, axes, titles and labels of the curve in the given scales.
void DrawCatchCurveFrame(DrawingSurface& s, const CatchCurve& curve, const PlotScales& scales, bool extrapolated,
                         const QString& label = QString());
// Every usable point as a yellow square in an open circle.
void DrawCatchCurvePoints(DrawingSurface& s, const CatchCurve& curve);
// One point marked as chosen: a yellow square in a black disc.
void DrawChosenPoint(DrawingSurface& s, const CatchCurve& curve, int c);
// A picked first point: a black square in a circle.
void DrawPickedPoint(DrawingSurface& s, const CatchCurve& curve, int c);
void DrawRegressionLine(DrawingSurface& s, const CatchCurve& curve, float a, float b, int first, int last);
// The whole extrapolation graph.
void DrawExtrapolation(DrawingSurface& s, const CatchCurve& curve, const Extrapolation& x, float a, float Z,
                       int first, int last);

// The probability axis of the selection graphs, from y = 85 (0) up to
// y = 15 (top): 0 to 1 by 0.25, or, where a bar shown rises above 1 (a catch
// curve's ratio of observed to expected catch), by a step of 1, 2 or 5 times
// a power of ten up to the largest rounded up to a whole step, so that no
// bar runs over the axis into the title.
struct ProbabilityAxis {
    float top = 1, step = 0.25f;
    float y(float p) const { return 85 - 70 * p / top; }
};
ProbabilityAxis MakeProbabilityAxis(float largest);
// The axis's ticks and labels left of x = 20.
void DrawProbabilityTicks(DrawingSurface& s, const ProbabilityAxis& axis);

// Probability graph: x = 20 + k·xScale stands for class k - 1; the axis
// spans the probabilities of the bars drawn.
struct ProbabilityScales {
    float xScale = 0;
    ProbabilityAxis axis;
};
ProbabilityScales MakeProbabilityScales(const SelectionHandOver& h);
void DrawProbabilityBase(DrawingSurface& s, const SelectionHandOver& h);
// The dotted guides at L25, L50 and L75 and the red fitted curve.
void DrawProbabilityFit(DrawingSurface& s, const SelectionHandOver& h);
// What both selection graphs draw of a fit: the dotted guides from the
// y-axis across to L25, L50 and L75 and down to the length axis, and the red
// ogive of FittedProbMid through positions 1 .. lastPoint (position k at
// x = 20 + k·xScale stands for class k - 1; a class without a value counts 1).
void DrawOgiveWithGuides(DrawingSurface& s, const SelectionHandOver& h, float xScale, const ProbabilityAxis& axis,
                         int lastPoint);
