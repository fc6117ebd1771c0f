#pragma once
// The record whose point lies under the pointer on a graph of many records:
// the first record i (the lowest number) with |x - px(i)| < 4 and
// |y - py(i)| < 1 in the graph's user units, both strict and in single
// precision, as trying records 1 to n in order finds it. The points are
// sorted once into a grid of cells of that size, so that a pointer move
// looks only at the records in the few cells around it.
#include <cstdint>
#include <vector>

class PointPicker {
public:
    PointPicker() = default;
    // Record i at index i - 1.
    PointPicker(std::vector<float> xs, std::vector<float> ys);

    // The record under (x, y); 0 for none.
    int find(float x, float y) const;

    int count() const { return static_cast<int>(xs_.size()); }
    float x(int record) const { return xs_[static_cast<std::size_t>(record - 1)]; }
    float y(int record) const { return ys_[static_cast<std::size_t>(record - 1)]; }

    static constexpr float kHalfWidth = 4.0f;
    static constexpr float kHalfHeight = 1.0f;

private:
    bool under(std::int32_t index, float x, float y) const;
    // The cell column or row of a coordinate, limited to the grid.
    int column(double x) const;
    int row(double y) const;

    std::vector<float> xs_, ys_;
    // Points whose coordinates are not numbers lie under no pointer and stay
    // out of the grid.
    double left_ = 0, top_ = 0;
    double cellWidth_ = kHalfWidth, cellHeight_ = kHalfHeight;
    int columns_ = 0, rows_ = 0;
    // The records of cell c, in increasing order, are
    // members_[cellStart_[c] .. cellStart_[c + 1] - 1] (indices from 0).
    std::vector<std::int32_t> cellStart_;
    std::vector<std::int32_t> members_;
};
