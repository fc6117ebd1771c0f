// The printable report of the grouped length-frequency editor: built in the
// hidden grid grdOutput, printed or saved as tab-delimited text.
#include "editors/lf/frmLFQ.h"

#include "common/NumericInput.h"
#include "common/ReportGridOutput.h"
#include "common/SpreadGrid.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "datafiles/LengthClasses.h"
#include "numerics/DataUnit.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QLineEdit>
#include <QTextEdit>

// The checks come before any output: if a class row has no readable label, the method returns
// false with out untouched. Otherwise row 12 takes the column heads and the classes follow from
// row 13, with the midlengths in column 2 and sample k in column k + 2.
bool frmLFQ::fillReport(SpreadGridModel& out)
{
    const SpreadGridModel& data = *grdData_->model();
    const int classes = data.MaxRows();
    const int samples = data.MaxCols();
    // The midlengths of the row labels; without a class layout there is no report.
    std::vector<double> midlengths(static_cast<std::size_t>(classes));
    for (int r = 1; r <= classes; ++r) {
        const QString label = data.Text(0, r).trimmed();
        // An empty label counts as a failure without being parsed, and a single bad row is enough
        // to give up the report.
        bool ok = !label.isEmpty();
        if (ok)
            midlengths[static_cast<std::size_t>(r - 1)] = ConvertTextToDouble(label, &ok);
        if (!ok)
            return false;
    }

    // With 5 samples and 20 classes the sheet has 7 columns and 34 rows; the classes take rows 13
    // to 32, which leaves two rows below them.
    const int cols = samples + 2;
    const int rows = classes + 14;
    out.BeginUpdate();
    out.SetMaxCols(cols);
    out.SetMaxRows(rows);
    out.EndUpdate();
    grdOutput_->SetColWidth(-1, 8);
    grdOutput_->SetColWidth(1, 20);
    out.ChangeFormat(2, 12, cols, 12, [](CellFormat& f) {
        f.type = CellType::Static;
        f.align = CellAlign::Right;
    });
    // With no class rows midlengths is empty, so back() must not be reached, and the row range 13
    // to 12 would run backwards.
    if (classes > 0) {
        out.ChangeFormat(2, 13, cols, classes + 12, [](CellFormat& f) {
            f.type = CellType::Number;
            f.decimals = 2;
            f.align = CellAlign::Right;
        });
        // The midlengths with two decimals, or with those of the file's
        // LengthScale (0.01250, 0.01350 for classes of 0.001 m, as 12.50 and
        // 13.50 in millimetres).
        const double width = classes > 1 ? midlengths[1] - midlengths[0] : ConvertTextToDouble(txtLFQ[3]->text());
        const int decimals = LengthScaleOf(width, midlengths.back(), UnitNamed(cmbLFQ[0]->currentText())).decimals(2);
        // This has to follow the format of the whole block, because it replaces the two decimals
        // in the midlength column alone.
        out.ChangeFormat(2, 13, 2, classes + 12, [decimals](CellFormat& f) { f.decimals = decimals; });
    }

    writeReportHeader(out, QStringLiteral("Grouped Length Frequency Data"),
                      {QStringLiteral("Species name:"), QStringLiteral("Other identifier:"),
                       QStringLiteral("Unit of measurement:"), QStringLiteral("Type of measurement:"),
                       QStringLiteral("Smallest class midlength:"), QStringLiteral("Class interval:")},
                      {txtLFQ[0]->text(), txtLFQ[1]->text(), cmbLFQ[0]->currentText(), cmbLFQ[1]->currentText(),
                       txtLFQ[2]->text(), txtLFQ[3]->text()});
    out.SetText(2, 12, QStringLiteral("ML"));
    for (int k = 1; k <= samples; ++k)
        out.SetText(k + 2, 12, data.Text(k, 0));
    for (int r = 1; r <= classes; ++r) {
        // Midlengths go in as numbers under the number format set above, while frequencies are
        // copied as the text the editor's grid gives.
        out.SetNumber(2, r + 12, midlengths[static_cast<std::size_t>(r - 1)]);
        for (int k = 1; k <= samples; ++k)
            out.SetText(k + 2, r + 12, data.Text(k, r));
    }
    return true;
}
