#pragma once
// The two gillnet plots in the user scale 0 .. 100: the catch ratios with the
// fitted line, and the catches of both nets as overlaid histograms under the
// two selection curves.
#include "analyses/mortality/Gillnet.h"

#include <QString>

class DrawingSurface;

// ci: the file's class width.
void DrawGillnetRegression(DrawingSurface& s, const GillnetFit& fit, double ci, const QString& unit);
// catchA, catchB: the frequencies of the two samples, classes 1 .. n.
void DrawGillnetSelection(DrawingSurface& s, const GillnetFit& fit, const Array1<double>& catchA,
                          const Array1<double>& catchB, double sml, double ci, const QString& unit);
