// The report of the grouped length-frequency editor (printed and exported),
// and the editor reached through the main window's menus.
#include "LfqEditorFixture.h"
#include "MetreClasses.h"
#include "PdfText.h"

#include "common/EditorRegistry.h"
#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/DataReaders.h"
#include "datafiles/SharedData.h"
#include "editors/lf/RegisterLfEditors.h"
#include "editors/lf/frmLFQSub.h"
#include "shell/frmMain.h"

#include <QAction>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextEdit>

#include <algorithm>
#include <numeric>

// Takes two samples through the report grid, the text export and the printout. The second sample
// has the earlier date, so the columns also show that samples stay in the order they were added.
TEST_F(LfqEditorTest, ReportHoldsTheHeaderTheDatesAndTheMatrix)
{
    ScopedScriptedResponder responder;
    frmLFQ& w = newEditor();
    // Without a class layout there is nothing to report: no file is written.
    {
        // The path is queued although no export is expected: if the editor did go on to write, the
        // file would appear and the check would fail. The block ends this scripted dialog before
        // the next one is set up.
        ScopedScriptedFileDialog dialog;
        dialog->queuePath(path("none.tab"));
        w.Export();
        EXPECT_FALSE(QFile::exists(path("none.tab")));
    }
    typeLayout(w, "Sardinella", "10.5", "1");
    typeInto(w.txtLFQ[1], "Manila Bay");
    w.rtxtLFQ->setPlainText("Landings");
    addSample(w, "3/1/1999", {"3", "", "7"});
    addSample(w, "11/9/1998", {"1.5"});
    ASSERT_TRUE(w.GenerateOutput());
    // Text takes the column first, then the row. Column 1 holds the labels, column 2 the
    // midlengths, and the samples follow from column 3, so two samples make four columns.
    const SpreadGrid& out = *w.grdOutput();
    EXPECT_EQ(out.MaxCols(), 4);
    EXPECT_EQ(out.MaxRows(), 24); // 10 class rows + 14
    EXPECT_EQ(out.Text(1, 1), "Tanvo II: Orv-Tessik Stock Assessment Tools");
    EXPECT_EQ(out.Text(1, 2), "Grouped Length Frequency Data");
    EXPECT_TRUE(out.Text(1, 3).startsWith("Date generated: "));
    EXPECT_EQ(out.Text(1, 9), "Smallest class midlength:");
    EXPECT_EQ(out.Text(2, 5), "Sardinella");
    EXPECT_EQ(out.Text(2, 6), "Manila Bay");
    EXPECT_EQ(out.Text(2, 7), "cm");
    EXPECT_EQ(out.Text(2, 10), "1");
    EXPECT_EQ(out.Text(2, 12), "ML");
    EXPECT_EQ(out.Text(3, 12), "03/01/1999");
    EXPECT_EQ(out.Text(4, 12), "11/09/1998");
    EXPECT_EQ(out.Text(2, 13), "10.5");
    // Class k stands in row 12 + k, so the third frequency of the first sample, 7, is in row 15.
    // The class left empty in row 14 shows as empty text, not as 0.
    EXPECT_EQ(out.Text(3, 15), "7");
    EXPECT_EQ(out.Text(3, 14), "");
    EXPECT_EQ(out.Text(4, 13), "1.5");
    EXPECT_EQ(out.Text(1, 24), "Remarks: Landings");

    // Exported as tab-delimited text, with the numbers as the report shows them.
    ScopedScriptedFileDialog dialog;
    // The lines count from 0 and the grid's rows from 1, so lines[11] is row 12, the column heads.
    // Numbers gain two decimals on the way out (10.5 becomes 10.50), and empty cells keep their
    // tabs: a line with text in its first column only ends in three.
    const QStringList lines = ExportReport(w, dialog, path("report"), path("report.tab"));
    ASSERT_EQ(dialog->requests().size(), 1u);
    EXPECT_EQ(dialog->requests()[0].title, "Export...");
    ASSERT_GE(lines.size(), 24);
    EXPECT_EQ(lines[0], "Tanvo II: Orv-Tessik Stock Assessment Tools\t\t\t");
    EXPECT_EQ(lines[11], "\tML\t03/01/1999\t11/09/1998");
    EXPECT_EQ(lines[12], "\t10.50\t3.00\t1.50");
    EXPECT_EQ(lines[13], "\t11.50\t\t");
    EXPECT_EQ(lines[23], "Remarks: Landings\t\t\t");

    // A report that cannot be written is reported.
    dialog->queuePath(path("missing/folder/report.tab"));
    w.Export();
    // In the words of every write's refusal, naming the folder missing.
    EXPECT_EQ(responder->lastText(), "The file " + path("missing/folder/report.tab") +
                                         " cannot be written: the folder " + path("missing/folder") +
                                         " does not exist.");

    // Printed to a PDF file.
    EXPECT_GT(ExpectPrintedAsPdf(w, path("report.pdf"), "Tanvo II: Grouped Length Frequencies"), 500);
}

