/*
 * Builds the editor for a set of X and Y points with a graph title and two axis labels, and moves
 * them between the window, a database and a report. A save depends on prepareSave refusing
 * half-filled rows before writeRecords stores the rest. Reading restores the points in the order
 * they were stored. The report makes its own check of the cells, which is stricter about gaps than
 * the save.
 */
#include "editors/other/frmXYF.h"

#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "core/MessageService.h"
#include "core/ReportStamp.h"
#include "storage/Database.h"

#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

namespace {
FrameLayout xyLayout()
{
    using Kind = HeaderFieldSpec::Kind;
    FrameLayout f;
    f.typeCode = QStringLiteral("XYF");
    f.windowName = QStringLiteral("frmXYF");
    f.fields = {{Kind::Text, QStringLiteral("Graph Title"), QStringLiteral("txtXYF0")},
                {Kind::Text, QStringLiteral("X-axis Label"), QStringLiteral("txtXYF1")},
                {Kind::Text, QStringLiteral("Y-axis Label"), QStringLiteral("txtXYF2")}};
    // Ranks run 1, 2, 3 in field order. They start at 1 because a rank of 0 marks an optional
    // field.
    for (std::size_t i = 0; i < f.fields.size(); ++i)
        f.fields[i].requiredRank = static_cast<int>(i) + 1;
    // Both columns share this specification, so X and Y have the same limits and differ only in
    // their titles. A zero or negative value lies below the minimum of 0.001.
    const DataColumnSpec value{QStringLiteral("X"), 7, 3, 0.001, 99999999.999, true, QColor(),
                               QStringLiteral("99999999.999")};
    f.columns = {value, value};
    f.columns[1].title = QStringLiteral("Y");
    f.dataCaption = QStringLiteral("Values");
    f.cornerTitle = QStringLiteral("Obs");
    f.enterColumn = 2;
    f.saveAs = SaveAsKind::Save;
    f.printJobName = QString::fromLatin1(kProgramName) + QStringLiteral(": XY Data File");
    return f;
}
} // namespace

frmXYF::frmXYF(QWidget* parent) : EditorFrame(xyLayout(), parent)
{
    std::copy_n(HeaderLabels().begin(), 3, lblXYF.begin());
    txtXYF = {field<QLineEdit>(0), field<QLineEdit>(1), field<QLineEdit>(2)};
    // The required-field message names the axes in lower case.
    txtXYF[1]->setToolTip(QStringLiteral("X-axis label"));
    txtXYF[2]->setToolTip(QStringLiteral("Y-axis label"));
    addEnterChain({txtXYF[0], txtXYF[1], txtXYF[2], grdData_});
    fitGridWidth();
}

bool frmXYF::prepareSave(const QString&)
{
    // A point needs both values; rows never filled are no points.
    return !refuseEmptyCells(lastFilledRow(), 2, WhollyEmptyRows::LeftOut, 1);
}

// Stores one header record, then one record per point from the top of the grid down. No row number
// is stored, so gaps close up: points in rows 1, 2 and 4 become three consecutive records.
void frmXYF::writeRecords(Database& db)
{
    db.execute(QStringLiteral("INSERT INTO \"XYF\" (\"Graph_Title\", \"X_axis\", \"Y_axis\", \"Remarks\") "
                              "VALUES (?, ?, ?, ?)"),
               {txtXYF[0]->text(), txtXYF[1]->text(), txtXYF[2]->text(), rtxt->toPlainText()});
    Statement insert = db.prepare(QStringLiteral("INSERT INTO \"XYF_Measures\" (\"X\", \"Y\") VALUES (?, ?)"));
    const SpreadGrid& g = *grdData_;
    for (int r = 1; r <= g.MaxRows(); ++r) {
        if (g.IsCellEmpty(1, r) && g.IsCellEmpty(2, r))
            continue; // an empty row (prepareSave refused every half-filled one)
        insert.bind(1, cellNumber(1, r, TypedPrecision::Single));
        insert.bind(2, cellNumber(2, r, TypedPrecision::Single));
        insert.run();
        // The one prepared statement serves all the rows and has to be reset before it is bound
        // and run again.
        insert.reset();
    }
}

