#include "editors/lf/frmULF.h"

#include "common/DbGridHelpers.h"
#include "common/GridHelpers.h"
#include "common/SpreadGrid.h"
#include "core/MessageService.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
constexpr int kStartRows = 2;
const QString kMeasuresTable = QStringLiteral("ULF_Measures");
} // namespace

frmULF::frmULF(QWidget* parent)
    : LFSampleEditor({QStringLiteral("ULF"),
                      kUngroupedHeaderTable,
                      kMeasuresTable,
                      {QStringLiteral("Measure")},
                      QStringLiteral("Ungrouped Length Frequencies"),
                      QStringLiteral("Tanvo 2: Ungrouped Length Frequencies"),
                      {18, 5, 10, 7, 10}},
                     QStringLiteral("ULF"), parent)
{
    setObjectName(QStringLiteral("frmULF"));
    SpreadGridModel& m = *grdData_->model();
    m.SetMaxCols(1);
    m.SetMaxRows(kStartRows);
    m.SetText(0, 0, QStringLiteral("Obs"));
    m.SetText(1, 0, QStringLiteral("<measurement>"));
    grdData_->SetColWidth(1, 15);
    grdData_->SetRowHeight(0, 12);
    formatDataCells();
    fitGridWidth();

    for (QComboBox* list : cmbULF)
        connect(list, &QComboBox::activated, this, [this] { UpdateMeasurementTitle(); });
    for (QWidget* w : {static_cast<QWidget*>(txtULF[0]), static_cast<QWidget*>(txtULF[1]),
                       static_cast<QWidget*>(cmbULF[0]), static_cast<QWidget*>(cmbULF[1])})
        w->installEventFilter(this);
}

void frmULF::formatDataCells()
{
    grdData_->model()->ChangeFormat(1, 1, 1, grdData_->MaxRows(), [](CellFormat& f) {
        f.type = CellType::Float;
        f.decimals = 2;
        f.minimum = kMinMeasure;
        f.maximum = kMaxMeasure;
        f.align = CellAlign::Right;
    });
}

void frmULF::UpdateMeasurementTitle()
{
    cmbULF[1]->setEnabled(true);
    grdData_->SetText(1, 0, QStringLiteral("Length (") + cmbULF[0]->currentText() + QStringLiteral(")"));
}

bool frmULF::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched != grdData_) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter moves on: species to other identifier to the date;
            // unit to type to the grid.
            QWidget* next = watched == txtULF[0]   ? static_cast<QWidget*>(txtULF[1])
                            : watched == txtULF[1] ? static_cast<QWidget*>(dtULF)
                            : watched == cmbULF[0] ? static_cast<QWidget*>(cmbULF[1])
                            : watched == cmbULF[1] ? static_cast<QWidget*>(grdData_)
                                                   : nullptr;
            if (next) {
                next->setFocus();
                return true;
            }
        }
    }
    return LFSampleEditor::eventFilter(watched, event);
}

bool frmULF::gridEnter()
{
    // Enter moves one measurement down; beyond the last row it adds one.
    const int row = grdData_->ActiveRow();
    if (row >= grdData_->MaxRows())
        gridAdvance();
    else
        grdData_->SetActiveCell(1, row + 1);
    return true;
}

void frmULF::gridAdvance()
{
    grdData_->SetMaxRows(grdData_->MaxRows() + 1);
    formatDataCells();
    grdData_->SetActiveCell(1, grdData_->MaxRows());
}

void frmULF::writeHeader(Database& db, const ULFHeader& header) const
{
    WriteULFHeader(db, header);
}

bool frmULF::writeMeasures(const QString& path, QString* error) const
{
    // One record per measurement in grid order; an empty row between
    // measurements is no measurement and is not stored (it would read as 0).
    return SaveGridToTableNumeric(*grdData_->model(), path, kMeasuresTable, {1}, {QStringLiteral("Measure")}, 1,
                                  true, 0.0, error);
}

void frmULF::fillReportData(SpreadGridModel& out, int rows)
{
    out.SetText(3, 11, grdData_->Text(1, 0));
    WriteSequenceToColumn(out, 2, 1, 1, rows, 1, 12);
    CopyGridColumnsTo(*grdData_->model(), out, {1}, {3}, 1, 12);
}

bool frmULF::SaveFileAs(const QString& path)
{
    QString target = path.trimmed();
    if (target.isEmpty())
        return false;
    if (target.right(3).toUpper() == QLatin1String("LFQ")) {
        ShowMessage(kULFSaveAsGroupedMessage, MsgButtons::OK, MsgIcon::Exclamation,
                    QStringLiteral("Action not taken..."));
        return false;
    }
    // The file gets the type's extension whatever was typed.
    if (target.right(3).toUpper() != QLatin1String("ULF"))
        target += QStringLiteral(".ulf");
    if (!saveTo(target))
        return false;
    SetCaption(target);
    return true;
}