TEST_F(LfqEditorTest, AnExportOntoAFileOpenInAnotherEditorAsksFirstAndThatEditorKeepsWhatItShows)
{
    const QString file = saveFile({"1/3/2001"}, {{"4", "7", "2"}}, QStringLiteral("open"));
    // saveFile leaves its window open on the file. Without this delete two editors would hold it,
    // and the messages counted below could come from either. The entry in editors_ turns null, so
    // TearDown does not delete the window again.
    delete editors_.back().data(); // the editor that wrote it
    ScopedScriptedResponder responder;
    frmLFQ& open = openEditor(file);
    open.show();
    frmLFQ& exporting = newEditor(QStringLiteral("exporting"));
    typeLayout(exporting, "Sardinella", "10.5", "1");
    addSample(exporting, "3/1/1999", {"3"});
    exporting.show();
    // Taken before the first export, so that the answer No can be checked byte by byte.
    const QByteArray before = bytes(file);
    const QString question = "The file " + file +
                             " is open in an editor. The export replaces it, and the editor keeps what it shows, "
                             "saved in no file until it is saved again. Do you want to replace the file?";

    // Chosen in the export's save dialog (which asked only whether to replace
    // a file): the editor's question comes first, and No writes nothing.
    ScopedScriptedFileDialog dialog;
    dialog->queuePath(file);
    responder->clear();
    // The answer has to be queued before Export, which asks its question during the call.
    responder->queueAnswer(MsgResult::No);
    exporting.Export();
    ASSERT_EQ(responder->messages().size(), 1u);
    EXPECT_EQ(responder->lastText(), question);
    EXPECT_EQ(bytes(file), before);
    EXPECT_FALSE(open.HasUnsavedChanges());

    // Yes: the export is written, and the editor says its file was replaced
    // and keeps what it shows, unsaved.
    dialog->queuePath(file);
    responder->clear();
    responder->queueAnswer(MsgResult::Yes);
    exporting.Export();
    QStringList texts;
    // Joining the texts checks in one comparison that there are exactly two messages, the question
    // first and the notice of the replaced file second.
    for (const MessageRecord& m : responder->messages())
        texts << m.text;
    EXPECT_EQ(texts.join(QLatin1Char('\n')).toStdString(),
              (question + "\nThe file " + file +
               " was replaced by an export. This editor keeps what it shows; save it to write the file again.")
                  .toStdString());
    EXPECT_TRUE(bytes(file).startsWith("Tanvo II: Orv-Tessik Stock Assessment Tools\t"));
    // Column 1, row 2 is the second class of the only sample, typed as 7. It must survive although
    // the file beneath it is now a text report.
    EXPECT_EQ(open.grdData()->Text(1, 2), "7");
    EXPECT_TRUE(open.HasUnsavedChanges());
    responder->clear();
    ASSERT_TRUE(open.SaveFile()) << responder->lastText().toStdString();
    // Reads the saved file into the shared data, which shows that the save turned the text report
    // back into a grouped file. LFFrequencies takes the sample first, then the class, so (1, 2) is
    // the same 7.
    ReadLFQ(file);
    ASSERT_FALSE(ReadError);
    EXPECT_EQ(LFFrequencies(1, 2), 7.0);
}

