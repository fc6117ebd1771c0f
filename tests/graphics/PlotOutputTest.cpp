/*
 * Checks how plots and reports leave the program: saved as bitmaps, printed to a printer or PDF
 * file, or refused because their data file has changed. The fixture tests queue answers for the
 * print dialog, the file dialog and the message box, call an output routine, then look at the
 * recorded requests and messages and at the files in a temporary directory. Answers must be queued
 * before the call, since the routine runs through its dialogs before it returns. Requests and
 * messages pile up within a test, so loops clear the messages or compare against an earlier count.
 * Reports are handed over by std::move, and a QPointer taken beforehand shows whether the window
 * was destroyed.
 */
#include "graphics/PlotOutput.h"

#include "common/ResultSources.h"
#include "common/SpreadGridModel.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "graphics/PictureArea.h"
#include "graphics/PrintDialogService.h"
#include "graphics/ReportWithTable.h"
#include "FileContents.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <functional>

#include <gtest/gtest.h>

namespace {
// A picture with something on it, of a size of its own.
std::unique_ptr<PictureArea> MakeGraph(int width = 160, int height = 90)
{
    // The 100 by 100 scale is separate from the pixel size, so the line runs across the picture
    // whatever width and height a test asks for. Tests choose odd sizes to recognise a picture
    // again in the file written from it.
    auto picture = std::make_unique<PictureArea>();
    picture->resize(width, height);
    picture->setScale(0.0f, 0.0f, 100.0f, 100.0f);
    picture->clear();
    picture->drawLine(10.0f, 80.0f, 98.0f, 5.0f, kColorRed);
    return picture;
}

std::unique_ptr<ReportWindow> MakeReport(const QString& name = QStringLiteral("frmOutTest"), int pictures = 1)
{
    auto report = std::make_unique<ReportWindow>(name, pictures);
    report->setHeaderLine(2, QStringLiteral("Catch curve"));
    report->setHeaderLine(3, QStringLiteral("File: sample.lfq"));
    report->addValue(QStringLiteral("Z ="), QStringLiteral("1.25"));
    return report;
}

bool IsPdf(const QString& path)
{
    QFile file(path);
    // The size test comes after the signature so that a file holding little more than a PDF header
    // does not count as a printed report. A file that is missing cannot be opened and gives false,
    // which lets the same helper prove that nothing was printed.
    return file.open(QIODevice::ReadOnly) && file.read(4) == "%PDF" && file.size() > 500;
}

QSize BitmapSize(const QString& path)
{
    QImage image;
    // The format is named so that the content has to be a bitmap, whatever the extension says. A
    // file that is missing or unreadable gives an invalid QSize, which differs from every size the
    // tests expect, so one comparison covers both existence and dimensions.
    return image.load(path, "BMP") ? image.size() : QSize();
}

// Shared state of the output tests. The directory is declared first and so destroyed last, after
// the scripted services that are given paths in it. GoogleTest builds a new fixture for each test,
// so queued answers and recorded requests do not carry over from one test to the next.
class PlotOutputTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
    ScopedScriptedResponder messages_;
    ScopedScriptedFileDialog files_;
    ScopedScriptedPrintDialog printer_;
};
} // namespace

TEST(ReportWindowLayout, StartsWithTheTitleLineAndPrintsToAPdfFile)
{
    QTemporaryDir dir;
    auto report = MakeReport();
    EXPECT_EQ(report->headerLine(1), "Tanvo II: Orv-Tessik Stock Assessment Tools");
    EXPECT_EQ(report->headerLine(2), "Catch curve");
    EXPECT_EQ(report->valueCount(), 1);
    EXPECT_EQ(report->valueLabel(0), "Z =");
    ASSERT_NE(report->picOut(0), nullptr);
    // Pictures are counted from 0, so a report made with one picture has none at 1; asking for it
    // yields null rather than a failure.
    EXPECT_EQ(report->picOut(1), nullptr);
    // The temporary picture area is destroyed at the end of this statement, before PrintForm runs,
    // so the report has to print without it.
    report->picOut(0)->setPicture(MakeGraph()->image());

    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("report.pdf")));
    EXPECT_TRUE(report->PrintForm(printer));
    EXPECT_TRUE(IsPdf(dir.filePath(QStringLiteral("report.pdf"))));
}

