// The report of the means-and-s.d. editor (printed and exported), and the
// editor reached through the main window's menus.
#include "MsdEditorFixture.h"

#include "FishWithoutClasses.h"

#include "common/EditorRegistry.h"
#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "common/SpreadGridModel.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "editors/lf/RegisterLfEditors.h"
#include "shell/frmMain.h"
#include "storage/Database.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextEdit>

TEST_F(MsdEditorTest, ReportListsTheHeaderAndEveryComponentWithItsObservationNumber)
{
    frmMSD& w = filledEditor({{"20", "5", "1999", "12.3", "1.25"},
                              {"3", "1", "1999", "8.75", "0.5"},
                              {"3", "1", "1999", "5.5", "0.00001"},
                              {"4", "1", "1999", "7", ""}});
    typeInto(w.txtMSD[1], "Manila Bay");
    w.rtxtMSD->setPlainText("Landings");
    w.GenerateOutput();
    const SpreadGrid& out = *w.grdOutput();
    EXPECT_EQ(out.MaxCols(), 7);
    EXPECT_EQ(out.MaxRows(), 18);
    EXPECT_EQ(out.Text(1, 1), "Tanvo II: Orv-Tessik Stock Assessment Tools");
    EXPECT_EQ(out.Text(1, 2), "Mean Lengths and Standard Deviation");
    EXPECT_TRUE(out.Text(1, 3).startsWith("Date generated: "));
    EXPECT_EQ((QStringList{out.Text(1, 5), out.Text(1, 6), out.Text(1, 7)}),
              (QStringList{"Species name:", "Other identifier:", "Unit of measurement:"}));
    EXPECT_EQ((QStringList{out.Text(2, 5), out.Text(2, 6), out.Text(2, 7)}),
              (QStringList{"Nemipterus", "Manila Bay", "cm"}));
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(out.Text(2, r + 12), QString::number(r));
    EXPECT_EQ(out.Text(1, 18), "Remarks: Landings");
    EXPECT_TRUE(out.Text(2, 17).isEmpty());

    // Exported as tab-delimited text, the numbers as the report shows them.
    ScopedScriptedResponder responder;
    ScopedScriptedFileDialog dialog;
    const QStringList lines = ExportReport(w, dialog, path("report"), path("report.tab"));
    ASSERT_EQ(dialog->requests().size(), 1u);
    EXPECT_EQ(dialog->requests()[0].title, "Export...");
    ASSERT_GE(lines.size(), 18);
    const QString p = QLocale().decimalPoint();
    EXPECT_EQ(lines[11], "\tObs.\tDay\tMonth\tYear\tMean\ts.d.");
    // Each s.d. with its mean's digits (the smallest s.d., 0.00001, shows
    // as 0.00 beside means of two decimals; it is saved as stored).
    EXPECT_EQ(lines[12], "\t1\t20\t5\t1999\t12" + p + "30\t1" + p + "25");
    EXPECT_EQ(lines[14], "\t3\t3\t1\t1999\t5" + p + "50\t0" + p + "00");
    EXPECT_EQ(lines[15], "\t4\t4\t1\t1999\t7" + p + "00\t");
    EXPECT_EQ(lines[17], "Remarks: Landings\t\t\t\t\t\t");

    // Cancelled, nothing is written; a report that cannot be written is reported.
    w.Export();
    dialog->queuePath(path("missing/folder/report.tab"));
    w.Export();
    // In the words of every write's refusal, naming the folder missing.
    EXPECT_EQ(responder->lastText(), "The file " + path("missing/folder/report.tab") +
                                         " cannot be written: the folder " + path("missing/folder") +
                                         " does not exist.");

    // Printed to a PDF file.
    EXPECT_GT(ExpectPrintedAsPdf(w, path("report.pdf"), "Tanvo II: Mean Lengths and Standard Deviation"), 500);
}

