/*
 * Lays the rows of a grid out as document text on a painter. One pass finds where each row's text
 * ends, a second sizes the columns from the table rows and sets the type smaller while they are
 * too wide, and only then are the bands and pages drawn. The steps depend on this order: the
 * widths need to know which texts run on, and line height and label width need the final font.
 */
#include "common/ReportSheet.h"

#include "common/SpreadGridModel.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace {
// An explicit alignment wins: a number set to the left stays left, and only under Default do Float
// and Number cells go right.
bool alignedRight(const CellFormat& f)
{
    return f.align == CellAlign::Right ||
           (f.align == CellAlign::Default && (f.type == CellType::Float || f.type == CellType::Number));
}
} // namespace

int RenderReportSheet(const SpreadGridModel& grid, QPainter& painter, const QRectF& page,
                      const std::function<bool()>& newPage, int freeRows, double firstPageTop)
{
    const int rows = grid.DataRowCnt();
    const int cols = grid.DataColCnt();
    freeRows = std::clamp(freeRows, 0, rows);

    // Indexed by the grid's rows, which count from 1; 0 marks a row without text, so no column
    // matches it.
    std::vector<int> lastInRow(static_cast<std::size_t>(rows + 1), 0);
    for (int r = 1; r <= rows; ++r)
        for (int c = cols; c >= 1 && lastInRow[static_cast<std::size_t>(r)] == 0; --c)
            if (!grid.DisplayText(c, r).isEmpty())
                lastInRow[static_cast<std::size_t>(r)] = c;
    // Only left-aligned text can spill to the right; right-aligned or centred text needs its own
    // cell's edges.
    const auto runsOn = [&](int c, int r) {
        if (c != lastInRow[static_cast<std::size_t>(r)])
            return false;
        const CellFormat f = grid.Format(c, r);
        return !alignedRight(f) && f.align != CellAlign::Center;
    };

    // Column widths from the table's rows; a column empty in all of them takes no room.
    std::vector<double> widths(static_cast<std::size_t>(cols + 2), 0.0);
    const auto measure = [&](const QFontMetricsF& fm) {
        const double padding = fm.averageCharWidth() * 0.5;
        double total = 0.0;
        for (int c = 1; c <= cols; ++c) {
            // Stays -1 when no cell counts, which gives width 0. A column holding only texts that
            // run on gets 0 too, yet they are still drawn, as far as the page's right edge.
            double w = -1.0;
            for (int r = freeRows + 1; r <= rows; ++r) {
                const QString text = grid.DisplayText(c, r);
                if (!text.isEmpty() && !runsOn(c, r))
                    w = std::max(w, fm.horizontalAdvance(text));
            }
            widths[static_cast<std::size_t>(c)] =
                w < 0.0 ? 0.0 : std::max(w, fm.horizontalAdvance(QStringLiteral("0000"))) + 2 * padding;
            total += widths[static_cast<std::size_t>(c)];
        }
        return total;
    };
    // A table wider than the page is set smaller, down to 60 % of the type,
    // so that its columns fill the page's width rather than running onto
    // further pages across.
    double total = measure(QFontMetricsF(painter.font(), painter.device()));
    // Not positive when the font was set in pixels; the type is then left at its size.
    const double fullSize = painter.font().pointSizeF();
    // Widths do not shrink quite in proportion to the type (hinting): a few steps.
    for (int step = 0; step < 4 && total > page.width() && fullSize > 0; ++step) {
        QFont smaller = painter.font();
        // The factor 0.97 aims a little below the exact fit. With 10 point type, a total of 1000
        // and a page of 700, the next size is 6.79; on a page of 500 it would be 4.85, so the
        // floor of 6 holds and the next step breaks off.
        const double size = std::max(0.6 * fullSize, smaller.pointSizeF() * page.width() / total * 0.97);
        if (size >= smaller.pointSizeF())
            break;
        smaller.setPointSizeF(size);
        painter.setFont(smaller);
        total = measure(QFontMetricsF(painter.font(), painter.device()));
    }
    const QFontMetricsF fm(painter.font(), painter.device());
    const double lineHeight = fm.height() * 1.4;
    const double padding = fm.averageCharWidth() * 0.5;
    double labelWidth = 0.0;
    // A heading alone in column 1 is left out, so a long title does not push the values to the
    // right.
    for (int r = 1; r <= freeRows; ++r)
        if (lastInRow[static_cast<std::size_t>(r)] > 1)
            labelWidth = std::max(labelWidth, fm.horizontalAdvance(grid.DisplayText(1, r)) + 2 * padding);

    int pages = 0;
    int c0 = 1;
    // Pages run down the rows first, then across the bands of columns.
    while (c0 <= std::max(cols, 1)) {
        double bandWidth = 0.0;
        int c1 = c0;
        while (c1 <= cols && (c1 == c0 || bandWidth + widths[static_cast<std::size_t>(c1)] <= page.width()))
            bandWidth += widths[static_cast<std::size_t>(c1++)];
        // With no columns c1 stays 1; the maximum keeps lastCol at 1, so the outer loop ends after
        // one blank page.
        const int lastCol = std::max(c0, c1 - 1);
        // The lines above the table open the first band only.
        int r = c0 == 1 ? 1 : freeRows + 1;
        do {
            // The caller has the first page open already. When a further one fails, the pages
            // drawn so far are returned.
            if (pages > 0 && !newPage())
                return pages;
            double y = pages == 0 && firstPageTop >= page.top() && firstPageTop < page.bottom() ? firstPageTop
                                                                                             : page.top();
            ++pages;
            // With a page height of 100 and lines of 30, rows start at 0, 30 and 60; a fourth
            // would end at 120 and opens the next page.
            const int firstOnPage = r;
            // At least one row a page, so that a page too small still moves on.
            for (; r <= rows && (y + lineHeight <= page.bottom() || r == firstOnPage); ++r, y += lineHeight) {
                if (r <= freeRows) {
                    double x = page.left() + padding;
                    for (int c = 1; c <= cols; ++c) {
                        const QString text = grid.DisplayText(c, r);
                        if (text.isEmpty())
                            continue;
                        // Values line up in column 2 only; texts further right follow the one
                        // before them.
                        if (c == 2)
                            x = std::max(x, page.left() + labelWidth + padding);
                        painter.drawText(QRectF(x, y, std::max(0.0, page.right() - x), lineHeight),
                                         Qt::AlignLeft | Qt::AlignVCenter, text);
                        x += fm.horizontalAdvance(text) + 2 * padding;
                    }
                    continue;
                }
                double x = page.left();
                for (int c = c0; c <= lastCol; ++c) {
                    const double w = widths[static_cast<std::size_t>(c)];
                    const QString text = grid.DisplayText(c, r);
                    if (!text.isEmpty()) {
                        const CellFormat f = grid.Format(c, r);
                        const Qt::Alignment align = (alignedRight(f)              ? Qt::AlignRight
                                                     : f.align == CellAlign::Center ? Qt::AlignHCenter
                                                                                    : Qt::AlignLeft) |
                                                    Qt::AlignVCenter;
                        const double width = runsOn(c, r) ? page.right() - x : w;
                        painter.drawText(QRectF(x, y, std::max(0.0, width), lineHeight).adjusted(padding, 0, -padding, 0),
                                         align, text);
                    }
                    x += w;
                }
            }
        } while (r <= rows);
        c0 = lastCol + 1;
    }
    return pages;
}
