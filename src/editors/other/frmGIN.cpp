/*
 * Edits growth increment data, one observation to a grid row, with date and length at tagging in
 * columns 1 to 4 and the same at recapture in columns 5 to 8. That column order ties the code
 * together: the layout, the stored field names, the checks, the record writer and the report all
 * count on it. Reading goes from the database to cell texts and then to the grid, saving from the
 * grid to typed records handed to the GIN writer. The report shifts the grid's columns two to the
 * right.
 */
#include "editors/other/frmGIN.h"

#include "common/GridHelpers.h"
#include "common/GridLayout.h"
#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "core/MessageService.h"
#include "core/ReportStamp.h"
#include "datafiles/GINWriter.h"
#include "datafiles/LengthClasses.h"
#include "storage/Database.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

#include <algorithm>
#include <array>
#include <optional>

namespace {
constexpr int kCols = 8;
// Listed in grid column order, so entry 0 fills column 1 and entry 7 column 8. A change of order
// here needs the same change in the layout, the checks and the writer.
const char* const kFields[kCols] = {"Day1", "Month1", "Year1", "Length1", "Day2", "Month2", "Year2", "Length2"};
} // namespace

namespace {
FrameLayout growthIncrementLayout()
{
    FrameLayout f =
        EditorLayout(QStringLiteral("GIN"),
                     {ListField(QStringLiteral("Unit of length measurement"), QStringLiteral("cmbGIN0"), LengthUnits()),
                      ListField(QStringLiteral("Type of measurement"), QStringLiteral("cmbGIN1"),
                                MeasurementTypes(QStringLiteral("Others/Unknown")))});
    // Index 3 is the measurement type list, as two text fields stand before the two lists given
    // above.
    f.fields[3].besidePrevious = true;
    const QColor yellow(255, 255, 0);
    // Two passes append the same four columns, first in yellow for tagging, then with an unset
    // colour for recapture, which keeps the halves alike in limits and widths.
    for (int half = 0; half < 2; ++half) {
        const QColor back = half == 0 ? yellow : QColor();
        f.columns.push_back({QStringLiteral("Day"), 5, 0, 1, 31, false, back, QStringLiteral("31")});
        f.columns.push_back({QStringLiteral("Month"), 6, 0, 1, 12, false, back, QStringLiteral("12")});
        f.columns.push_back({QStringLiteral("Year"), 6, 0, 1800, 2100, false, back, QStringLiteral("2000")});
        f.columns.push_back({QStringLiteral("Length"), 8, 2, 0.01, 99999999.99, true, back, QStringLiteral("1000.00")});
    }
    // Lengths of fish below one unit show the digits they are written with
    // (0.00091 m, as 0.91 mm shows two decimals).
    f.lengthColumns = {4, 8};
    // Counted from 0, so this is the length unit list, whereas the length columns above are
    // counted from 1.
    f.lengthUnitField = 2;
    f.cornerTitle = QStringLiteral("Obs.");
    f.yellowBoxes = true;
    f.enterAfterTyping = true;
    f.enterMovesDown = true;
    f.printJobName = QString::fromLatin1(kProgramName) + QStringLiteral(": Growth Increment Data");
    return f;
}
} // namespace

frmGIN::frmGIN(QWidget* parent) : EditorFrame(growthIncrementLayout(), parent)
{
    // Four labels belong to the header fields; the fifth is the note created below.
    std::copy_n(HeaderLabels().begin(), 4, lblGIN.begin());
    txtGIN = {field<QLineEdit>(0), field<QLineEdit>(1)};
    cmbGIN = {field<QComboBox>(2), field<QComboBox>(3)};
    addEnterChain({txtGIN[0], txtGIN[1], cmbGIN[0], cmbGIN[1], grdData_});
    lblGIN[4] = new QLabel(QStringLiteral("(NOTE: Yellow column refers to tagging data and unshaded, i.e. white, "
                                          "refers to data at recapture.)"),
                           fra[1]);
    lblGIN[4]->setWordWrap(true);
    // Position 0 puts the note ahead of what the column already holds.
    gridColumn->insertWidget(0, lblGIN[4]);
    fitGridWidth();
}

// ------------------------------------------------------------------ checks

