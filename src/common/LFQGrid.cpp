/*
 * Turns a frequency grid into a sample-by-class matrix and a list of dates, and passes both to the
 * file writer. WriteLFQFromImport reads frequencies first, then dates, and reaches the writer only
 * when both were read without failure.
 */
#include "common/LFQGrid.h"

#include "common/NumericInput.h"
#include "datafiles/FileHelpers.h"

namespace {
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Splits the text at the slashes into day, month and year. A part that does not convert becomes 0
// while the others are still filled in: "5/x/1999" gives day 5, month 0, year 1999 and false.
bool parseDate(const QString& text, SampleDate& date)
{
    bool okD = false, okM = false, okY = false;
    const QString slash = QStringLiteral("/");
    date.Day = GetToken(text, slash, 1).trimmed().toShort(&okD);
    date.Month = GetToken(text, slash, 2).trimmed().toShort(&okM);
    date.Year = GetToken(text, slash, 3).trimmed().toShort(&okY);
    return okD && okM && okY;
}
} // namespace

Array2<double> GridFrequencies(const SpreadGridModel& grid, bool* ok)
{
    Array2<double> f(1, grid.MaxCols(), 1, grid.MaxRows(), 0.0);
    bool allOk = true;
    const NumberReader reader; // one lookup of the user's settings for the whole grid
    for (int s = 1; s <= grid.MaxCols(); ++s)
        grid.ForEachText(s, 1, grid.MaxRows(), [&](int c, const QString& text, const CellFormat&) {
            // A frequency read from a file and left untouched is the number stored.
            if (const std::optional<double> stored = grid.StoredNumber(s, c)) {
                f(s, c) = *stored;
                return;
            }
            bool good = true;
            f(s, c) = reader.toSingle(text, &good);
            // One bad cell clears the flag for good, but reading goes on, so the matrix is
            // complete apart from such cells.
            allOk = allOk && good;
        });
    if (ok)
        *ok = allOk;
    return f;
}

std::vector<SampleDate> GridSampleDates(const SpreadGridModel& grid, bool* ok)
{
    std::vector<SampleDate> dates(static_cast<std::size_t>(grid.MaxCols()));
    bool allOk = true;
    // parseDate stands left of the && so that later headers are still parsed after one has failed.
    // Column s fills element s - 1.
    for (int s = 1; s <= grid.MaxCols(); ++s)
        allOk = parseDate(grid.Text(s, 0), dates[static_cast<std::size_t>(s - 1)]) && allOk;
    if (ok)
        *ok = allOk;
    return dates;
}

bool WriteLFQFromImport(const SpreadGridModel& grid, const QString& path, const LFQHeader& header, QString* error)
{
    bool ok = true;
    const Array2<double> f = GridFrequencies(grid, &ok);
    if (!ok) {
        setError(error, QStringLiteral("A frequency of the grid is not a number."));
        return false;
    }
    const std::vector<SampleDate> dates = GridSampleDates(grid, &ok);
    if (!ok) {
        setError(error, QStringLiteral("A sample has no valid date in its column header."));
        return false;
    }
    return WriteLFQFile(path, header, dates, f, error);
}
