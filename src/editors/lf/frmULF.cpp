/*
 * Supplies what a sample editor needs for single measurements without classes: one grid column,
 * the header and measures writers, the report columns and a refusal of grouped file names. The
 * shared behaviour comes from LFSampleEditor, which is configured through the constructor's
 * arguments. The column title carries the chosen unit, and the report copies that title, so both
 * name the same unit.
 */
#include "editors/lf/frmULF.h"

#include "common/DbGridHelpers.h"
#include "common/GridHelpers.h"
#include "common/SpreadGrid.h"
#include "core/MessageService.h"
#include "core/ReportStamp.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
constexpr int kStartRows = 2;
// Handed to the base class and used again by writeMeasures; both must name the same table.
const QString kMeasuresTable = QStringLiteral("ULF_Measures");
} // namespace

frmULF::frmULF(QWidget* parent)
    : LFSampleEditor({QStringLiteral("ULF"),
                      kUngroupedHeaderTable,
                      kMeasuresTable,
                      {QStringLiteral("Measure")},
                      QStringLiteral("Ungrouped Length Frequencies"),
                      QString::fromLatin1(kProgramName) + QStringLiteral(": Ungrouped Length Frequencies"),
                      {18, 5, 10, 7, 10},
                      {{QStringLiteral("<measurement>"), 15, 2, kMinMeasure, kMaxMeasure, true, QColor(),
                        QStringLiteral("1000.00")}},
                      kStartRows,
                      1},
                     QStringLiteral("ULF"), parent)
{
    // activated is sent only for a choice made by the user, not for an index set by code, which is
    // why afterOpen calls UpdateMeasurementTitle itself.
    for (QComboBox* list : cmbULF)
        connect(list, &QComboBox::activated, this, [this] { UpdateMeasurementTitle(); });
    // Enter moves on: species to other identifier to the date; unit to type to the grid.
    addEnterChain({txtULF[0], txtULF[1], dtULF});
    addEnterChain({cmbULF[0], cmbULF[1], grdData_});
}

void frmULF::UpdateMeasurementTitle()
{
    cmbULF[1]->setEnabled(true);
    // Row 0 is the title row; with "cm" chosen the column reads "Length (cm)".
    grdData_->SetText(1, 0, QStringLiteral("Length (") + cmbULF[0]->currentText() + QStringLiteral(")"));
}

void frmULF::writeHeader(Database& db, const ULFHeader& header) const
{
    WriteULFHeader(db, header);
}

bool frmULF::writeMeasures(Database& db, QString* error) const
{
    // One record per measurement in grid order; an empty row between
    // measurements is no measurement and is not stored (it would read as 0).
    return SaveGridToTableNumeric(*grdData_->model(), db, kMeasuresTable, {1}, {QStringLiteral("Measure")}, 1,
                                  true, 0.0, error);
}

void frmULF::fillReportData(SpreadGridModel& out, int rows)
{
    // Row 11 takes the heading, unit included; the running numbers in column 2 and the
    // measurements in column 3 start right below it on row 12.
    out.SetText(3, 11, grdData_->Text(1, 0));
    WriteSequenceToColumn(out, 2, 1, 1, rows, 1, 12);
    CopyGridColumnsTo(*grdData_->model(), out, {1}, {3}, 1, 12);
}

bool frmULF::refuseSaveAsName(const QString& path)
{
    // The comparison is made in upper case, so "a.lfq" and "a.LFQ" are both refused. True means
    // the name was refused and the user has been told.
    if (path.right(3).toUpper() != QLatin1String("LFQ"))
        return false;
    ShowMessage(kULFSaveAsGroupedMessage, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Action not taken..."));
    return true;
}
