#include "analyses/ypr/YRSurfaces.h"

#include <cmath>

namespace {
template <class Value>
YRSurfaceGrid BuildGrid(int size, Value&& valueAt)
{
    YRSurfaceGrid grid;
    grid.size = size;
    grid.values.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    for (int j = 1; j <= size; ++j)
        grid.ratio.push_back(static_cast<float>(static_cast<double>(j - 1) / size));
    const float step = static_cast<float>(1.0 / size);
    float e = 0.0f;
    for (int i = 1; i <= size; ++i) {
        e = e + step;
        grid.e.push_back(e);
        for (int j = 1; j <= size; ++j) {
            float rowE = e;
            float ratio = static_cast<float>(grid.ratio[static_cast<std::size_t>(j - 1)]);
            grid.values.push_back(valueAt(ratio, rowE, grid.lastUsed));
        }
    }
    return grid;
}

} // namespace

float YRAxisMaxFrom(double largest)
{
    return static_cast<float>(std::floor((largest * 0.1 + largest) * 100.0) / 100.0);
}

YRSurfaceGrid KnifeEdgeSurface(float mk, int size, SurfaceQuantity quantity)
{
    return BuildGrid(size, [mk, quantity](float c, float& e, SelectionUsed&) -> double {
        return quantity == SurfaceQuantity::Yield ? RelativeYRKnife(mk, c, e) : RelativeBRKnife(mk, c, e);
    });
}

YRSurfaceGrid SelectionSurface(float mk, float loo, const SelectionData& data, int size, SurfaceQuantity quantity)
{
    return BuildGrid(size, [&](float c, float& e, SelectionUsed& used) -> double {
        return quantity == SurfaceQuantity::Yield ? RelativeYRSelection(mk, c, loo, e, data, &used)
                                                  : RelativeBRSelection(mk, c, loo, e, data, &used);
    });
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

float SelectionAxisMax(float mk, float loo, const SelectionData& data, SelectionUsed* used)
{
    double largest = 0.0;
    float e = 0.0f;
    for (int k = 1; k <= 20; ++k) {
        e = e + static_cast<float>(1.0 / 20);
        for (int j = 1; j <= 20; ++j) {
            float rowE = e;
            float ratio = static_cast<float>((j - 1) / 20.0);
            const double y = RelativeYRSelection(mk, ratio, loo, rowE, data, used);
            if (y > largest)
                largest = y;
        }
    }
    return YRAxisMaxFrom(largest);
}

RetentionLengths DeriveRetentionLengths(const SelectionRows& rows)
{
    RetentionLengths r;
    const int n = static_cast<int>(std::min(rows.lengths.size(), rows.probabilities.size()));
    if (n < 2)
        return r;
    const auto len = [&](int row) { return rows.lengths[static_cast<std::size_t>(row - 1)]; };
    const auto prob = [&](int row) { return rows.probabilities[static_cast<std::size_t>(row - 1)]; };
    const double w = static_cast<double>(len(2)) - len(1);
    r.classWidth = static_cast<float>(w);
    for (int i = 2; i <= n - 1; ++i) {
        const double li = len(i);
        const double pi = prob(i);
        const double pp = prob(i - 1);
        if (pi > 0.5 && r.l50 == 0.0f)
            r.l50 = static_cast<float>(li - w * (pi - 0.5) / (pi - pp));
        if (pi > 0.75 && r.l75 == 0.0f)
            r.l75 = static_cast<float>(li - w * (pi - 0.75) / (pi - pp));
    }
    r.defaultLoo = static_cast<float>(1.05 * len(n));
    return r;
}

bool LengthsRiseByOneStep(const std::vector<float>& lengths)
{
    if (lengths.size() < 2)
        return false;
    const double step = static_cast<double>(lengths[1]) - lengths[0];
    if (!(step > 0.0))
        return false;
    // Lengths shown with two decimals may each be off by half a hundredth.
    const double tolerance = 0.0101 + 1e-6 * std::fabs(lengths.back());
    for (std::size_t i = 1; i < lengths.size(); ++i)
        if (std::fabs(static_cast<double>(lengths[i]) - lengths[i - 1] - step) > tolerance)
            return false;
    return true;
}

ReadoutAction DecideReadout(int row, int column, double distancePixels, bool inPlotArea)
{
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
