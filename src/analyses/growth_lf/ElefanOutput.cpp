/*
 * Carries out the Print button for the K-scan plot and the response surface: confirm that the
 * sources are current, ask whether to print or save, then write the file or paint the page. The
 * surface travels as rows of text cells, built once per output and shared by the grid, the text
 * file and the printed page. Cells are addressed by column first and row second, both from 1,
 * while the underlying lists start at 0. The report is owned here and is destroyed on return,
 * whichever way the output ends.
 */
#include "analyses/growth_lf/ElefanOutput.h"

#include "common/ExportFile.h"
#include "common/SpreadGrid.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "graphics/PictureArea.h"
#include "graphics/PlotOutput.h"
#include "graphics/PrintDialogService.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace {
const QString kDataSaved = QStringLiteral("Data Saved");

void SaveKScanPlot(const PictureArea& picture)
{
    const QString fileName =
        GetSaveFileName(QStringLiteral("Save image..."), QStringLiteral("Windows Bitmap (*.bmp);;All files (*.*)"));
    // An empty name means that the dialog was cancelled, so nothing is written or confirmed.
    if (fileName.isEmpty())
        return;
    if (!picture.saveBitmap(fileName))
        return; // the export routine has said why
    ShowMessage(QStringLiteral("The K-scan plot was saved in ") + fileName + QStringLiteral("."), MsgButtons::OK,
                MsgIcon::Information, kDataSaved);
}

void SaveSurfaceTable(const std::vector<QStringList>& cells)
{
    const QString fileName =
        GetSaveFileName(QStringLiteral("Save table..."), QStringLiteral("Tab Delimited File (*.tab);;All files (*.*)"));
    if (fileName.isEmpty())
        return;
    if (!WriteExportFile(fileName, ExportKind::Export, SurfaceReportText(cells).toUtf8()))
        return; // the export routine has said why
    ShowMessage(QStringLiteral("The response surface table was saved in ") + fileName + QStringLiteral("."),
                MsgButtons::OK, MsgIcon::Information, kDataSaved);
}
} // namespace

void OutputSearchReport(std::unique_ptr<frmOutELEFAN1> report)
{
    PrintReport(std::move(report), PrinterDialogKind::Print);
}

PrintOrSaveQuestion KScanOutputQuestion()
{
    return {QStringLiteral("Print the report with the K-scan plot, or save the plot as a BMP image?"),
            QStringLiteral("&Save as Bitmap...")};
}

PrintOrSaveQuestion SurfaceOutputQuestion()
{
    return {QStringLiteral("Print the response surface table, or save it as a tab-delimited text file?"),
            QStringLiteral("&Save as Table...")};
}