// Means of fish below one metre kept in metres, and of larvae below 1 cm
// kept in centimetres, are shown in the grid and printed and exported with
// the digits of the same means in millimetres (0.01722 m as 17.22 mm, not
// 0.02; 0.24970 and 0.25010, not 0.250 for both; 0.941 cm as 9.41 mm), each
// s.d. with its mean's, and saved as stored; larvae in centimetres keep
// those digits with one mean grown to 1.053 cm (not 0.47 for 0.472 cm); a
// file in millimetres, or naming no unit, shows two decimals from 1 mm on,
// also where one mean lies below it (0.91, not 0.91000); a mean typed into
// a new file takes the digits of the unit chosen.
TEST_F(MsdEditorTest, MeansInMetresShowTheDigitsOfTheSameMeansInMillimetres)
{
    const auto show = [&](const QString& name, const char* unit, double perMm, const std::vector<double>& meansMm) {
        std::vector<std::pair<double, double>> rows;
        for (const double mean : meansMm)
            rows.emplace_back(mean * perMm, 0.1 * mean * perMm);
        const QString file = fileOfMeans(name, unit, rows);
        const QString sql = QStringLiteral("SELECT \"Length\", \"SD\" FROM \"MSD_Measures\" ORDER BY rowid");
        const std::vector<QVariantList> stored = this->rows(file, sql);
        frmMSD& w = openEditor(file);
        const Shown s = shown(w, name);
        // Saved unchanged, every mean and s.d. as it was stored.
        EXPECT_TRUE(w.SaveFile());
        EXPECT_EQ(this->rows(file, sql), stored);
        return s;
    };
    const QString p = QLocale().decimalPoint();
    const auto texts = [&p](std::initializer_list<const char*> numbers) {
        QStringList t;
        for (const char* n : numbers)
            t << QString::fromLatin1(n).replace(QLatin1Char('.'), p);
        return t;
    };
    const std::vector<double> fishMm = {17.22, 249.7, 250.1}, larvaeMm = {1.72, 9.41, 9.93},
                              grownMm = {4.72, 9.41, 10.53};
    const struct {
        const char* unit;
        double perMm;
        const std::vector<double>& meansMm;
        QStringList means, sds;
    } cases[] = {
        {"mm", 1, fishMm, texts({"17.22", "249.70", "250.10"}), texts({"1.72", "24.97", "25.01"})},
        {"m", 0.001, fishMm, texts({"0.01722", "0.24970", "0.25010"}), texts({"0.00172", "0.02497", "0.02501"})},
        {"mm", 1, larvaeMm, texts({"1.72", "9.41", "9.93"}), texts({"0.17", "0.94", "0.99"})},
        {"cm", 0.1, larvaeMm, texts({"0.172", "0.941", "0.993"}), texts({"0.017", "0.094", "0.099"})},
        {"mm", 1, grownMm, texts({"4.72", "9.41", "10.53"}), texts({"0.47", "0.94", "1.05"})},
        {"cm", 0.1, grownMm, texts({"0.472", "0.941", "1.053"}), texts({"0.047", "0.094", "0.105"})},
    };
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const auto& c = cases[k];
        SCOPED_TRACE(testing::Message() << c.unit << " " << c.meansMm[2]);
        const Shown s = show(QStringLiteral("means%1").arg(k), c.unit, c.perMm, c.meansMm);
        EXPECT_EQ(s.grid, c.means);
        EXPECT_EQ(s.sd, c.sds);
        EXPECT_EQ(s.report, s.grid);
        EXPECT_EQ(s.reportSd, s.sd);
        EXPECT_EQ(s.exported, s.grid);
    }

    // The same fish in every unit, below one unit, across it and above it:
    // the decimals of the table, and where the file is taken as the same
    // means in millimetres, the resolution of the millimetre file.
    int k = 0;
    for (const FishWithoutClasses& fish : FishSetsWithoutClasses()) {
        double mmShown = 0;
        for (std::size_t u = 0; u < kFileUnits.size(); ++u) {
            const FileUnit& unit = kFileUnits[u];
            SCOPED_TRACE(FishTrace(fish, unit));
            const Shown s = show(QStringLiteral("fish%1").arg(k++), unit.name, unit.perMm,
                                 std::vector<double>(fish.lengthsMm.begin(), fish.lengthsMm.end()));
            ASSERT_EQ(s.grid.size(), 4);
            for (const QString& text : s.grid + s.sd)
                EXPECT_EQ(text.section(p, 1).size(), fish.decimals[u]) << text.toStdString();
            EXPECT_EQ(s.report, s.grid);
            EXPECT_EQ(s.exported, s.grid);
            EXPECT_EQ(s.exportedSd, s.sd);
            if (u == 0)
                mmShown = ShownMm(fish.decimals[0], unit);
            else if (TakenAsMillimetres(fish, unit)) {
                EXPECT_NEAR(ShownMm(s.grid[0].section(p, 1).size(), unit), mmShown, 1e-9 * mmShown);
            }
        }
    }

    // Typed into a new file: the digits of the unit chosen, re-shown when it changes.
    frmMSD& typed = filledEditor({{"1", "1", "2000", "0" + p + "01722", "0" + p + "0021"}}, "typed");
    ASSERT_EQ(typed.cmbMSD[0]->currentText(), "cm");
    EXPECT_EQ(typed.grdData()->model()->DisplayText(4, 1), "0" + p + "017220"); // 0.1722 mm, one decimal more
    EXPECT_EQ(typed.grdData()->model()->DisplayText(5, 1), "0" + p + "002100");
    typed.cmbMSD[0]->setCurrentText("mm");
    EXPECT_EQ(typed.grdData()->model()->DisplayText(4, 1), "0" + p + "01722");
    EXPECT_EQ(typed.grdData()->model()->DisplayText(5, 1), "0" + p + "00210");
}