TEST_F(PlotOutputTest, SavingWritesTheBitmapUnderTheNameAsTypedAndSaysWhere)
{
    struct Case {
        bool graph;
        const char* name;
        const char* saved; // a name typed without an extension takes the dialog's ".bmp"
        const char* text;
    };
    for (const Case c : {Case{false, "plot", "plot.bmp", "The plot was saved in "},
                         Case{true, "graph.bmp", "graph.bmp", "The graphic output was saved in "}}) {
        // Needed for the count of exactly one message below, which would otherwise include the
        // message of the previous pass.
        messages_->clear();
        auto picture = MakeGraph(160, 90);
        auto report = MakeReport();
        // Taken before the report is moved away. Deleting the window sets the QPointer to null,
        // which is how the test sees that the output routine disposed of it.
        QPointer<ReportWindow> watch(report.get());
        const QString file = path(QString::fromLatin1(c.saved));
        // Two dialogs follow each other: the print dialog is answered with the choice to save, and
        // that leads to the file dialog, which returns the name as typed.
        printer_->queueSaveAsBitmap();
        files_->queuePath(path(QString::fromLatin1(c.name)));
        if (c.graph)
            OutputGraph(*picture, std::move(report), 1);
        else
            OutputPlot(*picture, std::move(report));
        EXPECT_TRUE(watch.isNull()); // the report window is gone
        // The bitmap has the pixel size of the picture, 160 by 90, not the 100 by 100 of its
        // drawing scale. Reading it under the expected name also proves that "plot" was completed
        // to "plot.bmp".
        EXPECT_EQ(BitmapSize(file), QSize(160, 90)) << c.name;
        ASSERT_EQ(messages_->messages().size(), 1u);
        const MessageRecord& m = messages_->messages()[0];
        EXPECT_EQ(m.text, QString::fromLatin1(c.text) + file + ".");
        EXPECT_EQ(m.title, "Data Saved");
        EXPECT_EQ(m.icon, MsgIcon::Information);
        EXPECT_EQ(m.buttons, MsgButtons::OK);
    }
    // The file requests are not cleared between the passes, so the first entry belongs to the
    // OutputPlot case. The assertion keeps the indexing below from reading an empty list.
    ASSERT_GE(files_->requests().size(), 1u);
    EXPECT_EQ(files_->requests()[0].kind, FileDialogRequest::Save);
    EXPECT_EQ(files_->requests()[0].title, "Save image...");
    EXPECT_EQ(files_->requests()[0].filter, "Windows Bitmap (*.bmp);;All files (*.*)");
}

