#include "analyses/growth_lf/ElefanOutput.h"

#include "common/SpreadGrid.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "graphics/PictureArea.h"
#include "graphics/PrintDialogService.h"

#include <QPrinter>
#include <QSaveFile>

namespace {
const QString kDataSaved = QStringLiteral("Data Saved");
const QString kNotSaved = QStringLiteral("Data Not Saved");

void ReportNotSaved(const QString& what, const QString& fileName)
{
    ShowMessage(what + QStringLiteral(" could not be saved in ") + fileName +
                    QStringLiteral(". Please check the file name and the folder and try again."),
                MsgButtons::OK, MsgIcon::Exclamation, kNotSaved);
}

void ReportPrintFailure()
{
    ShowMessage(QStringLiteral("The report could not be printed. Please check the printer and try again."),
                MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Print Failed"));
}

void SaveKScanPlot(const PictureArea& picture)
{
    const QString fileName =
        GetSaveFileName(QStringLiteral("Save image..."), QStringLiteral("Windows Bitmap (*.bmp);;All files (*.*)"));
    if (fileName.isEmpty())
        return;
    if (!picture.saveBitmap(fileName)) {
        ReportNotSaved(QStringLiteral("The K-scan plot"), fileName);
        return;
    }
    ShowMessage(QStringLiteral("The K-scan plot was saved in ") + fileName + QStringLiteral("."), MsgButtons::OK,
                MsgIcon::Information, kDataSaved);
}

void SaveSurfaceTable(const std::vector<QStringList>& cells)
{
    const QString fileName =
        GetSaveFileName(QStringLiteral("Save table..."), QStringLiteral("Tab Delimited File (*.tab);;All files (*.*)"));
    if (fileName.isEmpty())
        return;
    if (!WriteTextFile(fileName, SurfaceReportText(cells))) {
        ReportNotSaved(QStringLiteral("The response surface table"), fileName);
        return;
    }
    ShowMessage(QStringLiteral("The response surface table was saved in ") + fileName + QStringLiteral("."),
                MsgButtons::OK, MsgIcon::Information, kDataSaved);
}
} // namespace

bool WriteTextFile(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void FillSurfaceReportGrid(SpreadGrid& grid, const std::vector<QStringList>& cells)
{
    SpreadGridModel& model = grid;
    model.BeginUpdate();
    model.ClearRange(-1, -1, -1, -1, false);
    model.SetMaxCols(kSurfaceReportColumns);
    model.SetMaxRows(kSurfaceReportRows);
    model.SetCellType(1, 13, kSurfaceReportColumns, kSurfaceReportRows, CellType::Number);
    model.SetDecimals(1, 13, kSurfaceReportColumns, kSurfaceReportRows, 2);
    model.SetDecimals(2, 14, kSurfaceReportColumns, kSurfaceReportRows, 3);
    model.SetCellType(1, 13, 1, 13, CellType::Static);
    const QColor buttonFace(240, 240, 240);
    model.SetBackColor(1, 13, kSurfaceReportColumns, 13, buttonFace);
    model.SetBackColor(1, 13, 1, kSurfaceReportRows, buttonFace);
    for (int r = 1; r <= kSurfaceReportRows && r <= static_cast<int>(cells.size()); ++r) {
        const QStringList& row = cells[static_cast<std::size_t>(r - 1)];
        for (int c = 1; c <= kSurfaceReportColumns && c <= row.size(); ++c)
            if (!row.at(c - 1).isEmpty())
                model.SetText(c, r, row.at(c - 1));
    }
    model.EndUpdate();
}

void OutputELEFANResults(const PictureArea& picture, std::unique_ptr<frmOutELEFAN1> report, int mode,
                         SpreadGrid& grdOutELEFAN1, const SurfaceReportInput& surface)
{
    if (mode == kOutputKScan || mode == kOutputSurface) {
        QPrinter printer;
        const PrintChoice choice = ShowPrinterDialog(printer);
        if (mode == kOutputKScan) {
            if (choice == PrintChoice::SaveAsBitmap) {
                SaveKScanPlot(picture);
            } else if (choice == PrintChoice::Print && report) {
                report->picOut(0)->setPicture(picture.image());
                if (!report->PrintForm(printer))
                    ReportPrintFailure();
            }
        } else if (choice != PrintChoice::Cancel && surface.surface) {
            const std::vector<QStringList> cells = BuildSurfaceReportCells(surface);
            FillSurfaceReportGrid(grdOutELEFAN1, cells);
            if (choice == PrintChoice::SaveAsBitmap)
                SaveSurfaceTable(cells);
            else if (grdOutELEFAN1.PrintSheet(printer) <= 0)
                ReportPrintFailure();
        }
    }
    if (report) {
        report->close();
        report.reset();
    }
}