bool PrintSurfaceReport(QPrinter& printer, const std::vector<QStringList>& cells)
{
    // Row 2, column 1 of the table; value() gives an empty name where that row has no cells.
    printer.setDocName(cells.size() > 1 ? cells[1].value(0) : QString()); // the method's name
    // The main window's printer serves every window: its orientation is put
    // back once the surface is printed.
    const QPageLayout::Orientation orientation = printer.pageLayout().orientation();
    // Puts the orientation back on every way out, a failed begin included. It is declared before
    // the painter, so it is destroyed after it and never changes the page while the painter is
    // alive.
    struct Restore {
        QPrinter& printer;
        QPageLayout::Orientation orientation;
        ~Restore() { printer.setPageOrientation(orientation); }
    } restore{printer, orientation};
    // Set before the painter begins and before the page is measured, since the printable rectangle
    // depends on the orientation.
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Page size and font metrics are both taken in the printer's own pixels, so they can be
    // compared directly when the scale is worked out.
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QFontMetricsF fm(painter.font(), painter.device());
    const double line = fm.height() * 1.4;
    const double pad = fm.averageCharWidth() * 0.6;
    // The rows above this one are header lines and the rest is the table. FillSurfaceReportGrid
    // formats from the same row 13, so the two must change together with the layout of the cells.
    constexpr int kFirstTableRow = 13;
    // Gives an empty string for a row or column that does not exist, so short rows print as blank
    // cells.
    const auto text = [&](int c, int r) -> QString {
        if (r < 1 || r > static_cast<int>(cells.size()))
            return QString();
        return cells[static_cast<std::size_t>(r - 1)].value(c - 1);
    };

    // Header lines: the texts of column 1, and those of column 6 beside them.
    double leftWidth = 0, rightWidth = 0;
    for (int r = 1; r < kFirstTableRow; ++r) {
        leftWidth = std::max(leftWidth, fm.horizontalAdvance(text(1, r)));
        rightWidth = std::max(rightWidth, fm.horizontalAdvance(text(6, r)));
    }
    leftWidth += 4 * pad;
    // The table: each column as wide as its widest text.
    std::vector<double> widths(kSurfaceReportColumns + 1, 0.0);
    double tableWidth = 0;
    for (int c = 1; c <= kSurfaceReportColumns; ++c) {
        for (int r = kFirstTableRow; r <= kSurfaceReportRows; ++r)
            widths[static_cast<std::size_t>(c)] =
                std::max(widths[static_cast<std::size_t>(c)], fm.horizontalAdvance(text(c, r)) + 2 * pad);
        tableWidth += widths[static_cast<std::size_t>(c)];
    }
    const double width = std::max(tableWidth, leftWidth + rightWidth);
    const double height = line * kSurfaceReportRows;
    // The smaller ratio wins and 1.0 caps it, so a small table is not enlarged. A table 1500 wide
    // and 600 high on a page of 1000 by 700 is scaled by 0.67. Everything below is drawn in
    // unscaled units.
    const double scale = std::min({1.0, page.width() / width, page.height() / height});
    painter.scale(scale, scale);

    for (int r = 1; r < kFirstTableRow; ++r) {
        const double y = (r - 1) * line;
        painter.drawText(QRectF(0, y, leftWidth, line), Qt::AlignLeft | Qt::AlignVCenter, text(1, r));
        painter.drawText(QRectF(leftWidth, y, rightWidth + pad, line), Qt::AlignLeft | Qt::AlignVCenter, text(6, r));
    }
    const QColor headingBack(240, 240, 240);
    for (int r = kFirstTableRow; r <= kSurfaceReportRows; ++r) {
        // Header and table share one line grid: row 13 starts 12 lines down, right under the last
        // header line.
        const double y = (r - 1) * line;
        double x = 0;
        for (int c = 1; c <= kSurfaceReportColumns; ++c) {
            const QRectF cell(x, y, widths[static_cast<std::size_t>(c)], line);
            // The heading row and heading column are shaded before the border and text are drawn,
            // which the fill would otherwise cover.
            if (r == kFirstTableRow || c == 1)
                painter.fillRect(cell, headingBack);
            painter.drawRect(cell);
            painter.drawText(cell.adjusted(pad, 0, -pad, 0), Qt::AlignRight | Qt::AlignVCenter, text(c, r));
            x += cell.width();
        }
    }
    // The result of end() is passed on, so a page that could not be finished counts as not
    // printed.
    return painter.end();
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
    // Must follow the call above, which gives the whole table 2 decimals: this one overrides it
    // for the scores, leaving 2 in the heading row and column.
    model.SetDecimals(2, 14, kSurfaceReportColumns, kSurfaceReportRows, 3);
    // The corner cell holds no number, so it is taken out of the number range set above.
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

void OutputSurfaceTable(const SurfaceReportInput& surface, const ResultOrigin& origin,
                        const std::function<void(const std::vector<QStringList>&)>& beforeOutput)
{
    if (!origin.confirm())
        return;
    QPrinter printer;
    const PrintChoice choice = ShowPrinterDialog(printer, SurfaceOutputQuestion());
    // Without a computed surface there is nothing to build cells from, whatever was chosen.
    if (choice == PrintChoice::Cancel || !surface.surface)
        return;
    const std::vector<QStringList> cells = BuildSurfaceReportCells(surface);
    // Runs ahead of both branches, so the receiver has the table even if the save dialog is then
    // cancelled.
    if (beforeOutput)
        beforeOutput(cells);
    if (choice == PrintChoice::Save)
        SaveSurfaceTable(cells);
    else if (origin.confirm()) {
        PrintOntoOutput(printer, [&](QPrinter& onto) { return PrintSurfaceReport(onto, cells); });
    }
}

void OutputELEFANResults(const PictureArea& picture, std::unique_ptr<frmOutELEFAN1> report, int mode,
                         SpreadGrid& grdOutELEFAN1, const SurfaceReportInput& surface)
{
    if (report && !report->confirmSourcesCurrent())
        return; // refused before anything is asked; the report goes with it
    if (mode == kOutputKScan) {
        QPrinter printer;
        const PrintChoice choice = ShowPrinterDialog(printer, KScanOutputQuestion());
        if (choice == PrintChoice::Save) {
            SaveKScanPlot(picture);
        } else if (choice == PrintChoice::Print && report) {
            // The plot has to be copied into the report before PrintForm paints it.
            report->picOut(0)->setPicture(picture.image());
            PrintOntoOutput(printer, [&](QPrinter& onto) { return report->PrintForm(onto); });
        }
    } else if (mode == kOutputSurface) {
        OutputSurfaceTable(
            surface, report ? report->sources() : ResultOrigin(),
            [&grdOutELEFAN1](const std::vector<QStringList>& cells) { FillSurfaceReportGrid(grdOutELEFAN1, cells); });
    }
    if (report) {
        report->close();
        report.reset();
    }
}