TEST_F(PlotOutputTest, CancellingEitherDialogIsSilentAndLeavesNoReportWindow)
{
    auto picture = MakeGraph();
    // Printer dialog cancelled.
    auto first = MakeReport();
    QPointer<ReportWindow> watchFirst(first.get());
    // The file dialog gets no answer here, because cancelling the print dialog has to end the
    // output before a file name is wanted.
    printer_->queueCancel();
    OutputPlot(*picture, std::move(first));
    EXPECT_TRUE(watchFirst.isNull());
    // Save dialog cancelled.
    auto second = MakeReport();
    QPointer<ReportWindow> watchSecond(second.get());
    printer_->queueSaveAsBitmap();
    // A null QString is what a cancelled file dialog returns. The print dialog before it was
    // accepted, so this reaches a later way out than the first half, and the report must be
    // destroyed there as well.
    files_->queuePath(QString());
    SavePlotsAsBitmaps({picture.get()}, std::move(second));
    EXPECT_TRUE(watchSecond.isNull());
    EXPECT_TRUE(messages_->messages().empty());
    // One print dialog for each of the two calls: the second cancel happened in the file dialog,
    // not by skipping the first question.
    EXPECT_EQ(printer_->requests().size(), 2u);
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(PlotOutputTest, AFailedSaveIsReportedNotPassedOverInSilence)
{
    auto picture = MakeGraph();
    // None of the folders in this path is created, so the save fails on any platform without
    // depending on file permissions.
    const QString file = path(QStringLiteral("no/such/folder/plot.bmp"));
    printer_->queueSaveAsBitmap();
    files_->queuePath(file);
    OutputPlot(*picture, MakeReport());
    ASSERT_EQ(messages_->messages().size(), 1u);
    // With the save routine's reason, which names the folder that is not there.
    EXPECT_EQ(messages_->lastText(), "The file " + file + " cannot be written: the folder " +
                                         path(QStringLiteral("no/such/folder")) + " does not exist.");
    EXPECT_EQ(messages_->messages()[0].icon, MsgIcon::Exclamation);
    EXPECT_FALSE(messages_->saw("was saved"));

    messages_->clear();
    // The output routine takes plain pointers, so this vector has to keep the pictures alive until
    // the call returns.
    std::vector<std::unique_ptr<PictureArea>> owned;
    owned.push_back(MakeGraph());
    owned.push_back(MakeGraph());
    printer_->queueSaveAsBitmap();
    files_->queuePath(file);
    SavePlotsAsBitmaps({owned[0].get(), owned[1].get()}, MakeReport());
    // Two plots that fail for the same reason produce one message, not one per plot, and no claim
    // that they were saved.
    ASSERT_EQ(messages_->messages().size(), 1u);
    EXPECT_FALSE(messages_->saw("were saved"));
}

TEST_F(PlotOutputTest, PrintingCopiesTheGraphIntoTheReportAndPrintsIt)
{
    auto picture = MakeGraph(160, 90);
    const QString pdf = path(QStringLiteral("report.pdf"));
    // The path given with the answer stands in for the printer: what is printed lands in this PDF
    // file, where it can be checked.
    printer_->queuePrint(pdf);
    OutputPlot(*picture, MakeReport());
    EXPECT_TRUE(IsPdf(pdf));
    EXPECT_TRUE(messages_->messages().empty());
    // Printing and saving exclude each other, so no bitmap may be left behind by a printed plot.
    EXPECT_TRUE(QDir(dir_.path()).entryList({QStringLiteral("*.bmp")}, QDir::Files).isEmpty());

    // A printer that cannot be written to is reported.
    printer_->queuePrint(path(QStringLiteral("no/such/folder/report.pdf")));
    OutputPlot(*picture, MakeReport());
    ASSERT_EQ(messages_->messages().size(), 1u);
    EXPECT_EQ(messages_->messages()[0].title, "Print Failed");
}

// For a report named frmOutLmax the tab in front decides what is printed: tab 1 prints the
// picture, tabs 0 and 2 run the values printer. Other report names ignore the tab. The two
// outcomes are told apart by a counter and by the PDF file.
TEST_F(PlotOutputTest, MaximumLengthReportPrintsItsValuesUnlessThePlotTabIsInFront)
{
    auto picture = MakeGraph();
    for (int tab : {0, 1, 2}) {
        int valuesPrinted = 0;
        auto report = MakeReport(QStringLiteral("frmOutLmax"));
        // Replaces the printing of values with a counter that writes nothing. That is why a PDF
        // file appears for tab 1 alone: for tabs 0 and 2 the counter goes to 1 and no file is
        // made. The counter is captured by reference and outlives the OutputGraph call.
        report->setValuesPrinter([&](QPrinter&) {
            ++valuesPrinted;
            return true;
        });
        const QString pdf = path(QStringLiteral("lmax%1.pdf").arg(tab));
        printer_->queuePrint(pdf);
        OutputGraph(*picture, std::move(report), tab);
        EXPECT_EQ(valuesPrinted, tab == 1 ? 0 : 1) << "tab " << tab;
        EXPECT_EQ(IsPdf(pdf), tab == 1) << "tab " << tab;
    }
    // Another report window prints its picture whatever the tab.
    int valuesPrinted = 0;
    auto other = MakeReport(QStringLiteral("frmOutShepherd"));
    // Counts the call and returns true in one expression, so a values printer run by mistake would
    // show up as a count of 1 and not as a print failure.
    other->setValuesPrinter([&](QPrinter&) { return ++valuesPrinted > 0; });
    printer_->queuePrint(path(QStringLiteral("shepherd.pdf")));
    OutputGraph(*picture, std::move(other), 0);
    EXPECT_EQ(valuesPrinted, 0);
    EXPECT_TRUE(IsPdf(path(QStringLiteral("shepherd.pdf"))));
}

TEST_F(PlotOutputTest, SeveralPlotsAreSavedAsNumberedBitmapsOrPrintedOnOneReport)
{
    std::vector<std::unique_ptr<PictureArea>> owned;
    std::vector<const PictureArea*> pictures;
    for (int i = 0; i < 4; ++i) {
        // Each plot gets its own width, 100 to 103, so the size of a numbered file tells which
        // plot went into it: plot_2.bmp must be 102 by 50. Files written in the wrong order would
        // fail the check.
        owned.push_back(MakeGraph(100 + i, 50));
        pictures.push_back(owned.back().get());
    }
    for (const char* chosen : {"plot.bmp", "plot"}) {
        // Both chosen names lead to the same files plot_0.bmp to plot_3.bmp. Without removing
        // them, the second pass would meet the files of the first and bring up the question about
        // replacing them.
        for (int i = 0; i < 4; ++i)
            QFile::remove(path(QStringLiteral("plot_%1.bmp").arg(i)));
        messages_->clear();
        printer_->queueSaveAsBitmap();
        files_->queuePath(path(QString::fromLatin1(chosen)));
        SavePlotsAsBitmaps(pictures, MakeReport(QStringLiteral("frmOutTB"), 4));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(BitmapSize(path(QStringLiteral("plot_%1.bmp").arg(i))), QSize(100 + i, 50)) << chosen;
        ASSERT_EQ(messages_->messages().size(), 1u);
        EXPECT_EQ(messages_->lastText(),
                  "The plots were saved in " + path("plot") + "_0.bmp to " + path("plot") + "_3.bmp.");
        EXPECT_EQ(messages_->messages()[0].title, "Plots Saved");
        EXPECT_EQ(messages_->messages()[0].icon, MsgIcon::Information);
    }
    // The name chosen is a base for the numbered names and is not itself written.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("plot"))));

    // The dialog asked about the name chosen, not about the numbered files
    // written from it: those that exist are asked about in one question, and
    // No keeps every one of them as it was.
    auto kept = MakeGraph(7, 7);
    const QString first = path(QStringLiteral("plot_0.bmp"));
    // Puts a 7 by 7 picture in place of the 100 by 50 one, so that a replaced plot_0.bmp can be
    // told from a kept one. The other three files are still there from the loop above, which is
    // why the question names all four.
    ASSERT_TRUE(kept->saveBitmap(first));
    const QByteArray firstBytes = FileBytes(first);
    // No has to come first: it leaves the files alone, so the same question arises again for Yes.
    // Yes replaces the 7 by 7 picture, after which there would be nothing left to compare with
    // firstBytes.
    for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        messages_->clear();
        printer_->queueSaveAsBitmap();
        files_->queuePath(path(QStringLiteral("plot.bmp")));
        messages_->queueAnswer(answer);
        SavePlotsAsBitmaps(pictures, MakeReport(QStringLiteral("frmOutTB"), 4));
        ASSERT_GE(messages_->messages().size(), 1u);
        EXPECT_EQ(messages_->messages()[0].text, "The files " + path("plot_0.bmp") + ", " + path("plot_1.bmp") + ", " +
                                                     path("plot_2.bmp") + " and " + path("plot_3.bmp") +
                                                     " already exist. Do you want to replace them?");
        if (answer == MsgResult::No) {
            // With No the question is the whole conversation. With Yes a second message follows
            // it, which makes two.
            EXPECT_EQ(messages_->messages().size(), 1u);
            EXPECT_EQ(FileBytes(first), firstBytes);
        } else {
            EXPECT_EQ(messages_->messages().size(), 2u);
            EXPECT_EQ(BitmapSize(first), QSize(100, 50));
        }
    }

    messages_->clear();
    auto report = MakeReport(QStringLiteral("frmOutTB"), 4);
    printer_->queuePrint(path(QStringLiteral("tb.pdf")));
    SavePlotsAsBitmaps(pictures, std::move(report));
    EXPECT_TRUE(IsPdf(path(QStringLiteral("tb.pdf"))));
    EXPECT_TRUE(messages_->messages().empty());

    // A report with fewer pictures than plots cannot hold them: said, not printed.
    printer_->queuePrint(path(QStringLiteral("short.pdf")));
    // Four plots against two pictures. The routine has to notice this before printing starts,
    // since no PDF file may exist afterwards, not even one with the first two plots.
    SavePlotsAsBitmaps(pictures, MakeReport(QStringLiteral("frmOutTB"), 2));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("short.pdf"))));
    EXPECT_EQ(messages_->messages().size(), 1u);
}

