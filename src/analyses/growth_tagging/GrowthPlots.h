#pragma once
// Drawing of the growth-increment graphs on picture areas (user scale 0..100
// across and down): the Gulland and Holt plot with one pickable point per
// record, its residual plot, and the length against relative-age graph of
// Munro's, Fabens' and Appeldoorn's windows.
#include "analyses/growth_tagging/GrowthIncrements.h"
#include "analyses/growth_tagging/GullandHolt.h"

#include "graphics/GraphRecords.h"

#include <QString>

#include <functional>
#include <vector>

class PictureArea;


// Points of the records with an interval (px, py < 0 for the others, which are
// neither drawn nor pickable); the fitted line when drawLine.
void DrawGullandPlot(PictureArea& pic, const GinData& data, const GullandResult& g, bool drawLine,
                     std::vector<float>& px, std::vector<float>& py);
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
// The record under (x, y): the first with |x - px| < 4 and |y - py| < 1; 0 for none.
int PickPoint(const std::vector<float>& px, const std::vector<float>& py, float x, float y);
