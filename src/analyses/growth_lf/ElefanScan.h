#pragma once
// ELEFAN I overviews of the score (Pauly and David 1981; Pauly 1987):
// - the K-scan: the score for 190 values of K from 0.01 to 10 at a fixed
//   Loo, C and WP, each with its best starting point unless it is fixed;
// - its trend line, a running mean of the scores over an odd window of rows;
// - the response surface: 21 x 21 scores over ranges of Loo and K.
#include "analyses/growth_lf/ElefanData.h"
#include "analyses/growth_lf/ElefanRestructure.h"
#include "analyses/growth_lf/ElefanRunControl.h"
#include "analyses/growth_lf/ElefanScore.h"
#include "numerics/BoundedArray.h"

#include <cstdint>
#include <vector>

// The parameters and score of a chosen row, as shown under "Parameters at Maximum".
struct ElefanMaximum {
    int row = 0;
    float loo = 0, k = 0, c = 0, wp = 0;
    float startSample = 0, startLength = 0;
    float score = 0;
};

// ---- K-scan

inline constexpr int kKScanRows = 190;      // rows filled by a scan
inline constexpr int kKScanTableRows = 200; // rows 0..200 of the table
inline constexpr int kKScanTrendRows = 183; // rows covered by the trend line

struct KScanInput {
    float loo = 0, c = 0, wp = 0;
    bool fixStart = false; // "Fix the starting point"
    float startSample = 0; // used for every K when fixStart is set
    float startLength = 0;
};

// Refuses a Loo that is not positive and a fixed starting length at or above Loo.
ElefanCheck CheckKScanInput(const KScanInput& input);

// The K of row i (1..190): 0.01, 0.02, ..., 1.00, 1.1, 1.2, ..., 10.0, as
// the scan's single-precision counter cut to two decimals gives them.
std::vector<float> KScanValues();

struct KScanResult {
    // ELEFANKScanTable: row i (1..190) holds the score (column 1), K (2), the
    // starting sample (3) and the starting length (4); row 0, column 0 and
    // rows 191..200 stay 0.
    Array2<float> table;
    // The first row of the highest score (the smallest K among ties).
    ElefanMaximum maximum;
    bool cancelled = false;
};

// Scores every K of the scan. With a free starting point the K values are
// spread over up to control.threads workers (as many as the work pays for,
// ElefanWorkerCountForWork); progress counts K values done (of 190).
KScanResult ComputeELEFANKScan(const ElefanData& data, const ElefanRestructured& restructured,
                               const KScanInput& input, const ElefanRunControl& control = {});

// The first row (1..200) of a scan table with the highest score, so that of
// equal scores the smaller K wins; Loo, C and WP are those of the scan.
ElefanMaximum KScanMaximum(const Array2<float>& table, float loo, float c, float wp);

// ---- trend line of the K-scan

// Width of the running mean: odd, 3..15; an even request takes the next odd
// width so that every window is centred on its row.
int ElefanTrendWidth(int requested);

struct KScanTrendResult {
    int width = 3;
    Array1<float> trend; // KScanTrend, rows 1..183
    // The first row with the highest trend value; its K and starting point
    // come from the scan table, Loo, C and WP from the arguments.
    ElefanMaximum maximum;
};

// Running mean of column 1 of a scan table over `width` rows (made odd by
// ElefanTrendWidth), always divided by the width, also where the window is
// cut by the ends of rows 1..183. Recompute it for every new scan.
KScanTrendResult ComputeKScanTrend(const Array2<float>& table, int width, float loo, float c, float wp);

// Whether the trend-line segment ending at row i (1..183) is drawn for a width.
bool KScanTrendSegmentDrawn(int row, int width);

// Plot coordinates of the K-scan in the 0..100 user scale: x of K on the
// logarithmic axis (0.1 at 20, 10 at 95), y of a score (0 at 70, 1 at 5).
double KScanPlotX(double k);
double KScanPlotY(double score);

// ---- response surface

inline constexpr int kSurfaceSize = 21;

struct SurfaceInput {
    float looFrom = 0, looTo = 0;
    float kFrom = 0, kTo = 0;
    float c = 0, wp = 0;
    float startSample = 0, startLength = 0;
};

// In this order: a starting point must be chosen; Loo "From" must be above
// the starting length; Loo "From" and "To" must differ; Loo "To" must be
// above the starting length too; both K limits must be positive.
ElefanCheck CheckResponseSurfaceInput(const SurfaceInput& input);

struct ResponseSurface {
    // score(c, r): Loo of column c (1..21) by K of row r (1..21).
    Array2<float> score;
    Array1<float> loo; // the Loo scored in each column (accumulated steps)
    Array1<float> k;   // the K scored in each row (accumulated steps)
    // Headings of the grid: L1 + dL (c - 1) and K1 + dK (r - 1).
    Array1<float> looHeading, kHeading;
    float min = 9999, max = 0;
    bool cancelled = false;
};

// Scores the 441 cells; columns are spread over up to control.threads workers
// (as many as the work pays for) and progress counts columns done (of 21).
ResponseSurface ComputeELEFANResponseSurface(const ElefanData& data, const ElefanRestructured& restructured,
                                             const SurfaceInput& input, const ElefanRunControl& control = {});

// Background colour (&HBBGGRR) of a score cell by its rank between the
// lowest and highest score: light cyan, light green, yellow, orange, red.
std::uint32_t SurfaceCellColour(float score, float min, float max);

// Message texts of the checks.
QString ElefanStartPointMissingMessage();
QString ElefanStartAboveLooRangeMessage();
QString ElefanLooFixedMessage();
QString ElefanStartAboveScanLooMessage();
QString ElefanLooInvalidMessage();
QString ElefanKInvalidMessage();
