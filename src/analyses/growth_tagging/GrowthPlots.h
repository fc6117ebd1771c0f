#pragma once
// Drawing of the growth-increment graphs on picture areas (user scale 0..100
// across and down): the Gulland and Holt plot with one pickable point per
// record, its residual plot, and the length against relative-age graph of
// Munro's, Fabens' and Appeldoorn's windows.
#include "analyses/growth_tagging/GrowthIncrements.h"
#include "analyses/growth_tagging/GullandHolt.h"
#include "analyses/growth_tagging/PointPicker.h"

#include "graphics/GraphRecords.h"

#include <QString>

#include <functional>
#include <vector>

class PictureArea;

// The records' points on a Gulland and Holt graph as the pointer reads them:
// where each record's point is drawn, and its growth rate per day and mean
// length (index i - 1), taken once for the drawing.
struct GullandPoints {
    PointPicker picker;
    std::vector<float> rates, means;
};

// Points of the records with an interval (placed at x, y < 0 for the others,
// which are neither drawn nor pickable); the fitted line when drawLine.
void DrawGullandPlot(PictureArea& pic, const GinData& data, const GullandResult& g, bool drawLine,
                     GullandPoints& points);
void DrawResidualPlot(PictureArea& pic, const GinData& data, const GullandResult& g);

struct RelativeAgeDrawing {
    int aboveLoo = 0;     // records with L1 at or above Loo (not drawn)
    int drawnIncluded = 0; // included records drawn
    bool drawn = false;   // false: axes and titles only
};
// The growth curve (curve(a) for relative age a) and each included record
// with an interval from its age at tagging to its age at recapture.
RelativeAgeDrawing DrawRelativeAgePlot(PictureArea& pic, const GinData& data, float loo, float k,
                                       const std::function<double(double)>& curve);