// The extension is dropped when exactly three letters follow the dot, whichever they are:
// "plot.txt" becomes "plot", while "plot.jpeg" and "a.b" stay whole. Numbers are appended without
// padding, so 12 gives "plot_12.bmp".
TEST(PlotOutputNames, BitmapNamesDropAThreeLetterExtension)
{
    struct Case {
        const char* chosen;
        const char* base;
    };
    for (const Case c : {Case{"C:/out/plot.bmp", "C:/out/plot"}, Case{"plot", "plot"}, Case{"plot.txt", "plot"},
                         Case{"plot.jpeg", "plot.jpeg"}, Case{"a.b", "a.b"}})
        EXPECT_EQ(BitmapBaseName(QString::fromLatin1(c.chosen)), QString::fromLatin1(c.base)) << c.chosen;
    EXPECT_EQ(NumberedBitmapName(QStringLiteral("plot"), 12), "plot_12.bmp");
}

// The printer choice itself: the main window's Print and Printer Setup, and
// what every Print does on a machine without a printer.
namespace {
const QString kNoPrinter = QStringLiteral("No printer is installed. The report can be printed to a PDF file instead.");

// Prints one line on the printer as a window's report would.
bool PrintSomething(QPrinter& printer)
{
    QPainter painter;
    // begin() fails when the output cannot be opened, for example a PDF file in a folder that does
    // not exist.
    if (!painter.begin(&printer))
        return false;
    painter.drawText(100, 100, QStringLiteral("Catch curve"));
    // Ending the painter explicitly completes the document before the caller reads the file, and
    // passes on whether that worked.
    return painter.end();
}
} // namespace

