/*
 * Lays out the response-surface report as a fixed grid of texts, then flattens that grid to
 * tab-delimited lines. The grid starts out full of empty texts and cells are filled by position,
 * so a skipped block leaves blanks instead of shifting what follows. The text step looks only at
 * the cells, and its extent depends on which of them were filled.
 */
#include "analyses/growth_lf/ElefanSurfaceTable.h"

#include "core/ReportStamp.h"

#include <algorithm>

namespace {
QString number(float value, int decimals)
{
    return QString::number(static_cast<double>(value), 'f', decimals);
}
} // namespace

float SurfaceHeadingValue(float value, int decimals)
{
    // Rounds by way of text, so the result is the float nearest the printed decimals: 0.126 with
    // two decimals gives "0.13", then 0.13.
    return number(value, decimals).toFloat();
}

std::vector<QStringList> BuildSurfaceReportCells(const SurfaceReportInput& in)
{
    std::vector<QStringList> cells(kSurfaceReportRows);
    for (auto& row : cells)
        for (int c = 0; c < kSurfaceReportColumns; ++c)
            row.append(QString());
    // Takes 1-based report positions, column first, and does no range check: the row and column
    // constants must cover every position written below.
    const auto set = [&](int col, int row, const QString& text) { cells[static_cast<std::size_t>(row - 1)][col - 1] = text; };

    set(1, 1, ReportTitleLine());
    set(1, 2, in.method);
    set(1, 3, QStringLiteral("Report Generated: ") + in.date);
    set(1, 5, QStringLiteral("Parameters"));
    static const char* const kCaptions[6] = {"Filename: ",   "Species name: ",      "Other identifier: ",
                                             "Class size: ", "Largest midlength: ", "Unit of measurement: "};
    // A list with fewer than six texts is accepted: value() gives an empty text past its end,
    // leaving the bare caption.
    for (int i = 0; i < 6; ++i)
        set(1, 6 + i, QString::fromLatin1(kCaptions[i]) + in.fileTexts.value(i));
    if (in.growthStart) {
        set(6, 7, QStringLiteral("Other Growth Parameters"));
        set(6, 8, QStringLiteral("Amplitude of oscillation (C): ") + in.cText);
        set(6, 9, QStringLiteral("Winter Point (WP): ") + in.wpText);
        set(6, 10, QStringLiteral("Starting sample: ") + in.startSampleText);
        set(6, 11, QStringLiteral("Starting length: ") + in.startLengthText);
    }

    // The surface grid at column offset 1 and row offset 13: its corner,
    // the Loo headings across, the K headings down and the scores.
    set(1, 13, QStringLiteral("K\\Loo"));
    // Without a surface the report stops at the corner caption, so its text ends with row 13.
    if (in.surface == nullptr)
        return cells;
    const ResponseSurface& s = *in.surface;
    for (int c = 1; c <= kSurfaceSize; ++c)
        set(c + 1, 13, number(SurfaceHeadingValue(s.looHeading(c), in.looDecimals), in.looDecimals));
    for (int r = 1; r <= kSurfaceSize; ++r)
        set(1, r + 13, number(SurfaceHeadingValue(s.kHeading(r), 2), 2));
    for (int c = 1; c <= kSurfaceSize; ++c)
        for (int r = 1; r <= kSurfaceSize; ++r)
            set(c + 1, r + 13, number(s.score(c, r), 3));
    return cells;
}

QString SurfaceReportText(const std::vector<QStringList>& cells)
{
    // The data area: rows and columns up to the last one holding a text.
    int rows = 0, cols = 0;
    for (int r = 0; r < static_cast<int>(cells.size()); ++r)
        for (int c = 0; c < cells[static_cast<std::size_t>(r)].size(); ++c)
            if (!cells[static_cast<std::size_t>(r)][c].isEmpty()) {
                rows = std::max(rows, r + 1);
                cols = std::max(cols, c + 1);
            }
    QString text;
    for (int r = 0; r < rows; ++r) {
        const QStringList& row = cells[static_cast<std::size_t>(r)];
        for (int c = 0; c < cols; ++c) {
            if (c > 0)
                text += QLatin1Char('\t');
            // Rows are padded to the common width: with (6, 7) as the only filled cell, seven
            // lines of five tabs each come out.
            text += row.value(c);
        }
        text += QLatin1String("\r\n");
    }
    return text;
}
