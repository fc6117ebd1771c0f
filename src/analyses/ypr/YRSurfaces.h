#pragma once
// The grids of the surface windows, the Y'/R axis maximum that the surface
// windows hand to the curves windows, the selection data taken from a
// probabilities-of-capture file, and the rules of the pointer readout.
#include "analyses/ypr/SelectionSums.h"
#include "analyses/ypr/YRFormulas.h"
#include "numerics/DataUnit.h"

#include <QString>

#include <vector>

// An N by N grid: row i (1..N) at E = i/N, column j (1..N) at (j − 1)/N;
// value(i, j) is row-major from (1, 1).
struct YRSurfaceGrid {
    int size = 0;
    std::vector<double> e;     // E of each row, as computed (single precision, built up by 1/N)
    std::vector<double> ratio; // Lc/Loo or L50/Loo of each column
    std::vector<double> values;
    double value(int row, int column) const
    {
        return values[static_cast<std::size_t>((row - 1) * size + (column - 1))];
    }
    SelectionUsed lastUsed; // the retention lengths of the last selection call
};

enum class SurfaceQuantity { Yield, Biomass };

YRSurfaceGrid KnifeEdgeSurface(float mk, int size, SurfaceQuantity quantity);
// `control` lets a worker stop the surface and count its points (see SelectionSums.h).
YRSurfaceGrid SelectionSurface(float mk, float loo, const SelectionData& data, int size, SurfaceQuantity quantity,
                               const SelectionRunControl& control = {});

// 1.1 × the largest Y'/R over E = 0.05 .. 1.0 and Lc/Loo (L50/Loo) = 0 .. 0.95
// in steps of 1/20, with every decimal after the second dropped, or rounded
// up where dropping them falls below the largest value.
// The rule itself: YRAxisTopHolding with Int((largest × 1.1) × 100) / 100.
float YRAxisMaxFrom(double largest);
float KnifeEdgeAxisMax(float mk);
// The points of the scan of SelectionAxisMax.
constexpr int kSelectionAxisMaxPoints = 20 * 20;
float SelectionAxisMax(float mk, float loo, const SelectionData& data, SelectionUsed* used = nullptr,
                       const SelectionRunControl& control = {});

// ---- selection data from the rows of a probabilities-of-capture file

struct SelectionRows {
    // Class lengths as the file stores them (32-bit): the grid's two
    // decimals would make classes finer than a hundredth (a file kept in
    // metres) all alike.
    std::vector<float> lengths;
    std::vector<float> probabilities; // retention probabilities, as shown (five decimals)
};

struct RetentionLengths {
    float classWidth = 0.0f;
    float l50 = 0.0f; // 0 when no class above 0.5 was found
    float l75 = 0.0f; // 0 when no class above 0.75 was found
    float defaultLoo = 0.0f; // 1.05 × the last length
    // The rows (from 1) that L50 and L75 were interpolated back from; 0 when none was found.
    int l50Row = 0, l75Row = 0;
};

// Interpolates back from the first class (rows 2 to n − 1) whose probability
// exceeds 0.5 (0.75), with the step between the first two lengths.
RetentionLengths DeriveRetentionLengths(const SelectionRows& rows);
// True when there are two lengths or more and every one exceeds the one
// before by the first step, as the reader of probabilities files takes them
// (FindUnevenLength): within the rounding of the stored 32-bit lengths,
// whatever the class interval.
bool LengthsRiseByOneStep(const std::vector<float>& lengths);
// The pattern of a length derived from classes of the given width in the
// file's unit, the largest of them `largest`: the decimals of a computed
// length of their LengthScale, two ("#0.00"), five for classes of 0.001 m.
QString DerivedLengthPattern(float classWidth, float largest, UnitOfLength unit);

// ---- pointer readout

enum class ReadoutAction { Keep, Unknown, Show };
// Keep for a pointer 15 pixels or more from the nearest grid point; Show for a
// grid point in the plot area with row and column from 1; Unknown otherwise.
ReadoutAction DecideReadout(int row, int column, double distancePixels, bool inPlotArea);

// The spin step: one degree a tick, 359.5 + 1 becomes 0.5.
float NextSpinAngle(float angle);
