#include "editors/other/MidlengthSeriesEditor.h"

#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "datafiles/LengthClasses.h"
#include "storage/Database.h"

#include <algorithm>
#include <cmath>

MidlengthSeriesEditor::MidlengthSeriesEditor(FrameLayout layout, bool fillFirstRows, QWidget* parent)
    : EditorFrame(std::move(layout), parent), fillFirstRows_(fillFirstRows)
{
}

std::optional<float> MidlengthSeriesEditor::Mid(int row) const
{
    if (row < 1 || row > grdData_->MaxRows())
        return std::nullopt;
    const QString text = grdData_->Text(1, row).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const float value = ConvertTextToSingle(text, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

namespace {
// The decimals of the shortest text of a 32-bit number (0.0125: 4), as the
// readers of the files take it.
int WrittenDecimals(float value)
{
    const QString text = SingleToText(value);
    const QString point = GetDecimalSeparator();
    const qsizetype at = text.indexOf(point);
    if (at < 0)
        return 0;
    int decimals = 0;
    for (qsizetype i = at + point.size(); i < text.size() && text[i].isDigit(); ++i)
        ++decimals;
    return decimals;
}
} // namespace

int MidlengthSeriesEditor::midDecimals() const
{
    const int least = Layout().columns.front().decimals;
    const auto first = Mid(1), second = Mid(2);
    if (!first || !second)
        return least;
    // As many as tell the classes apart, and at least as many as rows 1 and
    // 2 hold: the series writes each midlength as text, and
    // 0.0155 of classes of 0.0015 written as 0.016 would leave them unevenly spaced.
    const int written = std::max(WrittenDecimals(*first), WrittenDecimals(*second));
    return std::min(
        std::max(MidlengthDecimals(static_cast<double>(*second) - *first, *first, lengthUnit(), least), written), 9);
}

void MidlengthSeriesEditor::showMidDecimals()
{
    if (grdData_->MaxRows() >= 1)
        grdData_->model()->SetDecimals(1, 1, 1, grdData_->MaxRows(), midDecimals());
}

bool MidlengthSeriesEditor::setMid(int row, float value)
{
    const DataColumnSpec& spec = Layout().columns.front();
    // The limits are those of typing, with the rounding of the midlengths shown.
    const int decimals = midDecimals();
    const QString text = QString::number(static_cast<double>(value), 'f', decimals);
    const double shown = text.toDouble();
    if (!std::isfinite(value) || shown < spec.minimum || shown > spec.maximum)
        return false;
    grdData_->model()->SetText(1, row, text);
    return true;
}

void MidlengthSeriesEditor::formatRows(int first, int last)
{
    EditorFrame::formatRows(first, last);
    last = std::min(last, grdData_->MaxRows());
    if (last >= first && last >= 1) {
        // Classes narrower than the column's decimals show as many as tell them apart.
        const int decimals = midDecimals();
        if (decimals != Layout().columns.front().decimals)
            grdData_->model()->SetDecimals(1, std::max(first, 1), 1, last, decimals);
    }
    if (last >= 3 && last >= first)
        grdData_->model()->SetBackColor(1, std::max(first, 3), 1, last, kSeriesYellow);
}

void MidlengthSeriesEditor::colourSeries()
{
    formatRows(1, grdData_->MaxRows());
}

void MidlengthSeriesEditor::advance()
{
    const int before = grdData_->MaxRows();
    EditorFrame::advance();
    // A new row is entered at its midlength: the series rule runs as for any
    // cell entered there (adding the rows resets the grid's active cell, so
    // the grid itself reports no move).
    if (grdData_->MaxRows() > before)
        leaveCell(0, 0, 1, grdData_->MaxRows(), nullptr);
}

void MidlengthSeriesEditor::leaveCell(int, int, int newCol, int newRow, bool*)
{
    if (newCol != 1 || newRow <= 2 || isLoading())
        return;
    if (!Mid(newRow)) {
        if (fillFirstRows_) {
            if (grdData_->Text(1, 1).trimmed().isEmpty())
                setMid(1, 1.0F);
            if (grdData_->Text(1, 2).trimmed().isEmpty())
                setMid(2, 1.0F);
        }
        const auto first = Mid(1), second = Mid(2), above = Mid(newRow - 1);
        if (first && second && above)
            setMid(newRow, *above + (*second - *first));
    }
    // The midlengths after row 2 follow the series: the user lands on the value.
    grdData_->SetActiveCell(2, newRow);
}

void MidlengthSeriesEditor::cellChanged(int col, int row)
{
    if (col != 1 || (row != 1 && row != 2))
        return;
    const auto first = Mid(1), second = Mid(2);
    if (!first || !second)
        return;
    // The step sets the decimals every midlength is shown with.
    showMidDecimals();
    if (grdData_->MaxRows() <= 2)
        return;
    const float step = *second - *first;
    float previous = *second;
    for (int r = 3; r <= grdData_->MaxRows(); ++r) {
        const float next = previous + step;
        if (!setMid(r, next))
            break;
        previous = *Mid(r);
    }
}

int MidlengthSeriesEditor::lastRowToSave() const
{
    const SpreadGrid& g = *grdData_;
    for (int r = g.MaxRows(); r >= 1; --r)
        if (!g.IsCellEmpty(2, r) || (r <= 2 && !g.IsCellEmpty(1, r)))
            return r;
    return 0;
}

bool MidlengthSeriesEditor::prepareSave(const QString&)
{
    // An empty midlength is no 0, and a class dropped for want of its value
    // would leave a gap in classes that the readers take as evenly spaced.
    return !refuseEmptyCells(lastRowToSave(), 2, WhollyEmptyRows::LeftOut, 1);
}

std::vector<MidlengthSeriesEditor::Measure> MidlengthSeriesEditor::measuresToSave() const
{
    std::vector<Measure> measures;
    const SpreadGrid& g = *grdData_;
    for (int r = 1; r <= g.MaxRows(); ++r) {
        if (g.IsCellEmpty(2, r))
            continue; // an empty row, or one the series ran on to
        measures.push_back({r, cellNumber(1, r, TypedPrecision::Single), cellNumber(2, r, TypedPrecision::Single)});
    }
    return measures;
}

void MidlengthSeriesEditor::writeMeasures(Database& db, const QString& table, const char* valueField) const
{
    writeMeasures(db, table, valueField, measuresToSave());
}

void MidlengthSeriesEditor::writeMeasures(Database& db, const QString& table, const char* valueField,
                                          const std::vector<Measure>& measures) const
{
    Statement insert = db.prepare(QStringLiteral("INSERT INTO %1 (\"Length\", %2) VALUES (?, ?)")
                                      .arg(QuoteIdentifier(table), QuoteIdentifier(QLatin1String(valueField))));
    for (const Measure& m : measures) {
        insert.bind(1, m.length);
        insert.bind(2, m.value);
        insert.run();
        insert.reset();
    }
}

StoredRecords MidlengthSeriesEditor::readMeasures(Database& db, const QString& table,
                                                                      const char* valueField) const
{
    Statement st = db.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QuoteIdentifier(table)));
    return readCellTexts(st, {"Length", valueField});
}

