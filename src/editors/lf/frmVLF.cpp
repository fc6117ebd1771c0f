#include "editors/lf/frmVLF.h"

#include "common/DbGridHelpers.h"
#include "common/FrequencyGrid.h"
#include "common/GridHelpers.h"
#include "common/SpreadGrid.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "core/ReportStamp.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {
const QString kMeasuresTable = QStringLiteral("VLF_Measures");
constexpr int kFrom = 1;
constexpr int kTo = 2;
constexpr int kFrequency = 3;
// A new class starts this far above the upper limit of the class before it.
constexpr double kClassStep = 0.01;
} // namespace

QString ProjectWebAddress()
{
    // The project's page that comes with the program, as Help, on the Web shows it.
    return QUrl::fromLocalFile(QDir(ProgramFolder()).filePath(QStringLiteral("Help/web.html"))).toString();
}

QString VLFSaveAsGroupedMessage()
{
    return QStringLiteral("The module is missing. Please contact the authors or visit the project website at ") +
           ProjectWebAddress() + QStringLiteral(" to download module.");
}

frmVLF::frmVLF(QWidget* parent)
    : LFSampleEditor({QStringLiteral("VLF"),
                      kVariableHeaderTable,
                      kMeasuresTable,
                      {QStringLiteral("Length1"), QStringLiteral("Length2"), QStringLiteral("Frequency")},
                      QStringLiteral("Variable Class Grouping of Length Frequencies"),
                      QString::fromLatin1(kProgramName) + QStringLiteral(": Variable class grouping of LF"),
                      {18, 5, 7, 7, 10},
                      {{QStringLiteral("From"), 7, 2, kMinMeasure, kMaxMeasure, true, QColor(), QStringLiteral("1000.00")},
                       {QStringLiteral("To"), 7, 2, kMinMeasure, kMaxMeasure, true, QColor(), QStringLiteral("1000.00")},
                       {QStringLiteral("Frequency"), 10, 2, kMinMeasure, kMaxMeasure, true, QColor(),
                        QStringLiteral("10000.00")}},
                      1},
                     QStringLiteral("VLF"), parent)
{
    chkDecimal = new QCheckBox(QStringLiteral("Display decimal position"), fraVLF[1]);
    chkDecimal->setChecked(false);
    gridColumn->insertWidget(0, chkDecimal);
    connect(chkDecimal, &QCheckBox::clicked, this, [this] { formatRows(1, grdData_->MaxRows()); });
    // The first row shows every column with 2 decimals, whatever the check box says.
    EditorFrame::formatRows(1, 1);
}

void frmVLF::formatRows(int first, int last)
{
    EditorFrame::formatRows(first, last);
    SpreadGridModel& m = *grdData_->model();
    last = std::min(last, m.MaxRows());
    if (first < 1 || first > last || !chkDecimal)
        return;
    const auto frequencyDecimals = static_cast<std::int8_t>(chkDecimal->isChecked() ? 2 : 0);
    m.ChangeFormat(kFrequency, first, kFrequency, last, [frequencyDecimals](CellFormat& f) { f.decimals = frequencyDecimals; });
}

// ------------------------------------------------------------- fill rules

bool frmVLF::fillCell(int col, int row, float value)
{
    if (!grdData_->IsCellEmpty(col, row))
        return false;
    grdData_->SetText(col, row, SingleText(value));
    markUnsaved();
    return true;
}

void frmVLF::CheckCellValues(std::int32_t& col, std::int32_t& row)
{
    if (row < 1 || row > grdData_->MaxRows())
        return;
    bool ok = true;
    switch (col) {
    case kFrom:
        if (!grdData_->IsCellEmpty(kFrom, row))
            break;
        if (row == 1) {
            fillCell(kFrom, row, 0.0f);
        } else if (!grdData_->IsCellEmpty(kTo, row - 1)) {
            // The class before must end in a number for this class to follow it.
            const double before = GetCellDouble(*grdData_, kTo, row - 1, 0.0, &ok);
            if (ok)
                fillCell(kFrom, row, static_cast<float>(before + kClassStep));
        }
        break;
    case kTo:
        if (grdData_->IsCellEmpty(kTo, row) && !grdData_->IsCellEmpty(kFrom, row)) {
            const float from = GetCellSingle(*grdData_, kFrom, row, 0.0f, &ok);
            if (ok)
                fillCell(kTo, row, std::floor(from + 1.0f));
        }
        fillCell(kFrequency, row, 1.0f);
        break;
    default:
        break;
    }
}

