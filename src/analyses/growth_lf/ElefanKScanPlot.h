#pragma once
// Drawing of the ELEFAN I K-scan in a picture area scaled 0..100 by 0..100:
// the score against a logarithmic K axis (0.1 to 10), a second axis of the
// growth performance index phi' = log10 K + 2 log10 Loo, Loo in cm (Pauly
// and Munro 1984), for the scan's Loo, the scan curve in red and its trend
// line in blue.
#include "analyses/growth_lf/ElefanScan.h"
#include "graphics/AxisTicks.h"

#include <QString>

#include <vector>

class DrawingSurface;

// One labelled tick: its x on the plot and its text.
struct KScanTickLabel {
    float x = 0.0f;
    QString text;
};
// The labelled ticks of the K axis, K = 0.1, 0.5, 1, 5 and 10 with one
// decimal, each at the place of its K.
std::vector<KScanTickLabel> KScanTickLabels();
// The ticks of the phi' axis under it, for the scan's Loo in the unit its
// file names (taken in cm; as it is where the file names no unit the
// program knows): the round values of phi' (1, 2 or 5 times a power of ten
// apart) between those of K = 0.1 and K = 10, with two decimals, each at
// the place of the K whose phi' it is. The values of phi' at the K ticks
// (3.5987 at K = 1 for Loo 63 cm) have no such labels.
RoundTicks KScanPhiPrimeTicks(float loo, UnitOfLength unit);
// The x of a value of phi' on the plot, for that Loo.
float KScanPhiPrimeX(double phiPrime, float loo, UnitOfLength unit);

// Clears the surface to white and draws the axes, titles, ticks and grid lines.
void DrawKScanFrame(DrawingSurface& picture, float loo, UnitOfLength unit);
// The scan curve of a scan table (rows 1..190) and the frame of the plot area.
void DrawKScanCurve(DrawingSurface& picture, const Array2<float>& table);
// The same for a scan of `rows` rows (K in column 2, score in column 1).
void DrawKScanCurve(DrawingSurface& picture, const Array2<float>& table, int rows);
// The trend line over the plot, for the rows whose segments are drawn at its width.
void DrawKScanTrend(DrawingSurface& picture, const KScanTrendResult& trend);
// The same for a scan whose row i has the K ks[i - 1].
void DrawKScanTrend(DrawingSurface& picture, const KScanTrendResult& trend, const std::vector<float>& ks);
