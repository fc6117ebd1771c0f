/*
 * Builds the square grids of relative yield or biomass per recruit that the surface windows draw,
 * and supplies the small rules used around them. Both surfaces start from the same zeroed axes:
 * the knife-edge one computes cell by cell on row threads, while the selection one passes its axes
 * to SelectionSumsOver and takes over the values returned. The two axis maxima scan yield alone on
 * 20 by 20 points, whatever is being displayed, and share one rounding rule. No state is kept
 * between calls.
 */
#include "analyses/ypr/YRSurfaces.h"

#include "analyses/ypr/RowThreads.h"
#include "analyses/ypr/SelectionSums.h"
#include "datafiles/LengthClasses.h"
#include "numerics/DataUnit.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// An N by N grid's axes: E built up by 1/N in single precision, row by row,
// and the ratio of column j at (j − 1)/N; the values all 0.
YRSurfaceGrid GridAxes(int size)
{
    YRSurfaceGrid grid;
    grid.size = std::max(size, 0);
    const auto n = static_cast<std::size_t>(grid.size);
    // The ratio stops one step short of 1: for N = 20 the columns run from 0 to 0.95. A size of 0
    // or less adds none.
    for (int j = 1; j <= size; ++j)
        grid.ratio.push_back(static_cast<float>(static_cast<double>(j - 1) / size));
    const float step = static_cast<float>(1.0 / size);
    // KnifeEdgeAxisMax adds up E in the same way, so its scan meets exactly the E values of a 20
    // by 20 grid; i/N computed directly could differ in the last bits.
    float e = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        e = e + step;
        grid.e.push_back(e);
    }
    grid.values.assign(n * n, 0.0);
    return grid;
}

std::vector<float> AsSingles(const std::vector<double>& values)
{
    std::vector<float> singles;
    singles.reserve(values.size());
    for (double v : values)
        singles.push_back(static_cast<float>(v));
    return singles;
}

// The largest Y'/R of a grid as a plain scan finds it (values that are not
// numbers are passed over).
double LargestValue(const std::vector<double>& values)
{
    // Starting at 0 makes an empty or wholly negative grid give 0.
    double largest = 0.0;
    for (double y : values)
        if (y > largest)
            largest = y;
    return largest;
}

} // namespace

float YRAxisMaxFrom(double largest)
{
    // A largest value of 0.123 gives a target of 0.1353, cut to 0.13. With 0.035 the target 0.0385
    // is cut to 0.03, below the data, which is the case YRAxisTopHolding has to catch.
    const double target = largest * 0.1 + largest;
    return YRAxisTopHolding(largest, target, std::floor(target * 100.0) / 100.0);
}

YRSurfaceGrid KnifeEdgeSurface(float mk, int size, SurfaceQuantity quantity)
{
    YRSurfaceGrid grid = GridAxes(size);
    const auto n = static_cast<std::size_t>(grid.size);
    // Each call writes only the rows it was given, so the threads need no lock. The captured
    // pointers require that the grid's vectors are not resized while the rows are filled.
    const auto fillRows = [mk, quantity, n, rowE = grid.e.data(), ratios = grid.ratio.data(),
                           values = grid.values.data()](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i)
            for (std::size_t j = 0; j < n; ++j) {
                float e = static_cast<float>(rowE[i]);
                const float c = static_cast<float>(ratios[j]);
                values[i * n + j] = quantity == SurfaceQuantity::Yield ? RelativeYRKnife(mk, c, e) : RelativeBRKnife(mk, c, e);
            }
    };
    FillRowsOnThreads(n, static_cast<double>(n * n), fillRows);
    return grid;
}