std::function<void()> frmXYF::readFile(Database& db)
{
    const QStringList texts =
        requireTexts(requireHeader(db, QStringLiteral("XYF")), {"Graph_Title", "X_axis", "Y_axis", "Remarks"});
    // The rowid order is the order of insertion, which keeps the points in the sequence they had
    // in the grid.
    Statement st = db.prepare(QStringLiteral("SELECT * FROM \"XYF_Measures\" ORDER BY rowid"));
    const auto records = readCellTexts(st, {"X", "Y"});
    // The texts and records are captured by copy, so the window is filled only after both tables
    // have been read.
    return [=, this] {
        for (std::size_t i = 0; i < 3; ++i)
            txtXYF[i]->setText(texts[static_cast<int>(i)]);
        rtxt->setPlainText(texts[3]);
        showCellTexts(records);
    };
}

bool frmXYF::fillReport(SpreadGridModel& out)
{
    // Every point needs both values; empty rows after the data are left out.
    const int n = lastFilledRow();
    std::vector<std::vector<QString>> values;
    if (!reportCells(n, 2, values))
        return false;
    // An empty row between points stops the report, though a save would leave it out. With rows 1
    // and 3 filled, n is 3 and the message names the X cell of row 2. Nothing has been written to
    // out by then.
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= 2; ++c)
            if (values[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)].isEmpty()) {
                ShowMessage(QStringLiteral("The report cannot be made: the cell in %1 is empty. Please correct the "
                                           "input.")
                                .arg(cellPlace(c, r)),
                            MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
                return false;
            }

    out.BeginUpdate();
    out.SetMaxCols(4);
    // Row 10 holds the column titles and the points fill rows 11 to n + 10, with four rows after
    // them. For n = 5 the points end at row 15 of 19.
    out.SetMaxRows(n + 14);
    out.EndUpdate();
    const double widths[4] = {20, 5, 9, 9};
    for (int c = 1; c <= 4; ++c)
        grdOutput_->SetColWidth(c, widths[c - 1]);
    // This format covers the titles, points and closing rows together, so it must come before the
    // numeric formats that replace it on the point rows.
    out.ChangeFormat(2, 10, 4, n + 14, [](CellFormat& f) {
        f.type = CellType::Static;
        f.align = CellAlign::Right;
    });
    // Without points the range would run backwards, from row 11 to row 10.
    if (n > 0) {
        out.ChangeFormat(2, 11, 2, n + 10, [](CellFormat& f) {
            f.type = CellType::Float;
            f.decimals = 0;
            f.minimum = 0;
            f.maximum = 99999;
            f.align = CellAlign::Right;
        });
        out.ChangeFormat(3, 11, 4, n + 10, [](CellFormat& f) {
            f.type = CellType::Float;
            f.decimals = 3;
            f.minimum = 0.001;
            f.maximum = 9999999999.99;
            f.align = CellAlign::Right;
        });
    }
    writeReportHeader(out, QStringLiteral("XY Data File"),
                      {QStringLiteral("Graph Title:"), QStringLiteral("X-axis Label:"), QStringLiteral("Y-axis Label:")},
                      {txtXYF[0]->text(), txtXYF[1]->text(), txtXYF[2]->text()});
    out.SetText(2, 10, QStringLiteral("Obs."));
    out.SetText(3, 10, QStringLiteral("X"));
    out.SetText(4, 10, QStringLiteral("Y"));
    // Grid rows count from 1 and the vectors from 0, so point 1 is read from values[0] and lands
    // in row 11.
    for (int r = 1; r <= n; ++r) {
        out.SetNumber(2, 10 + r, r);
        out.SetText(3, 10 + r, values[static_cast<std::size_t>(r - 1)][0]);
        out.SetText(4, 10 + r, values[static_cast<std::size_t>(r - 1)][1]);
    }
    return true;
}