TEST_F(LfqEditorTest, ThePrintoutOfTwelveSamplesStandsAloneWithItsTableAcrossThePage)
{
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the printout back";
    ScopedScriptedResponder responder;
    frmLFQ& w = newEditor(QStringLiteral("twelve"));
    typeLayout(w, "Sardinella", "10.5", "1");
    typeInto(w.txtLFQ[1], "Manila Bay");
    w.rtxtLFQ->setPlainText("Landings of the purse seiners");
    QStringList dates;
    for (int month = 1; month <= 12; ++month) {
        dates << QStringLiteral("15/%1/1999").arg(month);
        // Each sample has its own numbers, with a gap in the second class: March gets 3, nothing
        // and 6.
        addSample(w, dates.back(), {QString::number(month), "", QString::number(2 * month)});
    }
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path("twelve.pdf"));
    ASSERT_TRUE(w.PrintFile(printer));
    // pdftotext ends each page with a form feed, so counting these characters below gives the
    // number of pages.
    const QString text = ReadPdfText(path("twelve.pdf"));
    ASSERT_FALSE(text.isEmpty());

    // Program, title, date, file and header values head the page.
    EXPECT_TRUE(text.contains("Tanvo II: Orv-Tessik Stock Assessment Tools")) << text.toStdString();
    EXPECT_TRUE(text.contains("Grouped Length Frequency Data"));
    EXPECT_TRUE(text.contains(QRegularExpression("Date generated: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d")));
    EXPECT_TRUE(text.contains(w.Caption())) << "the file's name";
    EXPECT_TRUE(text.contains(QRegularExpression("Species name:\\s+Sardinella")));
    EXPECT_TRUE(text.contains("Remarks: Landings of the purse seiners"));
    // The ten classes of twelve samples on one page, every sample in one line
    // of column heads: the table starts at the margin and takes the page's width.
    EXPECT_EQ(text.count(QChar('\f')), 1) << text.toStdString();
    const QStringList lines = text.split('\n');
    const auto heads = std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.contains(" ML "); });
    ASSERT_NE(heads, lines.end());
    QStringList shown;
    // The dates were typed without padding and are printed with it: 15/1/1999 is looked for as
    // 15/01/1999. The loop follows the typed order, so the comparison tells whether a date is
    // missing from the head line, not how the dates are arranged on it.
    for (QString d : dates)
        if (heads->contains(QDate::fromString(d, "d/M/yyyy").toString("dd/MM/yyyy")))
            shown << d;
    EXPECT_EQ(shown, dates) << heads->toStdString();
    const auto title = std::find_if(lines.begin(), lines.end(),
                                    [](const QString& l) { return l.contains("Grouped Length Frequency Data"); });
    ASSERT_NE(title, lines.end());
    // The title's offset in its line serves as the left margin, counted in characters of the
    // extracted text. The ML head must start fewer than 10 characters to the right of it.
    const int margin = static_cast<int>(title->indexOf("Grouped"));
    EXPECT_LT(heads->indexOf("ML") - margin, 10) << "the table is pushed to the right: " << heads->toStdString();
}

// A file in metres with classes of 0.001 m: the report's midlength column,
// exported and printed, names every class (0.0125, 0.0135, ...), where two
// decimals named five lengths for its forty classes.
TEST_F(LfqEditorTest, ExportAndPrintOfClassesOfAMillimetreNameEveryClass)
{
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the printout back";
    ScopedScriptedResponder responder;
    frmLFQ& w = openEditor(WriteMetreClassesFile(dir_.path()));
    // Turns each midlength text back into the number of the class it names. The result equals 1,
    // 2, 3 and so on only if no two classes share a text and none is skipped.
    const auto named = [](const QStringList& midlengths) {
        std::vector<int> classes;
        for (const QString& text : midlengths)
            classes.push_back(ClassNamedBy(text, kMetreFirstMidlength, kMetreClassWidth));
        return classes;
    };
    std::vector<int> every(kMetreClasses);
    std::iota(every.begin(), every.end(), 1);

    ScopedScriptedFileDialog dialog;
    // Exports the report and collects the second field of the lines below the column heads, the
    // first being the empty label column. It stops after kMetreClasses lines, before the remarks
    // can be taken for a class. Without a head line the list stays empty, which the size check
    // after the call catches.
    const auto exportedMidlengths = [&](frmLFQ& editor, const QString& name) {
        const QStringList lines = ExportReport(editor, dialog, path(name), path(name + ".tab"));
        const auto heads =
            std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith("\tML\t"); });
        QStringList midlengths;
        if (heads != lines.end())
            for (auto line = heads + 1; line != lines.end() && midlengths.size() < kMetreClasses; ++line)
                midlengths << line->split('\t').value(1);
        return midlengths;
    };
    const QStringList exported = exportedMidlengths(w, "metres");
    ASSERT_EQ(exported.size(), kMetreClasses);
    EXPECT_EQ(named(exported), every) << exported.join(' ').toStdString();
    // With the digits of the same classes in millimetres (12.50 as 0.01250).
    frmLFQ& inMm = openEditor(WriteMetreClassesFile(dir_.path(), "millimetres", {"mm", 1000}));
    const QStringList exportedMm = exportedMidlengths(inMm, "millimetres");
    ASSERT_EQ(exportedMm.size(), exported.size());
    const QChar point = QLocale().decimalPoint().front();
    for (int k = 0; k < exported.size(); ++k) {
        // A metre is 1000 millimetres, so the same precision takes three more decimals: 12.50 has
        // two and 0.01250 has five. The next check multiplies by 1000 to make sure that the values
        // agree as well as the digits.
        EXPECT_EQ(exported[k].section(point, 1).size(), exportedMm[k].section(point, 1).size() + 3)
            << exported[k].toStdString() << " against " << exportedMm[k].toStdString();
        EXPECT_NEAR(ConvertTextToDouble(exported[k]) * 1000, ConvertTextToDouble(exportedMm[k]), 1e-9);
    }

    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path("metres.pdf"));
    ASSERT_TRUE(w.PrintFile(printer));
    const QStringList page = ReadPdfText(path("metres.pdf")).split('\n');
    const auto printedHeads =
        std::find_if(page.begin(), page.end(), [](const QString& l) { return l.contains(" ML "); });
    ASSERT_NE(printedHeads, page.end());
    QStringList printed;
    // The extracted page may have blank lines between rows, so these are skipped. The label column
    // is empty beside the classes, which makes the first word of a line its midlength.
    for (auto line = printedHeads + 1; line != page.end() && printed.size() < kMetreClasses; ++line)
        if (!line->trimmed().isEmpty())
            printed << line->simplified().section(' ', 0, 0);
    EXPECT_EQ(named(printed), every) << printed.join(' ').toStdString();
}