TEST_F(PlotOutputTest, WithoutAPrinterPrintingSaysSoAndGoesToAPdfFile)
{
    printer_->setPrinterAvailable(false);
    struct Case {
        const char* what;
        MsgResult answer;   // to the no-printer message
        const char* chosen; // in the file dialog; empty: cancelled
        const char* written;
    };
    // The case that cancels the message belongs at the end. Its file name is queued but no file
    // dialog asks for it, so a case placed after it could be answered with the leftover
    // "never.pdf".
    for (const Case& c : {Case{"name without extension", MsgResult::OK, "report", "report.pdf"},
                          Case{"name with extension", MsgResult::OK, "out.pdf", "out.pdf"},
                          Case{"file dialog cancelled", MsgResult::OK, "", nullptr},
                          Case{"message cancelled", MsgResult::Cancel, "never.pdf", nullptr}}) {
        messages_->clear();
        messages_->queueAnswer(c.answer);
        // File requests accumulate over the cases, so the check below works with the difference:
        // one more request after OK, none after Cancel.
        const std::size_t fileRequests = files_->requests().size();
        // A cancelled dialog needs a null QString; path() would put the directory in front of the
        // empty name and make it look like a choice.
        files_->queuePath(QString::fromLatin1(c.chosen).isEmpty() ? QString() : path(QString::fromLatin1(c.chosen)));
        QPrinter printer;
        const bool ready = ChoosePrinter(printer, PrinterDialogKind::Print, QStringLiteral("Print"));
        EXPECT_EQ(ready, c.written != nullptr) << c.what;
        ASSERT_EQ(messages_->messages().size(), 1u) << c.what;
        EXPECT_EQ(messages_->messages()[0].text, kNoPrinter);
        EXPECT_EQ(messages_->messages()[0].title, "Print");
        EXPECT_EQ(messages_->messages()[0].buttons, MsgButtons::OKCancel);
        EXPECT_EQ(files_->requests().size(), fileRequests + (c.answer == MsgResult::OK ? 1u : 0u)) << c.what;
        if (c.written) {
            EXPECT_EQ(files_->requests().back().title, "Print to PDF File");
            EXPECT_EQ(files_->requests().back().filter, "PDF files (*.pdf);;All files (*.*)");
            EXPECT_EQ(printer.outputFileName(), path(QString::fromLatin1(c.written))) << c.what;
            // ChoosePrinter only prepares the printer, so something has to be printed before there
            // is a file to look at.
            ASSERT_TRUE(PrintSomething(printer)) << c.what;
            EXPECT_TRUE(IsPdf(path(QString::fromLatin1(c.written)))) << c.what;
        }
    }
    // No platform print dialog with an empty printer list was shown.
    EXPECT_TRUE(printer_->requests().empty());

    // Page set-up still works without a printer: it sets up the PDF pages.
    printer_->queueAnswer(true);
    QPrinter printer;
    EXPECT_TRUE(ChoosePrinter(printer, PrinterDialogKind::Setup, QStringLiteral("Printer Setup")));
    ASSERT_EQ(printer_->requests().size(), 1u);
    EXPECT_EQ(printer_->requests()[0].kind, PrinterDialogKind::Setup);
}

