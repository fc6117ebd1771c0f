/*
 * Lays out frequency grids, writes their class labels and dates, and checks a row of the
 * variable-class editor. Lengths become text in two ways: StepLabelPattern gives a fixed number of
 * decimals, so that labels line up, while ClassLengthText rounds and drops trailing zeros.
 * SetupFrequencyGrid empties the grid, so labels and dates have to be written after it.
 */
#include "common/FrequencyGrid.h"

#include "common/GridHelpers.h"
#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "core/MessageService.h"
#include "datafiles/LengthClasses.h"
#include "numerics/ParallelFor.h"
#include "numerics/ScalarHelpers.h"

#include <algorithm>

void SetupFrequencyGrid(SpreadGrid& grid, std::int32_t columns, std::int32_t rows)
{
    SpreadGridModel& m = grid;
    m.BeginUpdate();
    // Passing through size zero drops the old cells; setting the new size alone could keep those
    // that fit into it.
    m.SetMaxCols(0);
    m.SetMaxRows(0);
    m.SetMaxCols(columns);
    m.SetMaxRows(rows);
    m.EndUpdate();
    grid.SetColWidth(-1, 10);
    grid.SetColWidth(0, 7);
    grid.SetRowHeight(0, 12);
    grid.SetColHeaderRows(1);
    grid.SetRowHeaderCols(1);
    m.SetText(0, 0, QStringLiteral("ML"));
    m.SetAlign(0, 1, 0, rows, CellAlign::Right);
    m.SetAlign(1, 0, columns, 0, CellAlign::Center);
    m.ChangeFormat(1, 1, columns, rows, [](CellFormat& f) {
        f.type = CellType::Number;
        f.decimals = 0;
        f.minimum = 0;
        f.maximum = 100000000;
        f.align = CellAlign::Right;
    });
}

void LabelClassRows(SpreadGridModel& grid, float first, float step, UnitOfLength unit, int col)
{
    // An editor labels up to a quarter of a million classes at every save:
    // the labels are formatted side by side on the cores that pay, and the
    // views are told once for the whole column.
    constexpr double kWorkPerLabel = 8.0;
    // A negative count is raised to 0 first, as it would turn into a huge unsigned number.
    const auto rows = static_cast<std::size_t>(std::max(grid.MaxRows(), 0));
    QStringList labels(static_cast<qsizetype>(rows));
    // Taken once before the workers start, because data() may detach the list; after that each
    // worker writes only the elements of its own range.
    QString* label = labels.data();
    const QString format = ClassLabelPattern(first, step, unit, 1);
    ParallelForRange(rows, ParallelRangeWorkers(rows, kWorkPerLabel * static_cast<double>(rows)),
                     [label, first, step, &format](std::size_t begin, std::size_t end) {
                         const NumberPattern pattern(format); // the user's separators
                         // Each label comes from its index, not from the label before, so rounding
                         // errors do not add up: first 10.5 and step 1 give 12.5 at k = 2, which
                         // is row 3.
                         for (std::size_t k = begin; k < end; ++k)
                             label[k] = pattern.format(step * static_cast<float>(k) + first);
                     });
    grid.SetColumnTexts(col, 1, labels);
}

QString ClassLengthText(double length, double width, double firstMidlength, UnitOfLength unit)
{
    return NumberToText(RoundToDecimals(length, MidlengthDecimals(width, firstMidlength, unit, 0)));
}

QString ClassRowText(double length, double width, double firstMidlength, UnitOfLength unit)
{
    return FormatNumber(length, ClassLabelPattern(firstMidlength, width, unit, 1));
}

QString ClassIntervalText(double width, double firstMidlength, UnitOfLength unit)
{
    return ClassLengthText(width, width, firstMidlength, unit);
}

QString ClassLabelPattern(double first, double step, UnitOfLength unit, int least)
{
    return StepLabelPattern(first, step, step, unit, least);
}

QString StepLabelPattern(double first, double step, double classWidth, UnitOfLength unit, int least)
{
    return QStringLiteral("#0.") + QString(StepDecimals(step, first, classWidth, unit, least), QLatin1Char('0'));
}

void SetSampleDateHeader(SpreadGridModel& grid, std::int32_t col, std::int32_t year, std::int32_t month,
                         std::int32_t day)
{
    grid.SetText(col, 0, FormatDate(year, month, day));
}

bool ValidateVLFGrid(SpreadGrid& grid, int row)
{
    const int last = grid.DataRowCnt();
    if (row == -1)
        row = last;
    // Without data rows last is 0, so -1 ends here too: false, with no message.
    if (row < 1 || row > last)
        return false;
    bool ok1 = true, ok2 = true, ok3 = true;
    const double lower = GetCellDouble(grid, 1, row, 0.0, &ok1);
    const double upper = GetCellDouble(grid, 2, row, 0.0, &ok2);
    // An empty limit reads as 0 and counts as a number, so an empty lower limit with upper 5
    // passes. Equal limits fail.
    if (!ok1 || !ok2 || !(upper > lower)) {
        ShowMessage(
            QStringLiteral("The upper limit of the class should be larger than the lower limit. Please correct."));
        grid.SetActiveCell(1, row);
        return false;
    }
    const double frequency = GetCellDouble(grid, 3, row, 0.0, &ok3);
    // An empty frequency reads as 0 and is refused here.
    if (!ok3 || !(frequency > 0)) {
        ShowMessage(QStringLiteral("The frequency should be positive. Please check."));
        grid.SetActiveCell(3, row);
        return false;
    }
    return true;
}