TEST_F(LfqEditorTest, TheMainWindowOpensSavesAndClosesTheEditor)
{
    const QString file = saveFile({"1/1/2000", "1/2/2000"}, {{"1"}, {"2"}});
    // Declared outside the block so that it outlives the main window, which needs the factories to
    // open the file.
    ScopedEditorFactories editors({"LFQ"}, RegisterLfEditors);
    {
        ScopedScriptedResponder responder;
        frmMain main;
        main.show();
        TriggerChoosing(main.action("mnuFileOpen"), file);
        auto* w = dynamic_cast<frmLFQ*>(main.activeEditor());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->grdData()->MaxCols(), 2);
        EXPECT_EQ(ActiveFilePath(), file);
        EXPECT_TRUE(main.action("mnuSampleHeader")->isEnabled());
        EXPECT_TRUE(main.action("mnuDeleteColumn")->isEnabled());

        // Edit, Sample header on the second sample.
        w->grdData()->SetActiveCell(2, 1);
        // The callback runs before OK is pressed, so it sees the dialog as it opened and proves
        // that the active column, 2, chose the sample. The new day 7 then shows in the column's
        // head as 07/02/2000.
        answers.push_back({"7", "2", "2000", [](frmLFQSub& d) { EXPECT_EQ(d.txtSampleNo->text(), "2"); }});
        main.action("mnuSampleHeader")->trigger();
        EXPECT_EQ(w->grdData()->Text(2, 0), "07/02/2000");
        EXPECT_FALSE(w->IsSaved());

        // Save As with a name without extension.
        main.action("mnuFileSaveAs")->setEnabled(true);
        TriggerChoosing(main.action("mnuFileSaveAs"), path("renamed"));
        EXPECT_EQ(w->Caption(), path("renamed.lfq"));
        EXPECT_EQ(ActiveFilePath(), path("renamed.lfq"));
        // Row [1] is the second sample in order of SampleNo. Its day 7 shows that the new file
        // holds the edited header and not the 1 first saved.
        EXPECT_EQ(
            rows(path("renamed.lfq"), "SELECT \"Sampling_Day\" FROM \"Sample_LF\" ORDER BY \"SampleNo\"")[1][0].toInt(),
            7);

        // Closing the main window with unsaved changes: Cancel keeps both open.
        typeCell(*w, 1, 1, "5");
        // The cell typed just before leaves a change unsaved, so closing has to ask. Cancel must
        // make close() return false and leave the editor's subwindow in place.
        responder->queueAnswer(MsgResult::Cancel);
        EXPECT_FALSE(main.close());
        EXPECT_EQ(main.mdiArea()->subWindowList().size(), 1);
        // No drops the change and lets the window close. The editor may go with it, so w is not
        // used after this point.
        responder->queueAnswer(MsgResult::No);
        EXPECT_TRUE(main.close());
        EXPECT_TRUE(main.mdiArea()->subWindowList().isEmpty() || !main.isVisible());
    }
}
