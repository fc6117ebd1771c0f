#include "analyses/growth_tagging/PointPicker.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// At most this many cells across and down: points spread far apart share
// larger cells.
constexpr int kMaxCells = 512;
} // namespace

PointPicker::PointPicker(std::vector<float> xs, std::vector<float> ys) : xs_(std::move(xs)), ys_(std::move(ys))
{
    ys_.resize(xs_.size(), std::numeric_limits<float>::quiet_NaN());
    double minX = std::numeric_limits<double>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
    for (std::size_t i = 0; i < xs_.size(); ++i) {
        if (!std::isfinite(xs_[i]) || !std::isfinite(ys_[i]))
            continue;
        minX = std::min(minX, double(xs_[i])), maxX = std::max(maxX, double(xs_[i]));
        minY = std::min(minY, double(ys_[i])), maxY = std::max(maxY, double(ys_[i]));
    }
    if (!(minX <= maxX))
        return; // no point can be under the pointer
    // Cells about the size of the box around the pointer: a move looks at
    // two or three cells each way.
    left_ = minX, top_ = minY;
    cellWidth_ = std::max(double(kHalfWidth), (maxX - minX) / kMaxCells);
    cellHeight_ = std::max(double(kHalfHeight), (maxY - minY) / kMaxCells);
    columns_ = std::min(kMaxCells, static_cast<int>((maxX - minX) / cellWidth_)) + 1;
    rows_ = std::min(kMaxCells, static_cast<int>((maxY - minY) / cellHeight_)) + 1;
    // Counting sort by cell keeps the records of a cell in increasing order.
    const std::size_t cells = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
    std::vector<std::int32_t> cellOf(xs_.size(), -1);
    cellStart_.assign(cells + 1, 0);
    for (std::size_t i = 0; i < xs_.size(); ++i) {
        if (!std::isfinite(xs_[i]) || !std::isfinite(ys_[i]))
            continue;
        cellOf[i] = row(ys_[i]) * columns_ + column(xs_[i]);
        ++cellStart_[static_cast<std::size_t>(cellOf[i]) + 1];
    }
    for (std::size_t c = 0; c < cells; ++c)
        cellStart_[c + 1] += cellStart_[c];
    members_.resize(static_cast<std::size_t>(cellStart_[cells]));
    std::vector<std::int32_t> next(cellStart_.begin(), cellStart_.end() - 1);
    for (std::size_t i = 0; i < xs_.size(); ++i)
        if (cellOf[i] >= 0)
            members_[static_cast<std::size_t>(next[static_cast<std::size_t>(cellOf[i])]++)] =
                static_cast<std::int32_t>(i);
}

int PointPicker::column(double x) const
{
    const double c = std::floor((x - left_) / cellWidth_);
    return static_cast<int>(std::clamp(c, 0.0, double(columns_ - 1)));
}

int PointPicker::row(double y) const
{
    const double r = std::floor((y - top_) / cellHeight_);
    return static_cast<int>(std::clamp(r, 0.0, double(rows_ - 1)));
}

bool PointPicker::under(std::int32_t index, float x, float y) const
{
    const auto i = static_cast<std::size_t>(index);
    return std::fabs(x - xs_[i]) < kHalfWidth && std::fabs(y - ys_[i]) < kHalfHeight;
}

int PointPicker::find(float x, float y) const
{
    if (columns_ == 0 || !std::isfinite(x) || !std::isfinite(y))
        return 0; // a coordinate that is not a number lies near no point
    // The cells that can hold a point under the pointer. A point under it
    // lies strictly within the box around it (the single-precision test
    // cannot hold otherwise, its rounding being monotonic), and the nearest
    // double to an edge of the box lies no further inwards than such a point,
    // so the monotonic cell of the point falls between the cells of the edges.
    const int c0 = column(double(x) - kHalfWidth), c1 = column(double(x) + kHalfWidth);
    const int r0 = row(double(y) - kHalfHeight), r1 = row(double(y) + kHalfHeight);
    std::int32_t best = std::numeric_limits<std::int32_t>::max();
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const auto cell = static_cast<std::size_t>(r) * static_cast<std::size_t>(columns_) +
                              static_cast<std::size_t>(c);
            const std::int32_t end = cellStart_[cell + 1];
            // The first record of the cell under the pointer is the cell's answer.
            for (std::int32_t m = cellStart_[cell]; m < end; ++m) {
                const std::int32_t index = members_[static_cast<std::size_t>(m)];
                if (index >= best)
                    break;
                if (under(index, x, y)) {
                    best = index;
                    break;
                }
            }
        }
    return best == std::numeric_limits<std::int32_t>::max() ? 0 : static_cast<int>(best) + 1;
}