bool frmGIN::ValidData()
{
    // The order matters: trim the grid, refuse empty cells, then go row by row through dates,
    // their order, cell limits and growth. The first refusal ends the check, though growth
    // warnings for earlier rows may already have been shown.
    SpreadGrid& g = *grdData();
    // Trailing empty rows go, on every attempt.
    FitGridToData(*g.model(), 1);
    // Taken after the trimming, so the loops below cover just the rows that remain.
    const int n = g.MaxRows();

    if (refuseEmptyCells(n, kCols, WhollyEmptyRows::Refused))
        return false;

    // Reads day, month and year from three neighbouring columns: a first column of 5 takes 5, 6
    // and 7. The date is set only once the three texts pass, and QDate then rejects a day its
    // month lacks, such as 31 April.
    auto dateOf = [&g](int firstCol, int r, QDate& date) {
        const QString day = g.Text(firstCol, r), month = g.Text(firstCol + 1, r), year = g.Text(firstCol + 2, r);
        if (!IsValidDate(day, month, year))
            return false;
        date = QDate(ConvertTextToInteger(year), ConvertTextToInteger(month), ConvertTextToInteger(day));
        return date.isValid();
    };
    for (int r = 1; r <= n; ++r) {
        QDate tagged, recaptured;
        if (!dateOf(1, r, tagged) || !dateOf(5, r, recaptured)) {
            ShowMessage(QStringLiteral("Invalid date input for date on row %1. Please check before saving.").arg(r),
                        MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
            return false;
        }
        // Equal dates are refused too: tagging and recapture both on 10 May leave no time in which
        // to measure growth.
        if (!(tagged < recaptured)) {
            ShowMessage(QStringLiteral("The date of recapture cannot be less than or equal to date of tagging. Please "
                                       "correct row %1 before saving.")
                            .arg(r),
                        MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
            return false;
        }
        // A value the cell refuses when typed (a length at or below 0, a year
        // outside 1800 to 2100, a text that is no number) can still come from
        // a file written elsewhere; the tagging analyses refuse such lengths,
        // so the file is not written with them.
        for (int c = 1; c <= kCols; ++c)
            if (refuseOutOfRange(c, r))
                return false;
        // The lengths are compared after the limit checks, and a poor result only warns: 12.5 at
        // both dates brings the message, yet the row stays valid and the loop goes on.
        const double length1 = GetCellDouble(g, 4, r, 0);
        const double length2 = GetCellDouble(g, 8, r, 0);
        if (length1 >= length2)
            ShowMessage(
                QStringLiteral("WARNING! Growth is either stunted or virtual shrinkage occurred for observation no. ") +
                    QString::number(r),
                MsgButtons::OK, MsgIcon::Information, QStringLiteral("Warning..."));
    }
    return true;
}

// ------------------------------------------------------------------ file

void frmGIN::writeRecords(Database& db)
{
    GINFileContents contents;
    contents.Speciesname = txtGIN[0]->text();
    contents.Other_ID = txtGIN[1]->text();
    contents.Unit_Of_Measurement = cmbGIN[0]->currentText();
    contents.Type_Of_Measurement = cmbGIN[1]->currentText();
    contents.Remarks = rtxt->toPlainText();
    const SpreadGrid& g = *grdData();
    auto whole = [&g](int c, int r) { return ConvertTextToLong(g.Text(c, r)); };
    for (int r = 1; r <= g.MaxRows(); ++r) {
        // A blank month marks the row as one to leave out, whatever its other cells hold.
        if (g.Text(2, r).isEmpty())
            continue;
        GINRecord rec;
        // The columns' limits of 31 for days and 12 for months fit easily in 16 bits; years go
        // into a wider field.
        rec.Day1 = static_cast<std::int16_t>(whole(1, r));
        rec.Month1 = static_cast<std::int16_t>(whole(2, r));
        rec.Year1 = static_cast<std::int32_t>(whole(3, r));
        rec.Length1 = cellNumber(4, r, TypedPrecision::Single);
        rec.Day2 = static_cast<std::int16_t>(whole(5, r));
        rec.Month2 = static_cast<std::int16_t>(whole(6, r));
        rec.Year2 = static_cast<std::int32_t>(whole(7, r));
        rec.Length2 = cellNumber(8, r, TypedPrecision::Single);
        contents.records.push_back(rec);
    }
    WriteGINContents(db, contents);
}

// Works in two stages: the database is read here in full, and the returned function, holding
// copies of the texts and records, fills the window.
std::function<void()> frmGIN::readFile(Database& db)
{
    const Statement header = requireHeader(db, QStringLiteral("GIN"));
    const QStringList texts =
        requireTexts(header, {"Speciesname", "Other_ID", "Unit_Of_Measurement", "Type_Of_Measurement", "Remarks"});
    Statement measures = db.prepare(QStringLiteral("SELECT * FROM \"GIN_Measures\" ORDER BY rowid"));
    const auto records = readCellTexts(measures, std::vector<const char*>(std::begin(kFields), std::end(kFields)));
    // Records dated 31 February or month 13 are opened for repair, and named.
    QStringList undated;
    // Entries 0 to 2 are the tagging date and 4 to 6 the recapture date; a record with either one
    // wrong is listed once, counted from 1.
    for (std::size_t r = 0; r < records.size(); ++r)
        if (IsDateTheCalendarLacks(records[r][0].text, records[r][1].text, records[r][2].text) ||
            IsDateTheCalendarLacks(records[r][4].text, records[r][5].text, records[r][6].text))
            undated << QString::number(r + 1);
    return [=, this] {
        txtGIN[0]->setText(texts[0]);
        txtGIN[1]->setText(texts[1]);
        ShowListValue(cmbGIN[0], texts[2]);
        ShowListValue(cmbGIN[1], texts[3]);
        rtxt->setPlainText(texts[4]);
        // The grid is filled before the message appears, so the records it names are already in
        // view.
        showCellTexts(records);
        if (!undated.isEmpty())
            ShowMessage(DatesTheCalendarLacksNote(undated), MsgButtons::OK, MsgIcon::Information,
                        QStringLiteral("Invalid Data"));
    };
}

// ------------------------------------------------------------------ report

bool frmGIN::fillReport(SpreadGridModel& out)
{
    // Empty rows after the data are no part of the report; an empty cell
    // inside it is reported blank.
    const int n = lastFilledRow();
    std::vector<std::vector<QString>> values;
    if (!reportCells(n, kCols, values))
        return false;

    out.BeginUpdate();
    out.SetMaxCols(10);
    // Data occupy rows 13 to n + 12, which leaves one spare row at the end: 5 observations use
    // rows 13 to 17 of 18.
    out.SetMaxRows(n + 13);
    out.EndUpdate();
    const double widths[10] = {20, 5, 5, 7, 7, 9, 5, 7, 7, 9};
    for (int c = 1; c <= 10; ++c)
        grdOutput()->SetColWidth(c, widths[c - 1]);
    out.ChangeFormat(2, 11, 10, 12, [](CellFormat& f) {
        f.type = CellType::Static;
        f.align = CellAlign::Right;
    });
    // The lengths with the digits the grid shows them with.
    const int lengthDecimals = lengthColumnDecimals();
    // Without observations the block would run from row 13 back to row 12, so formatting is
    // skipped.
    if (n > 0)
        for (int c = 2; c <= 10; ++c) {
            // Columns 6 and 10 are the grid's length columns 4 and 8 moved by two; days, months,
            // years and the observation number get no decimals.
            const int decimals = c == 6 || c == 10 ? lengthDecimals : 0;
            out.ChangeFormat(c, 13, c, n + 12, [decimals](CellFormat& f) {
                f.type = CellType::Float;
                f.decimals = static_cast<std::int8_t>(decimals);
                f.minimum = 0;
                f.maximum = 99999999.99;
                f.align = CellAlign::Right;
            });
        }
    writeReportHeader(out, QStringLiteral("Growth Increment Data"),
                      {QStringLiteral("Species name:"), QStringLiteral("Other identifier:"),
                       QStringLiteral("Unit of measurement:"), QStringLiteral("Type of measurement:")},
                      {txtGIN[0]->text(), txtGIN[1]->text(), cmbGIN[0]->currentText(), cmbGIN[1]->currentText()});
    out.SetText(4, 11, QStringLiteral("Tagging"));
    out.SetText(8, 11, QStringLiteral("Recaptured"));
    const char* const titles[9] = {"Obs.", "Day", "Month", "Year", "Length", "Day", "Month", "Year", "Length"};
    for (int c = 2; c <= 10; ++c)
        out.SetText(c, 12, QLatin1String(titles[c - 2]));
    for (int r = 1; r <= n; ++r) {
        out.SetNumber(2, 12 + r, r);
        // The report counts from 1 and the values from 0: the tagging length of observation 1,
        // values[0][3], lands in column 6 of row 13.
        for (int c = 1; c <= kCols; ++c)
            out.SetText(2 + c, 12 + r, values[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)]);
    }
    return true;
}