TEST_F(PlotOutputTest, WithAPrinterThePrintDialogChoosesAndCancelPrintsNothing)
{
    QPrinter printer;
    // Nothing has been queued yet, and the scripted dialog treats that as a cancel. The call is
    // still recorded, so the accepted dialog is the second request, at index 1.
    EXPECT_FALSE(ChoosePrinter(printer, PrinterDialogKind::Print, QStringLiteral("Print"))); // cancelled
    printer_->queuePrint(path(QStringLiteral("chosen.pdf")));
    ASSERT_TRUE(ChoosePrinter(printer, PrinterDialogKind::Print, QStringLiteral("Print")));
    ASSERT_TRUE(PrintSomething(printer));
    EXPECT_TRUE(IsPdf(path(QStringLiteral("chosen.pdf"))));
    ASSERT_EQ(printer_->requests().size(), 2u);
    EXPECT_EQ(printer_->requests()[1].kind, PrinterDialogKind::Print);
    EXPECT_EQ(printer_->requests()[1].title, "Print");
    EXPECT_TRUE(messages_->messages().empty());

    // Without any provider nothing is shown and nothing printed.
    const auto previous = InstallPrintDialogProvider(nullptr);
    EXPECT_FALSE(ChoosePrinter(printer, PrinterDialogKind::Print, QStringLiteral("Print")));
    EXPECT_EQ(ShowPrinterDialog(printer), PrintChoice::Cancel);
    InstallPrintDialogProvider(previous);
}