void MidlengthSeriesEditor::showMeasures(const StoredRecords& records)
{
    showCellTexts(records);
    colourSeries();
}

bool MidlengthSeriesEditor::fillSeriesReport(SpreadGridModel& out, const SeriesReport& report)
{
    const int n = grdData_->MaxRows();
    std::vector<std::vector<QString>> values;
    if (!reportCells(n, 2, values))
        return false;
    out.BeginUpdate();
    out.SetMaxCols(4);
    out.SetMaxRows(n + 14);
    out.EndUpdate();
    for (int c = 1; c <= 4; ++c)
        grdOutput_->SetColWidth(c, report.widths[c - 1]);
    out.ChangeFormat(2, 12, 4, n + 14, [](CellFormat& f) {
        f.type = CellType::Static;
        f.align = CellAlign::Right;
    });
    if (n > 0) {
        auto floatCells = [&out, n](int col, int decimals, double minimum, double maximum) {
            out.ChangeFormat(col, 13, col, n + 12, [=](CellFormat& f) {
                f.type = CellType::Float;
                f.decimals = static_cast<std::int8_t>(decimals);
                f.minimum = minimum;
                f.maximum = maximum;
                f.align = CellAlign::Right;
            });
        };
        floatCells(2, 0, 0, 99999);
        floatCells(3, std::max(report.lengthDecimals, midDecimals()), 0, report.lengthMaximum);
        floatCells(4, report.valueDecimals, report.valueMinimum, report.valueMaximum);
    }
    writeReportHeader(out, report.title, report.labels, report.values);
    out.SetText(2, 12, QStringLiteral("Obs."));
    out.SetText(3, 12, Layout().columns[0].title);
    out.SetText(4, 12, Layout().columns[1].title);
    for (int r = 1; r <= n; ++r) {
        const auto& row = values[static_cast<std::size_t>(r - 1)];
        if (report.onlyRowsWithValue && row[1].isEmpty())
            continue;
        out.SetNumber(2, 12 + r, r);
        for (int c = 0; c < 2; ++c)
            out.SetText(3 + c, 12 + r, row[static_cast<std::size_t>(c)]);
    }
    return true;
}
