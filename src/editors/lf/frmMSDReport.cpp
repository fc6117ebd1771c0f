// The printable report of the means-and-s.d. editor: built in the hidden grid
// grdOutput, printed or saved as tab-delimited text.
#include "editors/lf/frmMSD.h"

#include "common/NumericInput.h"
#include "common/ReportGridOutput.h"
#include "common/SpreadGrid.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "numerics/DataUnit.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QLineEdit>
#include <QTextEdit>

#include <algorithm>

bool frmMSD::fillReport(SpreadGridModel& out)
{
    const SpreadGridModel& data = *grdData_->model();
    const int n = data.MaxRows();
    const int rows = n + 14;

    out.BeginUpdate();
    out.SetMaxCols(7);
    out.SetMaxRows(rows);
    out.EndUpdate();
    const double widths[7] = {20, 5, 5, 5, 5, 7, 9};
    for (int c = 1; c <= 7; ++c)
        grdOutput_->SetColWidth(c, widths[c - 1]);
    out.ChangeFormat(2, 12, 7, rows, [](CellFormat& f) {
        f.type = CellType::Static;
        f.align = CellAlign::Right;
    });
    // Means and s.d.s with the decimals of the file's LengthScale (two, five
    // for means in metres below one metre, as millimetres print two), so
    // that 0.24970 and 0.25010 m are not both printed as 0.250.
    const int decimals[8] = {0, 0, 0, 0, 0, 0, meanDecimals(), meanDecimals()}; // by column
    for (int c = 2; c <= 7; ++c)
        out.ChangeFormat(c, 13, c, rows, [&decimals, c](CellFormat& f) {
            f.type = CellType::Number;
            f.decimals = static_cast<std::int8_t>(decimals[c]);
            f.align = CellAlign::Right;
        });

    writeReportHeader(out, QStringLiteral("Mean Lengths and Standard Deviation"),
                      {QStringLiteral("Species name:"), QStringLiteral("Other identifier:"),
                       QStringLiteral("Unit of measurement:")},
                      {txtMSD[0]->text(), txtMSD[1]->text(), cmbMSD[0]->currentText()});
    const char* const titles[6] = {"Obs.", "Day", "Month", "Year", "Mean", "s.d."};
    for (int c = 2; c <= 7; ++c)
        out.SetText(c, 12, QLatin1String(titles[c - 2]));

    // Every row up to the last one with a mean, as the window shows it; the
    // window's grid is left as it is.
    const int last = lastRowWithMean();
    for (int r = 1; r <= last; ++r) {
        out.SetNumber(2, r + 12, r);
        // As the grid shows it (reportText), a cell that is no number left blank.
        for (int c = 1; c <= 5; ++c) {
            bool ok = false;
            const QString text = reportText(c, r, &ok);
            if (ok)
                out.SetText(c + 2, r + 12, text);
        }
    }
    return true;
}