// Means and s.d.s half-way between two texts of the digits shown (9.995 mm
// with two decimals) are rounded in the report and the export as the grid
// rounds them, from the number the file or the user wrote, not from its
// 32-bit copy (9.9949999, which would print 9.99 beside the grid's 10.00).
TEST_F(MsdEditorTest, TheReportAndTheExportShowTheGridsTextOfHalfWayNumbers)
{
    const QString p = QLocale().decimalPoint();
    const auto text = [&p](const char* number) { return QString::fromLatin1(number).replace(QLatin1Char('.'), p); };
    const struct {
        const char* unit;
        std::vector<std::pair<double, double>> rows; // mean, s.d.
        QStringList means, sds;                      // as the grid shows them
    } cases[] = {
        {"mm", {{9.995, 0.475}, {12.345, 1.005}}, {text("10.00"), text("12.35")}, {text("0.48"), text("1.01")}},
        {"cm", {{175.025, 0.475}, {30.125, 2.675}}, {text("175.03"), text("30.13")}, {text("0.48"), text("2.68")}},
        {"m", {{0.012345, 0.001235}}, {text("0.01235")}, {text("0.00124")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        frmMSD& w = openEditor(fileOfMeans(QStringLiteral("halfway_") + c.unit, c.unit, c.rows));
        const Shown s = shown(w, QStringLiteral("halfway_") + c.unit);
        EXPECT_EQ(s.grid, c.means);
        EXPECT_EQ(s.sd, c.sds);
        EXPECT_EQ(s.report, c.means);
        EXPECT_EQ(s.reportSd, c.sds);
        EXPECT_EQ(s.exported, c.means);
        EXPECT_EQ(s.exportedSd, c.sds);
    }
    // Typed, the same.
    frmMSD& typed = filledEditor({{"1", "1", "2000", text("9.995"), text("0.475")}}, "typedHalfway");
    typed.cmbMSD[0]->setCurrentText("mm");
    const Shown s = shown(typed, QStringLiteral("typedHalfway"));
    EXPECT_EQ(s.grid, QStringList{text("10.00")});
    EXPECT_EQ(s.report, s.grid);
    EXPECT_EQ(s.exported, s.grid);
    EXPECT_EQ(s.reportSd, QStringList{text("0.48")});
    EXPECT_EQ(s.exportedSd, s.reportSd);
}

TEST_F(MsdEditorTest, PrintingAGridWithRowsWithoutAMeanLeavesTheWindowsRowsAlone)
{
    frmMSD& w = filledEditor({{"1", "1", "2000", "10"}, {"2", "1", "2000", "11"}, {"3", "1", "2000"}, {}, {}});
    w.GenerateOutput();
    const SpreadGrid& out = *w.grdOutput();
    EXPECT_EQ(out.MaxRows(), 19);
    EXPECT_EQ(out.Text(6, 13), "10");
    EXPECT_EQ(out.Text(6, 14), "11");
    EXPECT_TRUE(out.Text(2, 15).isEmpty());
    EXPECT_EQ(out.Text(1, 19), "Remarks: ");
    EXPECT_EQ(w.grdData()->MaxRows(), 5);
    EXPECT_EQ(w.grdData()->Text(1, 3), "3");

    // A component after a row without a mean is reported in its place.
    typeCell(w, 4, 5, "14");
    w.GenerateOutput();
    EXPECT_EQ(out.Text(2, 17), "5");
    EXPECT_EQ(out.Text(6, 17), "14");
    EXPECT_EQ(out.Text(2, 15), "3");
    EXPECT_EQ(out.Text(3, 15), "3");
    EXPECT_TRUE(out.Text(6, 15).isEmpty());
}

TEST_F(MsdEditorTest, TheMainWindowOpensSavesAsAndClosesTheEditor)
{
    frmMSD& first = filledEditor({{"1", "1", "2000", "10", "1"}}, "saved");
    ASSERT_TRUE(first.SaveFile());
    const QString file = first.Caption();
    ScopedEditorFactories editors({"MSD"}, RegisterLfEditors);
    {
        ScopedScriptedResponder responder;
        frmMain main;
        main.show();
        TriggerChoosing(main.action("mnuFileOpen"), file);
        auto* w = dynamic_cast<frmMSD*>(main.activeEditor());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->grdData()->Text(4, 1), "10");
        EXPECT_EQ(ActiveFilePath(), file);
        EXPECT_EQ(EnabledCommands(main, kTableCommands), (QStringList{"mnuInsertRow", "mnuDeleteRow"}));

        // Edit, Insert Row reaches the editor.
        main.action("mnuInsertRow")->trigger();
        EXPECT_EQ(w->grdData()->MaxRows(), 2);
        EXPECT_FALSE(w->IsSaved());

        // Save As: the window edits the new file, which becomes the active file.
        main.action("mnuFileSaveAs")->setEnabled(true);
        TriggerChoosing(main.action("mnuFileSaveAs"), path("renamed"));
        EXPECT_EQ(w->Caption(), path("renamed.msd"));
        EXPECT_EQ(ActiveFilePath(), path("renamed.msd"));
        EXPECT_TRUE(QFile::exists(path("renamed.msd")));

        // Closing the main window with unsaved changes: Cancel keeps both open.
        responder->queueAnswer(MsgResult::Cancel);
        EXPECT_FALSE(main.close());
        EXPECT_EQ(main.mdiArea()->subWindowList().size(), 1);
        responder->queueAnswer(MsgResult::No);
        EXPECT_TRUE(main.close());
    }
}