void frmVLF::leaveCell(int col, int row, int, int newRow, bool* cancel)
{
    CheckCellValues(col, row);
    // No moving into the empty rows below the data.
    if (newRow > std::max(1, grdData_->DataRowCnt() + 1))
        *cancel = true;
}

bool frmVLF::gridEnter()
{
    const int col = grdData_->ActiveCol();
    const int row = grdData_->ActiveRow();
    if (col < 1 || row < 1)
        return false;
    if (col == grdData_->MaxCols() && row == grdData_->MaxRows()) {
        advance();
        return true;
    }
    if (col == kFrequency) {
        // The next class starts 0.01 above this one's upper limit, unless
        // its lower limit has been entered already.
        bool ok = true;
        const double upper = GetCellDouble(*grdData_, kTo, row, 0.0, &ok);
        if (ok && !grdData_->IsCellEmpty(kTo, row))
            fillCell(kFrom, row + 1, static_cast<float>(upper + kClassStep));
        grdData_->SetActiveCell(kFrom, row + 1);
        return true;
    }
    // Enter moves on to the next cell of the row.
    grdData_->SetActiveCell(col + 1, row);
    return true;
}

void frmVLF::advance()
{
    commitOpenCell();
    // The class last entered must be whole before the next one is added.
    if (!ValidateVLFGrid(*grdData_, -1))
        return;
    bool ok = true;
    const double upper = GetCellDouble(*grdData_, kTo, grdData_->MaxRows(), 0.0, &ok);
    const int row = grdData_->MaxRows() + 1;
    grdData_->SetMaxRows(row);
    formatRows(row, row);
    if (ok)
        grdData_->SetText(kFrom, row, SingleText(static_cast<float>(upper + kClassStep)));
    markUnsaved();
    grdData_->SetActiveCell(kFrom, row);
}

// ------------------------------------------------------------------- save

bool frmVLF::prepareSave(const QString&)
{
    // Every class that will be stored (one with a frequency) must have both
    // limits, an empty one being no 0, and its upper limit above its lower limit.
    const int rows = grdData_->DataRowCnt();
    const auto stored = [this](int r) {
        bool ok = true;
        const double frequency = GetCellDouble(*grdData_, kFrequency, r, 0.0, &ok);
        return !(ok && frequency == 0.0);
    };
    if (refuseEmptyCells(rows, kTo, WhollyEmptyRows::LeftOut, 1, stored))
        return false;
    for (int r = 1; r <= rows; ++r)
        if (stored(r) && !ValidateVLFGrid(*grdData_, r))
            return false;
    return true;
}

void frmVLF::writeHeader(Database& db, const ULFHeader& header) const
{
    WriteVLFHeader(db, header);
}

bool frmVLF::writeMeasures(Database& db, QString* error) const
{
    // Classes without a frequency are not stored.
    return SaveGridToTableNumeric(*grdData_->model(), db, kMeasuresTable, {kFrom, kTo, kFrequency},
                                  {QStringLiteral("Length1"), QStringLiteral("Length2"), QStringLiteral("Frequency")},
                                  kFrequency, true, 0.0, error);
}

void frmVLF::fillReportData(SpreadGridModel& out, int rows)
{
    const char* const titles[3] = {"From", "To", "Frequency"};
    for (int c = 0; c < 3; ++c)
        out.SetText(c + 3, 11, QLatin1String(titles[c]));
    for (int i = 1; i <= rows; ++i) {
        out.SetNumber(2, 11 + i, i);
        for (int c = kFrom; c <= kFrequency; ++c) {
            // As the grid shows it (reportText); an empty cell stays empty.
            bool ok = true;
            const QString text = reportText(c, i, &ok);
            if (ok)
                out.SetText(c + 2, 11 + i, text);
        }
    }
}

// ---------------------------------------------------------------- save as

bool frmVLF::refuseSaveAsName(const QString& path)
{
    if (path.right(3).toUpper() != QLatin1String("LFQ"))
        return false;
    ShowMessage(VLFSaveAsGroupedMessage(), MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Missing Module..."));
    return true;
}
