#pragma once
// Where the tick labels of a drawn picture lie, found in its pixels: the runs
// of inked columns in a band under a horizontal axis, and of inked rows in a
// band left of a vertical axis. A label is on its tick when a run is centred
// on the tick's pixel.
#include <QColor>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

struct InkRun {
    int first = 0, last = 0; // pixels, inclusive
    double centre() const { return (first + last + 1) / 2.0; }
};

namespace tick_label_ink {
inline bool Inked(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y) != QColor(Qt::white);
}

// Runs of true values in the mask, a gap of less than `bridge` false values
// joined (the blanks between the characters of one label).
inline std::vector<InkRun> Runs(const std::vector<bool>& mask, int bridge)
{
    std::vector<InkRun> runs;
    for (int i = 0; i < static_cast<int>(mask.size()); ++i) {
        if (!mask[static_cast<std::size_t>(i)])
            continue;
        if (!runs.empty() && i - runs.back().last <= bridge)
            runs.back().last = i;
        else
            runs.push_back({i, i});
    }
    return runs;
}
} // namespace tick_label_ink

// Columns inked anywhere between the rows top and bottom (inclusive).
inline std::vector<InkRun> InkedColumns(const QImage& image, int top, int bottom, int left = 0, int right = -1)
{
    if (right < 0)
        right = image.width() - 1;
    std::vector<bool> mask(static_cast<std::size_t>(image.width()), false);
    for (int x = std::max(0, left); x <= std::min(right, image.width() - 1); ++x)
        for (int y = std::max(0, top); y <= std::min(bottom, image.height() - 1); ++y)
            if (tick_label_ink::Inked(image, x, y)) {
                mask[static_cast<std::size_t>(x)] = true;
                break;
            }
    return tick_label_ink::Runs(mask, 4);
}

// Rows inked anywhere between the columns left and right (inclusive).
inline std::vector<InkRun> InkedRows(const QImage& image, int left, int right, int top = 0, int bottom = -1)
{
    if (bottom < 0)
        bottom = image.height() - 1;
    std::vector<bool> mask(static_cast<std::size_t>(image.height()), false);
    for (int y = std::max(0, top); y <= std::min(bottom, image.height() - 1); ++y)
        for (int x = std::max(0, left); x <= std::min(right, image.width() - 1); ++x)
            if (tick_label_ink::Inked(image, x, y)) {
                mask[static_cast<std::size_t>(y)] = true;
                break;
            }
    return tick_label_ink::Runs(mask, 1);
}

// The run that holds the pixel, if any.
inline const InkRun* RunAt(const std::vector<InkRun>& runs, double pixel)
{
    for (const InkRun& run : runs)
        if (run.first - 1 <= pixel && pixel <= run.last + 1)
            return &run;
    return nullptr;
}

// The label of a tick of a horizontal axis: inked in the band of rows just
// under the axis (at axisY, pixels), centred on the tick's column.
inline void ExpectLabelUnderTick(const QImage& image, double tickX, double axisY, int band = 16)
{
    const int top = static_cast<int>(axisY) + 2;
    const std::vector<InkRun> runs = InkedColumns(image, top, top + band);
    const InkRun* run = RunAt(runs, tickX);
    ASSERT_NE(run, nullptr) << "no label under the tick at x " << tickX;
    EXPECT_NEAR(run->centre(), tickX, 2.0) << "tick at x " << tickX;
}

// The label beside a tick of a vertical axis: inked in the band of columns
// that ends at `right`, centred on the tick's row, its ink ending at `edge`
// (pixels).
inline void ExpectLabelEndingAt(const QImage& image, int right, double edge, double tickY, int band = 40)
{
    const std::vector<InkRun> runs = InkedRows(image, right - band, right);
    const InkRun* rows = RunAt(runs, tickY);
    ASSERT_NE(rows, nullptr) << "no label left of the tick at y " << tickY;
    EXPECT_NEAR(rows->centre(), tickY, 2.0) << "tick at y " << tickY;
    const std::vector<InkRun> columns = InkedColumns(image, rows->first, rows->last, right - band, right);
    ASSERT_FALSE(columns.empty());
    EXPECT_NEAR(columns.back().last + 1, edge, 2.5) << "tick at y " << tickY;
}

// The label of a tick of a vertical axis: inked in the band of columns left
// of the axis (at axisX, pixels), centred on the tick's row, its right edge a
// few pixels from the axis.
inline void ExpectLabelLeftOfTick(const QImage& image, double axisX, double tickY, int band = 40)
{
    ExpectLabelEndingAt(image, static_cast<int>(axisX) - 2, axisX - 5.0, tickY, band);
}

// The box of everything inked in the rectangle (pixels, inclusive); an empty
// rectangle when nothing is.
inline QRect InkedBox(const QImage& image, const QRect& within)
{
    QRect box;
    const QRect r = within.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (tick_label_ink::Inked(image, x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The labels drawn under a horizontal axis, found in the band of rows from
// top to bottom (pixels): one run of ink for each label at labelXs (pixels,
// left to right), centred on it, none running into its neighbour (labels
// that overlap, or come within a few pixels, make one run).
inline void ExpectOneRunOfInkPerLabel(const QImage& image, const std::vector<double>& labelXs, int top, int bottom)
{
    const std::vector<InkRun> runs = InkedColumns(image, top, bottom);
    ASSERT_EQ(runs.size(), labelXs.size()) << "labels running together, or ink where no label is";
    for (std::size_t i = 0; i < runs.size(); ++i)
        EXPECT_NEAR(runs[i].centre(), labelXs[i], 2.0) << "label " << i;
}
