#pragma once
// Shepherd's method (Shepherd 1987): a non-parametric score of how well a von
// Bertalanffy growth curve (Loo, K, no seasonal terms) fits grouped length
// frequencies. For every class and sample the square root of the frequency
// is weighed by a wave of period one year placed at the age at which the
// curve crosses the class; the score is the modulus of the summed waves.
// Offered: the score of one (Loo, K), the K-scan at a fixed Loo with its
// trend line (the running mean of ELEFAN I), the 21 x 21 response surface
// and the starting length that hands the best curve to the growth-curve plot.
// Everything is single precision; exp, log, sin, cos and sqrt in double.
#include "analyses/growth_lf/ElefanData.h"
#include "analyses/growth_lf/ElefanRunControl.h"
#include "analyses/growth_lf/ElefanScan.h"
#include "numerics/BoundedArray.h"

#include <cstdint>
#include <vector>

// The file's data as the method needs it, copied once when a window loads a
// file. Square roots of the frequencies are taken here, once per file.
struct ShepherdData {
    int numSamples = 0; // N
    int numClasses = 0; // NC
    float smallestML = 0, largestML = 0, classInterval = 0;
    // The unit the file names.
    UnitOfLength unit;
    Array1<std::int16_t> sampleDay, sampleMonth, sampleYear; // samples 1..N
    // Sample times t(s) in years (index s - 1): 30 days a month, day of the
    // month, 365 days a year from the year of sample 1; counted in 32 bits.
    std::vector<float> times;
    // Class lengths L(i) (index i - 1), i = 1..NC + 1: the midlengths and one
    // class interval beyond the largest.
    std::vector<float> lengths;
    // sqrt F(i, s) at index (i - 1) * N + (s - 1), classes 1..NC.
    std::vector<float> rootFrequencies;
};

ShepherdData MakeShepherdData(const LFQHeader& header, const Array1<std::int16_t>& day,
                              const Array1<std::int16_t>& month, const Array1<std::int16_t>& year,
                              const Array2<double>& frequencies);
ShepherdData CopyShepherdDataFromSharedModel();

// Scores curves on one file. Keeps its scratch ages, so that scoring
// allocates nothing; one scorer per thread.
class ShepherdScorer {
public:
    explicit ShepherdScorer(const ShepherdData& data);
    // The score of (Loo, K): never below 0; 0 when no class lies below Loo.
    float score(float k, float loo);

private:
    const ShepherdData* data_;
    std::vector<float> ages_;
};

// ---- K-scan

inline constexpr int kShepherdScanRows = 182;

// The K of the scan's rows 1..182 from its single-precision counter: 0.10,
// 0.11, ..., 1.00 (rows 1..91), 1.01 (row 92), 1.11, 1.21, ..., 10.01.
std::vector<float> ShepherdKScanValues();
// The K of the maximum pass: 0.10, 0.11, ..., 10.00 (991 values).
std::vector<float> ShepherdMaximumPassValues();

struct ShepherdMaximum {
    int row = 0;
    float loo = 0, k = 0;
    int startSample = 1; // the first sample is always the starting sample
    float startLength = 0;
    float score = 0;
};

struct ShepherdKScanResult {
    ElefanCheck check;      // refused when every score is 0
    float maxScore = 0;     // largest score of the maximum pass
    // Rows 0..200 by columns 0..4 (the shape of ELEFAN I's scan table, which
    // KScanMaximum and ComputeKScanTrend read): row i (1..182) holds the score
    // divided by maxScore (column 1) and K (column 2); everything else 0.
    Array2<float> table;
    ShepherdMaximum maximum; // first row of the highest ratio (smaller K among ties)
    bool cancelled = false;
};

// Scans K at a fixed Loo; the K values are spread over control.threads
// workers (results identical to a serial run). Progress counts scores done.
ShepherdKScanResult ComputeShepherdKScan(const ShepherdData& data, float loo, const ElefanRunControl& control = {});

// The trend line over a scan (running mean of odd width 3..15, Loo of the
// scan), and the values at its maximum with the starting length of its K.
struct ShepherdTrend {
    KScanTrendResult trend;
    ShepherdMaximum maximum;
};
ShepherdTrend ComputeShepherdTrendLine(const ShepherdData& data, const ShepherdKScanResult& scan, int width);

// ---- response surface

struct ShepherdSurface {
    ElefanCheck check;
    // value(c, r): score of the Loo of column c by the K of row r, divided
    // by the largest of the 441 scores.
    Array2<float> value;
    Array1<float> loo, k;                // scored values (accumulated steps)
    Array1<float> looHeading, kHeading;  // L1 + dL (c - 1), K1 + dK (r - 1)
    float maxScore = 0;
    bool cancelled = false;
};

ShepherdSurface ComputeShepherdResponseSurface(const ShepherdData& data, float looFrom, float looTo, float kFrom,
                                               float kTo, const ElefanRunControl& control = {});

// Background colour (&HBBGGRR) of a surface cell by its value (0..1): light
// cyan up to 0.2, light green to 0.4, yellow to 0.6, orange to 0.8, red above.
std::uint32_t ShepherdBandColour(float value);

// ---- starting length

// The length, cut to one decimal (of the unit of the file's LengthScale: of
// millimetres for a file in metres), of the curve with t0 at 1 January of the
// first sample's year, moved by whole years until at the first sample's date
// it is above the smallest midlength. K must be positive.
float ComputeShepherdStartLength(const ShepherdData& data, float loo, float k);

QString ShepherdNoClassBelowLooMessage();
