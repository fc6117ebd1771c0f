#include "analyses/ypr/YRSurfaces.h"

#include "numerics/ParallelFor.h"
#include "numerics/ThreadStart.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <thread>
#include <utility>

namespace {
// The cells of a surface are independent: rows are shared out among threads
// once the grid is large enough to pay for them (the windows' grids of 10 and
// 20 run on the calling thread). Every cell is computed exactly as in a
// plain loop, so the values do not depend on the number of threads.
constexpr int kCellsPerWorker = 1000;

template <class Value>
YRSurfaceGrid BuildGrid(int size, const Value& valueAt)
{
    YRSurfaceGrid grid;
    grid.size = std::max(size, 0);
    const auto n = static_cast<std::size_t>(grid.size);
    for (int j = 1; j <= size; ++j)
        grid.ratio.push_back(static_cast<float>(static_cast<double>(j - 1) / size));
    // E built up by 1/N in single precision, row by row.
    std::vector<float> rowE(n);
    const float step = static_cast<float>(1.0 / size);
    float e = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        e = e + step;
        rowE[i] = e;
        grid.e.push_back(e);
    }
    grid.values.assign(n * n, 0.0);
    // Each row keeps the retention lengths of its last call; the grid's are the last row's.
    std::vector<SelectionUsed> used(n);
    // Each thread fills its rows with its own copy of the cell function, the
    // row count and the arrays' addresses (a thread is given a copy of this
    // function object): nothing a worker reads for every cell lies on the
    // calling thread's stack, whose lines that thread writes for every cell
    // (E and the ratio go to the cell function by reference) while it fills
    // rows of its own.
    const auto fillRows = [valueAt, n, rowE = rowE.data(), ratios = grid.ratio.data(), values = grid.values.data(),
                           used = used.data()](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i) {
            SelectionUsed rowUsed;
            for (std::size_t j = 0; j < n; ++j) {
                float cellE = rowE[i];
                float ratio = static_cast<float>(ratios[j]);
                values[i * n + j] = valueAt(ratio, cellE, rowUsed);
            }
            used[i] = rowUsed;
        }
    };
    const std::size_t workers = std::clamp<std::size_t>(
        std::min<std::size_t>(n * n / kCellsPerWorker, static_cast<std::size_t>(UsableCores())), 1, n == 0 ? 1 : n);
    // Workers 1, 2, ... get threads of their own while the system starts
    // them; the calling thread fills worker 0's rows and those of every
    // worker whose thread could not start.
    std::vector<std::thread> threads;
    threads.reserve(workers);
    for (std::size_t w = 1; w < workers; ++w) {
        std::optional<std::thread> t = TryStartThread(fillRows, n * w / workers, n * (w + 1) / workers);
        if (!t)
            break;
        threads.push_back(std::move(*t));
    }
    fillRows(0, n / workers);
    fillRows(n * (threads.size() + 1) / workers, n);
    for (std::thread& t : threads)
        t.join();
    if (n > 0)
        grid.lastUsed = used[n - 1];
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
    // The cell function holds its own copy of the inputs (see BuildGrid).
    return BuildGrid(size, [mk, loo, data, quantity](float c, float& e, SelectionUsed& used) -> double {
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
