/*
 * Takes finished pictures and an optional report window through one dialog, then writes bitmap
 * files or prints; PrintReport skips that choice and only prints. A report is first asked whether
 * its sources are still current, and it is unloaded at the end, also on the early returns.
 * Ownership comes in by unique_ptr and is passed to the helpers by reference, so that they can
 * empty it. Without a report saving still works, while a choice to print does nothing.
 */
#include "graphics/PlotOutput.h"

#include "common/DestinationFile.h"
#include "common/OpenEditorWrites.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "graphics/PictureArea.h"
#include "graphics/PrintDialogService.h"

#include <QPrinter>

namespace {
const QString kSaveTitle = QStringLiteral("Save image...");
const QString kBitmapFilter = QStringLiteral("Windows Bitmap (*.bmp);;All files (*.*)");

// Saves one picture under the name as typed and confirms it with the message
// that begins with the given text.
void SaveOnePicture(const PictureArea& picture, const QString& savedText)
{
    const QString fileName = GetSaveFileName(kSaveTitle, kBitmapFilter);
    if (fileName.isEmpty())
        return; // cancelled
    if (!picture.saveBitmap(fileName))
        return; // the export routine has said why
    ShowMessage(savedText + fileName + QStringLiteral("."), MsgButtons::OK, MsgIcon::Information,
                QStringLiteral("Data Saved"));
}

// Prints the report's form with the picture copied into its first picture box; false, with nothing
// printed, when the report has no such box.
bool PrintReportWithPicture(const PictureArea& picture, ReportWindow& report, QPrinter& printer)
{
    PictureArea* target = report.picOut(0);
    if (!target)
        return false;
    target->setPicture(picture.image());
    return report.PrintForm(printer);
}

// Leaves the caller's pointer null, so a second call does nothing.
void Unload(std::unique_ptr<ReportWindow>& report)
{
    if (report) {
        report->close();
        report.reset();
    }
}

void OutputOnePicture(const PictureArea& picture, std::unique_ptr<ReportWindow>& report, const QString& savedText,
                      bool printValues)
{
    if (report && !report->confirmSourcesCurrent())
        return Unload(report);
    QPrinter printer;
    const PrintChoice choice = ShowPrinterDialog(printer, SavePlotAsBitmapQuestion());
    if (choice == PrintChoice::Save) {
        SaveOnePicture(picture, savedText);
    } else if (choice == PrintChoice::Print && report) {
        // The lambda holds the report by reference, so the report must stay loaded until this call
        // returns; Unload comes after it.
        PrintOntoOutput(printer, [&](QPrinter& onto) {
            // Values are printed only when the caller asks for them and the report has a printer
            // for them; otherwise the picture goes onto the form.
            return printValues && report->valuesPrinter() ? report->PrintValues(onto)
                                                          : PrintReportWithPicture(picture, *report, onto);
        });
    }
    Unload(report);
}
} // namespace

QString BitmapBaseName(const QString& chosenName)
{
    // The name with its extension changed to bmp, without the last four characters.
    QString name = chosenName;
    // Only a dot exactly fourth from the end counts: plot.bmp gives plot, but plot.jpeg stays
    // whole and later becomes plot.jpeg_0.bmp.
    if (name.length() >= 4 && name.at(name.length() - 4) == QLatin1Char('.'))
        name.chop(4);
    return name;
}

QString NumberedBitmapName(const QString& base, int index)
{
    return base + QLatin1Char('_') + QString::number(index) + QStringLiteral(".bmp");
}

void OutputPlot(const PictureArea& picture, std::unique_ptr<ReportWindow> report)
{
    OutputOnePicture(picture, report, QStringLiteral("The plot was saved in "), false);
}

void OutputPlot(const PictureArea::Snapshot& kept, std::unique_ptr<ReportWindow> report)
{
    PictureArea copy;
    copy.setSnapshot(kept);
    // The copy lives in this function until the dialog and the saving or printing are over, so it
    // can be passed by reference.
    OutputPlot(copy, std::move(report));
}