YRSurfaceGrid SelectionSurface(float mk, float loo, const SelectionData& data, int size, SurfaceQuantity quantity,
                               const SelectionRunControl& control)
{
    YRSurfaceGrid grid = GridAxes(size);
    SelectionCells cells =
        SelectionSumsOver(quantity == SurfaceQuantity::Yield ? SelectionQuantity::Yield : SelectionQuantity::Biomass,
                          mk, loo, data, AsSingles(grid.e), AsSingles(grid.ratio), control);
    grid.values = std::move(cells.values);
    // An empty grid keeps the default retention lengths.
    if (grid.size > 0)
        grid.lastUsed = cells.lastUsed;
    return grid;
}

float KnifeEdgeAxisMax(float mk)
{
    float largest = 0.0f;
    float e = 0.0f;
    for (int k = 1; k <= 20; ++k) {
        e = e + static_cast<float>(1.0 / 20);
        for (int j = 1; j <= 20; ++j) {
            float rowE = e;
            const float y = RelativeYRKnife(mk, static_cast<float>((j - 1) / 20.0), rowE);
            if (y > largest)
                largest = y;
        }
    }
    return YRAxisMaxFrom(largest);
}

float SelectionAxisMax(float mk, float loo, const SelectionData& data, SelectionUsed* used,
                       const SelectionRunControl& control)
{
    // The scan's E and L50/Loo are those of the 20 by 20 surface.
    const YRSurfaceGrid grid = SelectionSurface(mk, loo, data, 20, SurfaceQuantity::Yield, control);
    if (used)
        *used = grid.lastUsed;
    return YRAxisMaxFrom(LargestValue(grid.values));
}

RetentionLengths DeriveRetentionLengths(const SelectionRows& rows)
{
    RetentionLengths r;
    // Lists of unequal length are cut to the shorter; with fewer than two rows every result stays
    // 0.
    const int n = static_cast<int>(std::min(rows.lengths.size(), rows.probabilities.size()));
    if (n < 2)
        return r;
    const auto len = [&](int row) { return rows.lengths[static_cast<std::size_t>(row - 1)]; };
    const auto prob = [&](int row) { return rows.probabilities[static_cast<std::size_t>(row - 1)]; };
    const double w = static_cast<double>(len(2)) - len(1);
    r.classWidth = static_cast<float>(w);
    // Lengths 10, 12, 14, 16 with probabilities 0.1, 0.4, 0.8, 1 first pass both thresholds at row
    // 3: L50 = 14 − 2 × 0.3 / 0.4 = 12.5 and L75 = 14 − 2 × 0.05 / 0.4 = 13.75. Two rows alone
    // give no L50 or L75.
    for (int i = 2; i <= n - 1; ++i) {
        const double li = len(i);
        const double pi = prob(i);
        const double pp = prob(i - 1);
        if (pi > 0.5 && r.l50Row == 0) {
            r.l50 = static_cast<float>(li - w * (pi - 0.5) / (pi - pp));
            r.l50Row = i;
        }
        if (pi > 0.75 && r.l75Row == 0) {
            r.l75 = static_cast<float>(li - w * (pi - 0.75) / (pi - pp));
            r.l75Row = i;
        }
    }
    r.defaultLoo = static_cast<float>(1.05 * len(n));
    return r;
}

bool LengthsRiseByOneStep(const std::vector<float>& lengths)
{
    return lengths.size() >= 2 && FindUnevenLength(lengths).position == 0;
}

QString DerivedLengthPattern(float classWidth, float largest, UnitOfLength unit)
{
    return QStringLiteral("#0.") + QString(LengthScaleOf(classWidth, largest, unit).decimals(2), QLatin1Char('0'));
}

ReadoutAction DecideReadout(int row, int column, double distancePixels, bool inPlotArea)
{
    // Written as a negation so that a distance that is not a number also keeps the readout.
    if (!(distancePixels < 15.0))
        return ReadoutAction::Keep;
    if (inPlotArea && row >= 1 && column >= 1)
        return ReadoutAction::Show;
    return ReadoutAction::Unknown;
}

float NextSpinAngle(float angle)
{
    return angle + 1.0f < 360.0f ? angle + 1.0f : angle - 359.0f;
}
