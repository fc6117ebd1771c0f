#pragma once
// The stacked-bar graph of a virtual population analysis: for each group a
// bar of its population split into survivors (hatched green), natural losses
// (magenta) and catch (yellow), with the fishing mortality as a red line on a
// second axis, and a movable legend. The picture is scaled (0, 0)-(100, 100),
// y downwards.
#include "analyses/vpa_prediction/VPAAgeStructured.h"
#include "numerics/DataUnit.h"

#include <QString>

#include <vector>

class DrawingSurface;

struct VPAGraphTexts {
    QString xTitle;            // "Age groups"
    QString populationTitle;   // "Population (10^"
    QString naturalLosses;     // legend text of the natural losses
    QString fishingMortality;  // legend text of the F line
    double divisorLimit = 100; // populations are divided by 10 while above this
    bool blankBeforeExponent = true;
    float populationTitleX = 12;
};
VPAGraphTexts AgeGraphTexts();
VPAGraphTexts LengthGraphTexts();

// The length-cohort graph: bars for classes 1 .. terminalClass only (the
// axis maxima from those), the terminal class's natural losses down to the
// axis, the F line and the mid-length labels over all classes, with one
// decimal or as many as tell classes of classInterval in the file's unit
// apart (0.0125, 0.0135 for classes of 0.001 m).
VPAAgeGraphScale DrawLengthCohortGraph(DrawingSurface& s, const std::vector<float>& N, const std::vector<float>& F,
                                       const std::vector<float>& catches, const std::vector<double>& midLengths,
                                       double classInterval, UnitOfLength unit, int terminalClass);

// Draws the whole graph (no legend). catches[i] is the catch of group i.
// Returns the scales it used.
VPAAgeGraphScale DrawVPAGraph(DrawingSurface& s, const std::vector<float>& N, const std::vector<float>& F,
                              const std::vector<float>& catches, const VPAGraphTexts& texts);

// The legend with its top-left corner at (x, y).
void DrawVPALegend(DrawingSurface& s, float x, float y, const VPAGraphTexts& texts);

// The population axis title for exponent k: "Population (10^ 3)".
QString VPAPopulationTitle(const VPAGraphTexts& texts, int exponent);