void OutputGraph(const PictureArea& picture, std::unique_ptr<ReportWindow> report, int activeTab)
{
    // Tab 1 prints the picture even for this report; a null report gives false before its name is
    // read.
    const bool printValues = report && report->objectName() == QLatin1String("frmOutLmax") && activeTab != 1;
    OutputOnePicture(picture, report, QStringLiteral("The graphic output was saved in "), printValues);
}

void SavePlotsAsBitmaps(const std::vector<const PictureArea*>& pictures, std::unique_ptr<ReportWindow> report)
{
    if (report && !report->confirmSourcesCurrent())
        return Unload(report);
    const int n = static_cast<int>(pictures.size());
    QPrinter printer;
    const PrintChoice choice =
        ShowPrinterDialog(printer, {QStringLiteral("Print the report, or save the plots as BMP images?"),
                                    QStringLiteral("&Save as Bitmaps...")});
    // With no pictures the save branch is passed over, as the closing message would otherwise name
    // a file numbered -1.
    if (choice == PrintChoice::Save && n > 0) {
        const QString chosen = GetSaveFileName(kSaveTitle, kBitmapFilter);
        if (!chosen.isEmpty()) {
            const QString base = BitmapBaseName(chosen);
            QStringList fileNames;
            for (int i = 0; i < n; ++i)
                fileNames << NumberedBitmapName(base, i);
            // The dialog asked about the name chosen, not about the numbered
            // files written from it: those that exist are asked about first
            // (one open in an editor is asked about as it is written).
            QStringList unasked;
            for (const QString& fileName : fileNames)
                if (EditorsOpenOn(fileName).empty())
                    unasked << fileName;
            // A refusal here abandons the whole set before the first file is written.
            if (!MayReplaceFiles(unasked))
                return Unload(report);
            bool saved = true;
            // The loop ends at the first failure: files already written stay, and the closing
            // message is left out.
            for (int i = 0; i < n && saved; ++i) {
                const QString& fileName = fileNames[i];
                // A failure is said by the export routine.
                saved = pictures[static_cast<std::size_t>(i)]->saveBitmap(fileName);
            }
            if (saved)
                ShowMessage(QStringLiteral("The plots were saved in ") + base + QStringLiteral("_0.bmp to ") + base +
                                QLatin1Char('_') + QString::number(n - 1) + QStringLiteral(".bmp."),
                            MsgButtons::OK, MsgIcon::Information, QStringLiteral("Plots Saved"));
        }
    } else if (choice == PrintChoice::Print && report) {
        PrintOntoOutput(printer, [&](QPrinter& onto) {
            if (report->valuesPrinter())
                return report->PrintValues(onto);
            // Checked before any box is filled, so picOut(i) below is asked only for indices under
            // pictureCount().
            if (report->pictureCount() < n)
                return false;
            for (int i = 0; i < n; ++i)
                report->picOut(i)->setPicture(pictures[static_cast<std::size_t>(i)]->image());
            return report->PrintForm(onto);
        });
    }
    Unload(report);
}

bool PrintReport(std::unique_ptr<ReportWindow> report, PrinterDialogKind kind)
{
    if (!report)
        return false;
    if (!report->confirmSourcesCurrent()) {
        Unload(report);
        return false;
    }
    QPrinter printer;
    const bool chosen = kind == PrinterDialogKind::Direct ? ChooseDefaultPrinter(printer, QStringLiteral("Print"))
                                                          : ChoosePrinter(printer, kind, QStringLiteral("Print"));
    // Stays false when the dialog is cancelled, so the caller cannot tell that from a failed
    // print.
    bool printed = false;
    if (chosen)
        printed = PrintOntoOutput(printer, [&](QPrinter& onto) {
            return report->valuesPrinter() ? report->PrintValues(onto) : report->PrintForm(onto);
        });
    Unload(report);
    return printed;
}
