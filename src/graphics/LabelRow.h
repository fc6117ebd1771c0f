#pragma once
// The tick labels of one axis, drawn side by side along it. Which of them
// are shown is decided where they are drawn, at the size of the picture
// then: all of them where they fit, else every k-th, k the smallest whole
// number that keeps the labels shown a round step apart (1, 2, 2.5 or 5
// times a power of ten in the axis's units, where the ticks themselves are
// so; 1, 2, 5, 10, 20, 25, ... ticks apart where they are not) and a few
// pixels clear of each other. A picture drawn again at another size (a
// window resized) shows again as many as fit there, so that no two labels
// ever overlap and none is left out that has room.
#include <cstddef>
#include <vector>

struct LabelRow {
    // Along a vertical axis the labels' heights are compared, along a
    // horizontal one their widths.
    bool vertical = false;
    // For each label in order along the axis: its place (the surface's user
    // units), its
    // width or height in screen pixels, and its tick's number of steps from
    // 0 (value / step), by which every k-th is the same set at any size.
    std::vector<float> at;
    std::vector<double> extent;
    std::vector<long long> ordinal;
    // The values between neighbouring ticks, in the axis's own units (which
    // tell whether the ticks are a round step apart).
    double step = 0;
    // Which labels name a tick off the steps (an axis's top between two
    // steps): never counted in choosing k, each shown where it clears the
    // labels shown beside it. Empty where none does.
    std::vector<bool> offStep;

    // Whether label i is shown where one unit of the axis is that many
    // screen pixels long. Where not even two labels fit, only the first is.
    bool shows(std::size_t i, double pixelsPerUnit) const;
    // The k of the labels shown at that scale; 0 where only the first is.
    int strideAt(double pixelsPerUnit) const;
};

// The blank kept between two labels shown, in screen pixels.
inline constexpr double kLabelRowGapPixels = 6.0;

// Whether the value is 1, 2, 2.5 or 5 times a power of ten (to within a
// millionth of it, the error of a step held in single precision).
bool IsRoundStep(double value);