TEST_F(PlotOutputTest, APlotPrintedWithoutAPrinterEndsInAPdfFileNotInSilence)
{
    printer_->setPrinterAvailable(false);
    auto picture = MakeGraph();
    // Answers the question whether to print or to save with print, without naming an output. With
    // no printer available, the output file then comes from the file dialog, where "plot" is
    // completed to "plot.pdf".
    printer_->queuePrint();
    files_->queuePath(path(QStringLiteral("plot")));
    OutputPlot(*picture, MakeReport());

    ASSERT_EQ(printer_->requests().size(), 1u); // the question only
    EXPECT_EQ(printer_->requests()[0].kind, PrinterDialogKind::Question);
    EXPECT_EQ(printer_->requests()[0].title, "Print the report, or save the plot as a BMP image?");
    EXPECT_EQ(printer_->requests()[0].saveButton, "&Save as Bitmap...");
    EXPECT_EQ(messages_->lastText(), kNoPrinter);
    EXPECT_TRUE(IsPdf(path(QStringLiteral("plot.pdf"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("plot"))));
}

TEST_F(PlotOutputTest, AReportWhoseDataFileChangedIsRefusedBeforeAnyPrinterIsAsked)
{
    const QString data = path(QStringLiteral("catch.lfq"));
    // The file object is local, so it is closed and its bytes are on disk when the lambda returns.
    // The stamp taken or compared next therefore sees the finished content.
    auto writeData = [&data](const QByteArray& bytes) {
        QFile f(data);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    };
    auto picture = MakeGraph();
    struct Case {
        const char* name;
        std::function<void(std::unique_ptr<ReportWindow>)> output;
    };
    const Case cases[] = {
        {"OutputPlot", [&](std::unique_ptr<ReportWindow> r) { OutputPlot(*picture, std::move(r)); }},
        {"OutputGraph", [&](std::unique_ptr<ReportWindow> r) { OutputGraph(*picture, std::move(r), 0); }},
        {"SavePlotsAsBitmaps",
         [&](std::unique_ptr<ReportWindow> r) { SavePlotsAsBitmaps({picture.get()}, std::move(r)); }},
        {"PrintReport", [](std::unique_ptr<ReportWindow> r) { PrintReport(std::move(r), PrinterDialogKind::Print); }},
        {"PrintReport at once, with a values printer",
         [](std::unique_ptr<ReportWindow> r) {
             // The report pointer is taken before the report is moved into PrintReport. The values
             // printer belongs to the report it points to, so the pointer is valid whenever the
             // report calls it.
             ReportWindow* report = r.get();
             r->setValuesPrinter([report](QPrinter& printer) { return report->PrintForm(printer); });
             PrintReport(std::move(r), PrinterDialogKind::Direct);
         }},
    };
    // Numbers the data and the PDF names, so a file left by one case cannot satisfy or break the
    // checks of another.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        ASSERT_TRUE(writeData("samples " + QByteArray::number(n)));
        QWidget window;
        new QVBoxLayout(&window);
        auto* sources = new ResultSources(&window, QStringLiteral("Please open it again and compute again."));
        sources->record(FileStamp(data));

        // While the file is as it was read, the report prints.
        const QString current = path(QStringLiteral("current%1.pdf").arg(n));
        // The output is set in two ways because the cases differ: the Direct kind prints without a
        // dialog and uses the default output, the others take the queued answer.
        printer_->setDefaultPrinterOutput(current);
        printer_->queuePrint(current);
        auto report = MakeReport();
        report->setSources(*sources);
        c.output(std::move(report));
        EXPECT_TRUE(IsPdf(current));
        EXPECT_TRUE(messages_->messages().empty()) << messages_->lastText().toStdString();

        // Changed on disk, with no event loop in between for the watcher: the
        // report names the file, nothing is asked of the printer or printed.
        ASSERT_TRUE(writeData("samples changed " + QByteArray::number(n)));
        const QString stale = path(QStringLiteral("stale%1.pdf").arg(n));
        // No print answer is queued, as no dialog may appear. The default output is still
        // redirected, so a direct print that went ahead would leave a file for the check below to
        // find.
        printer_->setDefaultPrinterOutput(stale);
        const std::size_t asked = printer_->requests().size();
        // The earlier report was moved from and is null, so the variable can take a new one. It
        // gets the same sources, whose recorded stamp no longer matches the file.
        report = MakeReport();
        QPointer<ReportWindow> gone(report.get());
        report->setSources(*sources);
        c.output(std::move(report));
        EXPECT_TRUE(gone.isNull());
        EXPECT_EQ(printer_->requests().size(), asked);
        EXPECT_FALSE(QFile::exists(stale));
        ASSERT_EQ(messages_->messages().size(), 1u);
        const MessageRecord& m = messages_->messages()[0];
        EXPECT_EQ(m.text, QStringLiteral("The results are not printed. The file ") + QDir::toNativeSeparators(data) +
                              QStringLiteral(" has changed since the results were computed. Please open it again and "
                                             "compute again."));
        EXPECT_EQ(m.title, "Results Out of Date");
        EXPECT_EQ(m.icon, MsgIcon::Exclamation);
        // The window says so on itself too.
        EXPECT_FALSE(sources->notice()->isHidden());
        messages_->clear();
    }

    // The print routines themselves refuse such a report, whoever calls them.
    QWidget window;
    new QVBoxLayout(&window);
    auto* sources = new ResultSources(&window, QStringLiteral("Compute again."));
    ASSERT_TRUE(writeData("samples"));
    sources->record(FileStamp(data));
    auto report = MakeReport();
    report->setSources(*sources);
    ASSERT_TRUE(writeData("samples changed"));
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path(QStringLiteral("direct.pdf")));
    EXPECT_FALSE(report->PrintForm(printer));
    SpreadGridModel table;
    EXPECT_FALSE(PrintReportWithTable(*report, printer, table));
    EXPECT_FALSE(PrintReportWithSections(*report, printer, 1, [](int) { return ReportSection{}; }));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("direct.pdf"))));
    // One message for each of the three refused calls, since nothing cleared them in between.
    EXPECT_EQ(messages_->messages().size(), 3u);
}
